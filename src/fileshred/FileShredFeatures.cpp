// The shredder's place in the program: the menu command "文件彻底删除助手" and the tool switch
// "/FileClr", which the file manager's action passes with the clicked file.

#include "FileClrFrm.h"
#include "gui/FeatureRegistry.h"

void RegisterFileShred(FeatureRegistry& registry) {
    registry.addCommand(Commands::FileShred, QT_TRANSLATE_NOOP("Commands", "文件彻底删除助手"),
                        [](int) { ShowFileShredder(nullptr, false); });
    registry.addTool(QStringLiteral("/FileClr"),
                     [](const QString& file) { ShowFileShredder(nullptr, true, file); });
}
