// The settings dialog's place in the program: the menu command "设置". The main form re-arms
// the hourly chime once the dialog has closed.

#include "SetFrm.h"
#include "gui/FeatureRegistry.h"

void RegisterSettings(FeatureRegistry& registry) {
    registry.addCommand(Commands::Settings, QT_TRANSLATE_NOOP("Commands", "设置"), [](int) {
        QWidget* owner = Features().trayHost() ? Features().trayHost()->mainForm() : nullptr;
        ExecuteSettings(owner);
    });
}
