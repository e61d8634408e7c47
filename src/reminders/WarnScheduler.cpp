#include "WarnScheduler.h"

#include "WarnSchedule.h"
#include "core/Clock.h"
#include "core/Globals.h"
#include "core/MessageSink.h"
#include "core/kmwThreadTimer.h"
#include "gui/FeatureRegistry.h"
#include "gui/kmwTrayIconOk.h"
#include "platform/Launcher.h"
#include "platform/PowerControl.h"
#include "platform/SoundPlayer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

#include <algorithm>

namespace {

class FireEvent final : public QEvent {
public:
    explicit FireEvent(int fid) : QEvent(WarnFireEvent), fid(fid) {}
    const int fid;
};

// The last moment of a day, for the checks that close it.
QDateTime EndOfDay(QDate day) {
    return QDateTime(day, QTime(23, 59, 59));
}

}  // namespace

WarnScheduler::WarnScheduler(TrayHost& host, Windows windows)
    : QObject(host.mainForm()),
      host_(host),
      windows_(std::move(windows)),
      timer_(host.timer(QStringLiteral("kmwttWarn"))) {
    host.mainForm()->installEventFilter(this);
    Service<SoundPlayer>::get().failed = [this](const QString& file, const QString& why) {
        reportSound(file, why);
    };
}

WarnScheduler::~WarnScheduler() {
    if (timer_) timer_->setActive(false);
    Service<SoundPlayer>::get().failed = {};
}

void WarnScheduler::start() {
    TodayWarns() = WarnList();  // a new start knows nothing of what fired before
    rebuild(Now(), false);
    if (!timer_) return;
    timer_->setOnTimer([this](TkmwThreadTimer*) { kmwttWarnTimer(); });
    timer_->setActive(true);
}

void WarnScheduler::rebuild(const QDateTime& at, bool wholeDay) {
    const auto built = TodayWarns().BuildWarnList(at, wholeDay);
    if (!built) OkOrShowError(built.status());
}

void WarnScheduler::kmwttWarnTimer() {
    const QDateTime now = Now();
    WarnList& list = TodayWarns();
    if (now.date() != list.day()) {
        // Whatever the old day still had due before midnight fires first; the new day's list
        // then holds every entry from 00:00 on.
        for (int fid : list.due(EndOfDay(list.day()))) WMWarnFire(fid);
        rebuild(now, true);
        QDateTime startOfDay(now.date(), QTime(0, 0));
        list.due(startOfDay);
    }
    for (int fid : list.due(now)) postFire(fid);
}

void WarnScheduler::postFire(int fid) {
    QCoreApplication::postEvent(host_.mainForm(), new FireEvent(fid));
}

void WarnScheduler::WMWarnRebuild() {
    rebuild(Now(), false);
}

void WarnScheduler::WMWarnStop() {}

bool WarnScheduler::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_.mainForm()) {
        if (event->type() == WarnRebuildEvent) {
            WMWarnRebuild();
            return true;
        }
        if (event->type() == WarnStopEvent) {
            WMWarnStop();
            return true;
        }
        if (event->type() == WarnFireEvent) {
            WMWarnFire(static_cast<FireEvent*>(event)->fid);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WarnScheduler::WMWarnFire(int fid) {
    // The entries are marked fired before anything is shown or run: a count-down that lets
    // later checks through never fires them twice.
    const WarnList::Firing firing = TodayWarns().fire(fid);
    if (firing.warnIds.isEmpty() && firing.texts.isEmpty()) return;
    const QString texts = firing.texts.join(u'\n');
    if (firing.alertOnly) {
        if (windows_.showAlert) windows_.showAlert(texts, !AutoClose, TimeOut);
        return;
    }
    TkmwTrayIconOk* tray = host_.trayIcon();
    if (!texts.isEmpty()) {
        if (!Balloon && windows_.showAlert) windows_.showAlert(texts, !AutoClose, TimeOut);
        tray->ShowBalloon(tr("提醒信息"),
                          tr("Hi，") + CurUserName + tr("，别忘了：") + u'\n' + texts, 1, TimeOut);
    } else {
        tray->ShowBalloon(
            tr("提醒信息"),
            tr("Hi，") + CurUserName + tr("，") + u'\n' + tr("新的提醒任务正在运行！"), 1, TimeOut);
    }
    runActions(firing.warnIds);
}

void WarnScheduler::runActions(QList<int> warnIds) {
    std::sort(warnIds.begin(), warnIds.end());
    const auto actions = LoadActionsOf(warnIds);
    if (!OkOrShowError(actions.status())) return;
    // Each action runs whatever became of the one before: a sound that cannot play does not
    // keep a shutdown or a program from running.
    for (const WarnActionOf& a : *actions) {
        switch (a.action.exeType) {
            case PlaySound:
                playSound(a.action.waveFile);
                break;
            case RunFunction:
                runFunction(a.action.intIndex);
                break;
            case RunProgram: {
                const QString program = a.action.exeName;
                // The parameters are split the way a command line is, but no shell ever sees
                // them: nothing in them can start anything else.
                StartProgram(program, QProcess::splitCommand(a.action.exeParam),
                             QFileInfo(program).absolutePath());
                break;
            }
            default:
                break;
        }
    }
}

void WarnScheduler::runFunction(int index) {
    const auto afterCountDown = [this](const QString& caption, const QString& prompt, int seconds) {
        return !windows_.countDown || windows_.countDown(caption, prompt, seconds);
    };
    switch (index) {
        case MemoryDefrag:
            Features().run(QStringLiteral("内存整理"), 1);
            break;
        case OpenWorkLog:
            Features().run(QStringLiteral("工作日志"));
            break;
        case PowerOff:
            if (afterCountDown(tr("自动关机"), tr("自动关机"), 30))
                ExitWindowsWithPrivilege(EWX_POWEROFF | EWX_FORCE);
            break;
        case Reboot:
            if (afterCountDown(tr("自动重启"), tr("自动重启计算机"), 30))
                ExitWindowsWithPrivilege(EWX_REBOOT | EWX_FORCE);
            break;
        case LogOff:
            if (afterCountDown(tr("自动注销"), tr("自动注销当前用户"), 30))
                ExitWindowsWithPrivilege(EWX_LOGOFF | EWX_FORCE);
            break;
        case LockComputer:
            if (afterCountDown(tr("锁定计算机"), tr("自动锁定计算机"), 10))
                Service<PowerControl>::get().request(PowerControl::Action::LockSession);
            break;
        default:
            break;
    }
}

void WarnScheduler::playSound(const QString& file) {
    QString why;
    if (!Service<SoundPlayer>::get().play(file, &why)) reportSound(file, why);
}

void WarnScheduler::reportSound(const QString& file, const QString& why) {
    if (soundsReported_.contains(file)) return;
    soundsReported_.insert(file);
    host_.trayIcon()->ShowBalloon(tr("提醒信息"), tr("无法播放声音文件 %1：%2").arg(file, why), 2,
                                  20);
}
