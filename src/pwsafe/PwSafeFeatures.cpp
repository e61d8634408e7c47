// The password safe's place in the program: the menu command "密码保管箱", and the safe's
// prompts for the windows of other subsystems. The additional password is asked before every
// opening (or, the first time, set), never while the window is open.

#include "PwSaveFrm.h"
#include "SafeSetupFrm.h"
#include "Vault.h"
#include "core/Globals.h"
#include "gui/FeatureRegistry.h"
#include "gui/SingleWindow.h"

void RegisterPasswordSafe(FeatureRegistry& registry) {
    registry.addCommand(
        Commands::PasswordSafe, QT_TRANSLATE_NOOP("Commands", "密码保管箱"), [](int) {
            QWidget* owner = Features().trayHost() ? Features().trayHost()->mainForm() : nullptr;
            FeatureWindows().show(QStringLiteral("TPwSaveForm"), [owner]() -> QWidget* {
                std::unique_ptr<Vault> vault = UserVault(CurUserID);
                if (!UnlockSafe(owner, *vault)) return nullptr;
                return new TPwSaveForm(std::move(vault), owner);
            });
        });
    registry.setSafeUnlocker(&UnlockSafe);
}
