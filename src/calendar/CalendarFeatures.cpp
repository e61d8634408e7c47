// The calendar's place in the program: the menu command "万年历" and the date picker that the
// date buttons of other windows use.

#include "DateFrm.h"
#include "gui/FeatureRegistry.h"
#include "gui/SingleWindow.h"

void RegisterCalendar(FeatureRegistry& registry) {
    registry.addCommand(Commands::Calendar, QT_TRANSLATE_NOOP("Commands", "万年历"), [](int) {
        FeatureWindows().show(QStringLiteral("TDateForm"), [] {
            auto* calendar = new TDateForm;
            calendar->showToday();
            return calendar;
        });
    });
    registry.setDatePicker(ExecuteSelectDate);
}
