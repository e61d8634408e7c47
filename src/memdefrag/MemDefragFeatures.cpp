// The memory defragmenter's place in the program: the menu command "内存整理", which the
// hotkey of the same name runs too (mode 0), and a reminder's clean-up action (mode 1, the
// automatic mode: the run starts at once and the window closes when it ends).

#include "MemDrafFrm.h"
#include "gui/FeatureRegistry.h"

void RegisterMemDefrag(FeatureRegistry& registry) {
    registry.addCommand(Commands::MemDefrag, QT_TRANSLATE_NOOP("Commands", "内存整理"),
                        [](int mode) { ShowMemDefrag(mode == 1); });
}
