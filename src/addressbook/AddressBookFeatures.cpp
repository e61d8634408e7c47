// The address book's place in the program: the menu command "通讯录".

#include "addressbook/TxlFrm.h"
#include "gui/FeatureRegistry.h"
#include "gui/SingleWindow.h"

void RegisterAddressBook(FeatureRegistry& registry) {
    registry.addCommand(Commands::AddressBook, QT_TRANSLATE_NOOP("Commands", "通讯录"), [](int) {
        QWidget* owner = Features().trayHost() ? Features().trayHost()->mainForm() : nullptr;
        FeatureWindows().show(QStringLiteral("TTxlForm"), [owner] { return new TTxlForm(owner); });
    });
}
