// The four look-ups of the menu. Each mode of the two windows has a window of its own, so that
// postal code and area code (or ID card and mobile number) can be open side by side.

#include "CodeQueryFrm.h"
#include "gui/FeatureRegistry.h"
#include "gui/SingleWindow.h"
#include "ssCodeQueryFrm.h"

void RegisterLookups(FeatureRegistry& registry) {
    const auto idMobile = [](int mode) {
        return [mode](int) {
            FeatureWindows().show(QStringLiteral("TssCodeQueryForm/%1").arg(mode),
                                  [mode] { return TssCodeQueryForm::Open(mode); });
        };
    };
    const auto cityCode = [](int mode) {
        return [mode](int) {
            FeatureWindows().show(QStringLiteral("TCodeQueryForm/%1").arg(mode),
                                  [mode] { return TCodeQueryForm::Open(mode); });
        };
    };
    registry.addCommand(Commands::IdCard, QT_TRANSLATE_NOOP("Commands", "身份证"), idMobile(0));
    registry.addCommand(Commands::Mobile, QT_TRANSLATE_NOOP("Commands", "手机号码归属地"),
                        idMobile(1));
    registry.addCommand(Commands::PostCode, QT_TRANSLATE_NOOP("Commands", "邮政编码"), cityCode(0));
    registry.addCommand(Commands::AreaCode, QT_TRANSLATE_NOOP("Commands", "长途区号"), cityCode(1));
}
