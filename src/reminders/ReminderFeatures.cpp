// The reminders' place in the program: the scheduler and the hourly chime start with the tray
// program, and the menu commands "定时提醒" and "每日一贴".

#include "ChimeAndTips.h"
#include "WarnFrm.h"
#include "WarnInfoFrm.h"
#include "WarnScheduler.h"
#include "core/kmwThreadTimer.h"
#include "gui/FeatureRegistry.h"
#include "gui/SingleWindow.h"
#include "gui/WaitFrm.h"
#include "gui/kmwTrayIconOk.h"

void RegisterReminders(FeatureRegistry& registry) {
    // At the Greeting phase: the tip or welcome balloon.
    registry.addStartStep(StartPhase::Greeting,
                          [](TrayHost& host) { ShowStartBalloon(*host.trayIcon()); });
    // At the Services phase: the chime is hooked into the main form's timer kmwttBs when the host
    // has one, and the reminder scheduler starts.
    registry.addStartStep(StartPhase::Services, [](TrayHost& host) {
        if (TkmwThreadTimer* chime = host.timer(QStringLiteral("kmwttBs")))
            chime->setOnTimer([&host](TkmwThreadTimer* timer) { kmwttBsTimer(host, *timer); });
        QWidget* owner = host.mainForm();
        // How the scheduler shows an alert: a TWarnInfoForm under the main form with its snooze
        // choice attached; the window is handed back to the scheduler.
        auto showAlert = [owner](const QString& text, const WarnSnooze& again, bool keepOpen,
                                 int seconds) -> QWidget* {
            TWarnInfoForm* alert = ShowWarnInfo(owner, text, keepOpen, seconds);
            alert->setRemindAgain(again);
            return alert;
        };
        auto* scheduler = new WarnScheduler(host, {showAlert, ExecuteWait});
        scheduler->start();
    });
    registry.addCommand(Commands::Reminders, QT_TRANSLATE_NOOP("Commands", "定时提醒"), [](int) {
        // With no tray host the reminder list window opens without an owner.
        QWidget* owner = Features().trayHost() ? Features().trayHost()->mainForm() : nullptr;
        FeatureWindows().show(QStringLiteral("TWarnForm"),
                              [owner] { return new TWarnForm(owner); });
    });
    registry.addCommand(Commands::DailyTip, QT_TRANSLATE_NOOP("Commands", "每日一贴"), [](int) {
        // With no tray host there is no tray icon to show a balloon on, so the command does
        // nothing.
        if (TrayHost* host = Features().trayHost()) N36Click(*host->trayIcon());
    });
}
