// The work log's place in the program: the menu command "工作日志", which reminders run too.
// When the user asked for it (option "wlnp"), the additional password comes first.

#include "WorkLogFrm.h"
#include "core/Globals.h"
#include "gui/ExtPassWordFrm.h"
#include "gui/FeatureRegistry.h"
#include "gui/SingleWindow.h"

void RegisterWorkLog(FeatureRegistry& registry) {
    registry.addCommand(Commands::WorkLog, QT_TRANSLATE_NOOP("Commands", "工作日志"), [](int) {
        QWidget* owner = Features().trayHost() ? Features().trayHost()->mainForm() : nullptr;
        FeatureWindows().show(QStringLiteral("TWorkLogForm"), [owner]() -> QWidget* {
            if (NeedWorkLogPass && !ExecuteExtPassword()) return nullptr;
            return new TWorkLogForm(owner);
        });
    });
}
