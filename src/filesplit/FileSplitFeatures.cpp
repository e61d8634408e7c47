// The splitter's place in the program: the menu command "文件分割助手" and the tool switch
// "/FileSP", which the file manager's action passes with the clicked file.

#include "FileSpFrm.h"
#include "gui/FeatureRegistry.h"

void RegisterFileSplit(FeatureRegistry& registry) {
    registry.addCommand(Commands::FileSplit, QT_TRANSLATE_NOOP("Commands", "文件分割助手"),
                        [](int) { ShowFileSplitter(nullptr, false); });
    registry.addTool(QStringLiteral("/FileSP"),
                     [](const QString& file) { ShowFileSplitter(nullptr, true, file); });
}
