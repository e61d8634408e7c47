// The browser restore's place in the program: the menu command "IE恢复助手" (not modal) and the
// command-line tool "/IERestore" (modal; the desktop shortcut and menu entry it makes use it).

#include "IERestoreFrm.h"
#include "gui/FeatureRegistry.h"

void RegisterBrowserRestore(FeatureRegistry& registry) {
    registry.addCommand(Commands::BrowserRestore, QT_TRANSLATE_NOOP("Commands", "IE恢复助手"),
                        [](int mode) { ShowBrowserRestore(mode); });
    registry.addTool(QStringLiteral("/IERestore"), [](const QString&) { ShowBrowserRestore(2); });
}
