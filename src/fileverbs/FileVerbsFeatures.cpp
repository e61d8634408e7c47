// The context-menu commands' place in the tray program: when it starts, the commands that are
// there are written in the present form, so that an update of the program also mends the
// entries an earlier version wrote.

#include "FileVerbs.h"
#include "gui/FeatureRegistry.h"

void RegisterFileVerbs(FeatureRegistry& registry) {
    registry.addStartStep(StartPhase::Services, [](TrayHost&) { RefreshFileVerbs(); });
}
