#include "ChimeAndTips.h"

#include "core/Clock.h"
#include "core/DMUnit.h"
#include "core/Options.h"
#include "core/kmwThreadTimer.h"
#include "gui/FeatureRegistry.h"
#include "gui/kmwTrayIconOk.h"

#include <QApplication>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Reminders", text);
}

// What the chime says for the full hour of `at`. The hour is the computer's own: it is Beijing
// time only where the clock runs at UTC+8.
QString ChimeText(const QDateTime& at) {
    constexpr int BeijingOffset = 8 * 3600;
    const QString text =
        at.offsetFromUtc() == BeijingOffset ? tr("北京时间%1点整") : tr("现在时间%1点整");
    return text.arg(at.time().hour());
}

}  // namespace

void kmwttBsTimer(TrayHost& host, TkmwThreadTimer& timer) {
    const QDateTime at = Now();
    const QTime now = at.time();
    if (now.minute() >= 58 && timer.delay() > 2000) timer.setDelay(2000);
    if (now.minute() != 0 || now.hour() == host.lastChimeHour()) return;
    timer.setDelay(60000);
    QApplication::beep();
    host.setLastChimeHour(now.hour());
    host.trayIcon()->ShowBalloon(
        tr("整点报时"), tr("Hi，") + CurUserName + tr("，现在是") + u'\n' + ChimeText(at), 1, 20);
}

bool ShowTipOfTheDay(TkmwTrayIconOk& tray) {
    // A nicety: a tip that cannot be read counts as no tip.
    const auto tip = DM->GetHelpTip(HelpID);
    if (!tip || tip->text.isEmpty()) return false;
    tray.ShowBalloon(tr("每日一贴：") + tip->title, tip->text, 1, 20);
    HelpID = HelpID + 1 > 13 ? 1 : HelpID + 1;
    SetOption(Opt::HelpID, HelpID);
    return true;
}

void ShowStartBalloon(TkmwTrayIconOk& tray) {
    if (!(AutoHelp && ShowTipOfTheDay(tray)))
        tray.ShowBalloon(tr("开始使用"), tr("Hi，") + CurUserName + tr("，欢迎使用朗禾deve！"), 1,
                         10);
}

void N36Click(TkmwTrayIconOk& tray) {
    if (!ShowTipOfTheDay(tray))
        tray.ShowBalloon(tr("每日一贴"), tr("未找到每日一贴的数据！"), 1, 20);
}
