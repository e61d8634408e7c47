// The password safe's place in the program: the menu command "密码保管箱". The additional
// password is asked before every opening, never while the window is open.

#include "PwSaveFrm.h"
#include "gui/ExtPassWordFrm.h"
#include "gui/FeatureRegistry.h"
#include "gui/SingleWindow.h"

void RegisterPasswordSafe(FeatureRegistry& registry) {
    registry.addCommand(QStringLiteral("密码保管箱"), [](int) {
        QWidget* owner = Features().trayHost() ? Features().trayHost()->mainForm() : nullptr;
        FeatureWindows().show(QStringLiteral("TPwSaveForm"), [owner]() -> QWidget* {
            if (!ExecuteExtPassword()) return nullptr;
            return new TPwSaveForm(owner);
        });
    });
}
