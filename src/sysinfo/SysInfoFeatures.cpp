// The system-information window's place in the program: the menu command "系统信息".

#include "SysInfoFrm.h"
#include "gui/FeatureRegistry.h"

void RegisterSysInfo(FeatureRegistry& registry) {
    registry.addCommand(Commands::SysInfo, QT_TRANSLATE_NOOP("Commands", "系统信息"),
                        [](int) { ShowSysInfo(); });
}
