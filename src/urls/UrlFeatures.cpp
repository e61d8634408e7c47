// The URL manager's place in the program: the menu command "常用网址管理" (also reached by its
// hotkey).

#include "UrlManagerFrm.h"
#include "gui/FeatureRegistry.h"
#include "gui/SingleWindow.h"

void RegisterUrls(FeatureRegistry& registry) {
    registry.addCommand(Commands::Urls, QT_TRANSLATE_NOOP("Commands", "常用网址管理"), [](int) {
        FeatureWindows().show(QStringLiteral("TUrlManagerForm"),
                              [] { return new TUrlManagerForm; });
    });
}
