// The executable lock's place in the program: the menu command "文件加密助手" and the tool
// switch "/ExeLock", which the file manager's action passes with the clicked program.

#include "ExeLockFrm.h"
#include "gui/FeatureRegistry.h"

void RegisterFileLock(FeatureRegistry& registry) {
    registry.addCommand(Commands::FileLock, QT_TRANSLATE_NOOP("Commands", "文件加密助手"),
                        [](int) { ShowExeLock(0, nullptr); });
    registry.addTool(QStringLiteral("/ExeLock"),
                     [](const QString& file) { ShowExeLock(2, nullptr, file); });
}
