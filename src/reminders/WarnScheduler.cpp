#include "WarnScheduler.h"

#include "ProgramArguments.h"
#include "WarnInfoFrm.h"
#include "core/Clock.h"
#include "core/Globals.h"
#include "core/MessageSink.h"
#include "core/kmwThreadTimer.h"
#include "gui/FeatureRegistry.h"
#include "gui/kmwTrayIconOk.h"
#include "platform/DocumentViewer.h"
#include "platform/Launcher.h"
#include "platform/PowerControl.h"
#include "platform/SoundPlayer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>

namespace {

class FireEvent final : public QEvent {
public:
    explicit FireEvent(WarnFiring firing) : QEvent(WarnFireEvent), firing(std::move(firing)) {}
    const WarnFiring firing;
};

// The last moment of a day, for the checks that close it.
QDateTime EndOfDay(QDate day) {
    return QDateTime(day, QTime(23, 59, 59));
}

// Days further back than this are not searched for what was missed.
constexpr int MissedDaysLimit = 31;

// The buttons of a reminder's balloon.
const QString OkKey = QStringLiteral("ok");
const QString LaterKey = QStringLiteral("later");

// The program's functions that make no sense late: they would end the session or lock the
// screen of someone who has just come back.
bool CannotWait(const WarnAction& a) {
    return a.exeType == RunFunction && (a.intIndex == PowerOff || a.intIndex == Reboot ||
                                        a.intIndex == LogOff || a.intIndex == LockComputer);
}

QString FunctionName(int index) {
    switch (index) {
        case PowerOff:
            return WarnScheduler::tr("关机");
        case Reboot:
            return WarnScheduler::tr("重起");
        case LogOff:
            return WarnScheduler::tr("注销");
        case LockComputer:
            return WarnScheduler::tr("锁定计算机");
        default:
            return {};
    }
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
    TkmwTrayIconOk* tray = host.trayIcon();
    connect(tray, &TkmwTrayIconOk::OnBalloonAction, this, &WarnScheduler::balloonAction);
    connect(tray, &TkmwTrayIconOk::OnBalloonClosed, this,
            [this](quint32 id) { shown_.remove(id); });
}

WarnScheduler::~WarnScheduler() {
    if (timer_) timer_->setActive(false);
    Service<SoundPlayer>::get().failed = {};
}

void WarnScheduler::start() {
    WarnList& list = TodayWarns();
    list = WarnList();  // a new start knows nothing of what fired before
    const QDateTime now = Now();
    const auto stored = LoadLastWarnCheck(CurUserID);
    // A time in the future is a clock that was set back: nothing can have been missed.
    const QDateTime last = stored && stored->isValid() && *stored < now ? *stored : QDateTime();
    QList<WarnOccurrence> missed;
    if (!last.isValid()) {
        rebuild(now, false);
    } else if (last.date() == now.date()) {
        rebuild(last, false);
        list.resume(last);
    } else {
        // Read before the new day's list may delete the reminders that expired meanwhile.
        missed = missedDays(last, now.date());
        rebuild(QDateTime(now.date(), QTime(0, 0)), true);
    }
    // Alerts put off in an earlier run: those whose time has come fire now.
    const auto later = LoadWarnSnoozes(CurUserID);
    for (const WarnSnooze& s : later ? *later : QList<WarnSnooze>()) {
        if (s.at > now)
            list.defer(s);
        else
            missed.append({0, s.text, s.at, true, s.warnIds});
    }
    check(now, missed);
    if (!timer_) return;
    timer_->setOnTimer([this](TkmwThreadTimer*) { kmwttWarnTimer(); });
    timer_->setActive(true);
}

void WarnScheduler::rebuild(const QDateTime& at, bool wholeDay) {
    const auto built = TodayWarns().BuildWarnList(at, wholeDay);
    if (!built) OkOrShowError(built.status());
}

QList<WarnOccurrence> WarnScheduler::missedDays(const QDateTime& after, QDate until) {
    QList<WarnOccurrence> missed;
    QDate day = std::max(after.date(), until.addDays(-MissedDaysLimit));
    for (; day < until; day = day.addDays(1)) {
        const auto passed = MissedOn(day, day == after.date() ? after : QDateTime());
        if (!passed) {
            OkOrShowError(passed.status());
            break;
        }
        missed += *passed;
    }
    return missed;
}

void WarnScheduler::kmwttWarnTimer() {
    const QDateTime now = Now();
    WarnList& list = TodayWarns();
    QList<WarnOccurrence> due;
    if (now.date() != list.day()) {
        // What the old day still had, the days nobody checked, then the new day from 00:00.
        if (list.day().isValid()) {
            due = list.takeDue(EndOfDay(list.day()));
            due += missedDays(EndOfDay(list.day()), now.date());
        }
        rebuild(QDateTime(now.date(), QTime(0, 0)), true);
    }
    check(now, due);
}

void WarnScheduler::check(const QDateTime& now, QList<WarnOccurrence> due) {
    due += TodayWarns().takeDue(now);
    bool laterFired = false;
    for (const WarnFiring& f : GroupFirings(due, now)) {
        laterFired = laterFired || f.later;
        QCoreApplication::postEvent(host_.mainForm(), new FireEvent(f));
    }
    if (laterFired) OkOrShowError(StoreSnoozes());
    storeLastCheck(now);
}

void WarnScheduler::storeLastCheck(const QDateTime& at) {
    // Everything of a minute is taken at its first check: once a minute is enough.
    const auto minuteOf = [](const QDateTime& t) { return t.toSecsSinceEpoch() / 60; };
    if (lastStored_.isValid() && minuteOf(lastStored_) == minuteOf(at)) return;
    const Status stored = SaveLastWarnCheck(CurUserID, at);
    if (stored) {
        lastStored_ = at;
    } else if (!storeFailed_) {
        storeFailed_ = true;  // said once; the reminders go on
        OkOrShowError(stored);
    }
}

void WarnScheduler::WMWarnRebuild() {
    const QDateTime now = Now();
    // A new day is the check's business: it fires what the old day still had first.
    if (now.date() != TodayWarns().day()) {
        kmwttWarnTimer();
        return;
    }
    rebuild(now, false);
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
            WMWarnFire(static_cast<FireEvent*>(event)->firing);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QString WarnScheduler::lateNote(const WarnFiring& firing, const QDateTime& now) const {
    if (firing.missed == 0) return {};
    const QString when = firing.due.toString(
        firing.due.date() == now.date() ? QStringLiteral("HH:mm") : tr("M月d日 HH:mm"));
    if (!firing.late) return tr("此前错过 %1 次").arg(firing.missed);
    if (firing.missed == 1) return tr("应于 %1 提醒").arg(when);
    return tr("错过 %1 次，最近 %2").arg(firing.missed).arg(when);
}

void WarnScheduler::WMWarnFire(const WarnFiring& firing) {
    // What fires was taken from the list before this event was posted: a rebuild in between
    // changes nothing of it, and nothing fires twice.
    QList<int> ids = firing.warnIds;
    std::sort(ids.begin(), ids.end());
    // Actions that cannot be read are said; the texts are shown all the same.
    const auto loaded = LoadActionsOf(ids);
    OkOrShowError(loaded.status());
    QList<WarnActionOf> actions;
    QStringList skipped;
    for (const WarnActionOf& a : loaded ? *loaded : QList<WarnActionOf>()) {
        // An alert put off plays its sounds again and runs nothing else.
        if (firing.later && a.action.exeType != PlaySound) continue;
        if (firing.late && CannotWait(a.action)) {
            skipped << FunctionName(a.action.intIndex);
            continue;
        }
        actions.append(a);
    }
    QStringList lines = firing.texts;
    if (const QString note = lateNote(firing, Now()); !note.isEmpty()) lines << note;
    if (!skipped.isEmpty()) lines << tr("已过时间，未执行：%1").arg(skipped.join(tr("、")));
    if (!lines.isEmpty())
        showAlert(lines.join(u'\n'), {{}, firing.texts.join(u'\n'), firing.warnIds});
    else
        host_.trayIcon()->ShowBalloon(
            tr("提醒信息"),
            tr("Hi，") + CurUserName + tr("，") + u'\n' + tr("新的提醒任务正在运行！"), 1, TimeOut);
    // Each action runs whatever became of the one before: a sound that cannot play does not
    // keep a program from running.
    for (const WarnActionOf& a : actions) runAction(a.action);
}

void WarnScheduler::showAlert(const QString& text, const WarnSnooze& again) {
    QWidget* alert = !Balloon && windows_.showAlert
                         ? windows_.showAlert(text, again, !AutoClose, TimeOut)
                         : nullptr;
    // The balloon stays until the user has seen it: a reminder is never lost behind a later
    // balloon, also when it is the only thing shown.
    TkmwTrayIconOk* tray = host_.trayIcon();
    const quint32 id = tray->ShowStickyBalloon(
        tr("提醒信息"), tr("Hi，") + CurUserName + tr("，别忘了：") + u'\n' + text, 1,
        {{OkKey, tr("知道了")}, {LaterKey, tr("稍后提醒")}});
    if (id == 0) return;
    shown_.insert(id, {alert, again});
    // Read in the alert window: the balloon has done its work.
    if (auto* form = qobject_cast<TWarnInfoForm*>(alert))
        connect(form, &TWarnInfoForm::acknowledged, this, [this, id] {
            shown_.remove(id);
            host_.trayIcon()->CloseBalloon(id);
        });
}

void WarnScheduler::balloonAction(quint32 id, const QString& key) {
    const auto it = shown_.constFind(id);
    if (it == shown_.cend()) return;
    const Shown shown = *it;
    shown_.erase(it);
    if (key == LaterKey) {
        WarnSnooze again = shown.again;
        again.at = Now().addSecs(qint64(LaterMinutes) * 60);
        OkOrShowError(RemindLater(again));
    }
    // Seen in the balloon: the alert window has done its work too.
    if (shown.alert) shown.alert->close();
}

void WarnScheduler::runAction(const WarnAction& action) {
    switch (action.exeType) {
        case PlaySound:
            playSound(action.waveFile);
            break;
        case RunFunction:
            runFunction(action.intIndex);
            break;
        case RunProgram:
            runProgram(action.exeName, action.exeParam);
            break;
        default:
            break;
    }
}

void WarnScheduler::runFunction(int index) {
    const auto afterCountDown = [this](const QString& caption, const QString& prompt, int seconds) {
        return !windows_.countDown || windows_.countDown(caption, prompt, seconds);
    };
    const auto request = [this, index](PowerControl::Action action) {
        QString why;
        if (!Service<PowerControl>::get().request(action, &why))
            host_.trayIcon()->ShowBalloon(tr("提醒信息"),
                                          tr("无法%1：%2").arg(FunctionName(index), why), 2, 20);
    };
    switch (index) {
        case MemoryDefrag:
            Features().run(Commands::MemDefrag, 1);
            break;
        case OpenWorkLog:
            Features().run(Commands::WorkLog);
            break;
        case PowerOff:
            if (afterCountDown(tr("自动关机"), tr("自动关机"), 30))
                request(PowerControl::Action::PowerOff);
            break;
        case Reboot:
            if (afterCountDown(tr("自动重启"), tr("自动重启计算机"), 30))
                request(PowerControl::Action::Reboot);
            break;
        case LogOff:
            if (afterCountDown(tr("自动注销"), tr("自动注销当前用户"), 30))
                request(PowerControl::Action::EndSession);
            break;
        case LockComputer:
            if (afterCountDown(tr("锁定计算机"), tr("自动锁定计算机"), 10))
                request(PowerControl::Action::LockSession);
            break;
        default:
            break;
    }
}

void WarnScheduler::runProgram(const QString& program, const QString& parameters) {
    QFileInfo file(program);
    // A bare name is looked for where the shell would look.
    if (!file.exists() && !program.contains(u'/')) {
        const QString found = QStandardPaths::findExecutable(program);
        if (!found.isEmpty()) file.setFile(found);
    }
    if (!file.exists()) {
        reportOnce(program, tr("找不到要执行的程序或文件：%1").arg(program));
        return;
    }
    if (file.isFile() && file.isExecutable()) {
        const auto args = SplitProgramArguments(parameters);
        if (!args) {
            reportOnce(program, args.message());
            return;
        }
        // The parameters reach the program as they are split, and no shell ever sees them.
        if (!StartProgram(file.absoluteFilePath(), *args, file.absolutePath()))
            reportOnce(program, tr("无法启动程序：%1").arg(program));
        return;
    }
    // A document or a folder opens in the desktop's program for it.
    if (!Service<DocumentViewer>::get().open(file.absoluteFilePath()))
        reportOnce(program, tr("没有可以打开这个文件的程序：%1").arg(program));
}

void WarnScheduler::playSound(const QString& file) {
    QString why;
    if (!Service<SoundPlayer>::get().play(file, &why)) reportSound(file, why);
}

void WarnScheduler::reportSound(const QString& file, const QString& why) {
    reportOnce(file, tr("无法播放声音文件 %1：%2").arg(file, why));
}

void WarnScheduler::reportOnce(const QString& key, const QString& text) {
    if (reported_.contains(key)) return;
    reported_.insert(key);
    host_.trayIcon()->ShowBalloon(tr("提醒信息"), text, 2, 20);
}
