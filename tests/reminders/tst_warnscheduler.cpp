// The reminders as the tray program runs them: checks, firing, what is shown and what runs,
// against recording services and a clock that each test sets.

#include "core/Clock.h"
#include "core/DMUnit.h"
#include "core/kmwThreadTimer.h"
#include "gui/FeatureRegistry.h"
#include "gui/kmwTrayIconOk.h"
#include "platform/dummy/DummyDocumentViewer.h"
#include "platform/dummy/DummyLauncher.h"
#include "platform/dummy/DummyPowerControl.h"
#include "platform/dummy/DummySoundPlayer.h"
#include "platform/dummy/DummyTray.h"
#include "reminders/ChimeAndTips.h"
#include "reminders/WarnInfoFrm.h"
#include "reminders/WarnSchedule.h"
#include "reminders/WarnScheduler.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The time every clock read in the code under test returns once initTestCase installs it; at() and
// check() move it, so no test depends on the real time.
QDateTime clockNow;

// The main form's part that the reminders use.
class FakeHost final : public TrayHost {
public:
    // The raw tray pointer is taken before the backend is moved into the icon, because after the
    // move the unique_ptr is empty; the form member is declared first, so it already exists to
    // parent the icon and both timers, and its destruction deletes them.
    FakeHost() {
        auto backend = std::make_unique<DummyTray>();
        tray = backend.get();
        balloons = &tray->balloons;
        icon = new TkmwTrayIconOk(&form, std::move(backend));
        icon->AddIcon();
        bs = new TkmwThreadTimer(&form);
        warn = new TkmwThreadTimer(&form);
    }
    QWidget* mainForm() override { return &form; }
    TkmwTrayIconOk* trayIcon() override { return icon; }
    // Only the two names the scheduler asks for are known; any other name gets nullptr.
    TkmwThreadTimer* timer(const QString& name) override {
        return name == "kmwttBs" ? bs : name == "kmwttWarn" ? warn : nullptr;
    }
    // Menu shortcuts are ignored here; no test reads them.
    void SetMenuShortCut(const QString&, quint16) override {}
    // lastHour starts at -1, which no hour of the day takes, so the first chime is never taken for
    // a repeat.
    int lastChimeHour() const override { return lastHour; }
    void setLastChimeHour(int hour) override { lastHour = hour; }

    QWidget form;
    TkmwTrayIconOk* icon;
    DummyTray* tray;
    TkmwThreadTimer* bs;
    TkmwThreadTimer* warn;
    // Points into the recording tray's list, which the tests read directly even though the icon
    // owns the tray.
    QList<DummyTray::Balloon>* balloons;
    int lastHour = -1;
};

// The caller's text is appended as the whole VALUES clause, so each tuple must give the nine
// fields in the column order listed; several tuples separated by commas add several reminders in
// one statement.
void AddWarn(const QString& values) {
    SqlExec(
        "Insert Into tblWarn(FID, FUserID, FText, FTime, FOnceWarn, FDate, FWarnType, FWeek, "
        "FWeekStr) Values " +
        values);
}

}  // namespace

// Each test gets a fresh database and user from init(), builds the host and scheduler with
// startAt(), and moves time only through at() and check(), so the timers never need to run for
// real.
class TestWarnScheduler : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    std::unique_ptr<FakeHost> host;
    // Set by startAt() and by alertAndBalloonGoTogether; it is never deleted in this class.
    WarnScheduler* scheduler = nullptr;
    DummyLauncher launcher;
    DummyPowerControl power;
    DummySoundPlayer sound;
    DummyDocumentViewer viewer;
    // While each override lives, the matching service resolves to the recording member above;
    // init() installs them after clearing the recordings, and cleanup() removes them in reverse
    // order.
    std::unique_ptr<Service<Launcher>::Override> useLauncher;
    std::unique_ptr<Service<DocumentViewer>::Override> useViewer;
    std::unique_ptr<Service<PowerControl>::Override> usePower;
    std::unique_ptr<Service<SoundPlayer>::Override> useSound;
    // One entry per alert window requested, as "text|keepOpen|seconds"; keepOpen prints as 1 or 0
    // and seconds comes from TimeOut, so the usual suffix is "|1|6".
    QStringList alerts;
    QList<WarnSnooze> alertsAgain;  // what "稍后提醒" of each alert brings back
    // One entry per countdown asked for, as "caption/seconds", for example "自动关机/30".
    QStringList countDowns;
    // What every countdown answers; false means the user stopped it, and the "power off, stopped"
    // row expects no power request then.
    bool goAhead = true;

    // Only moves the clock and fires nothing; a string not in the "yyyy-MM-dd HH:mm:ss" form gives
    // an invalid QDateTime.
    void at(const char* moment) {
        clockNow = QDateTime::fromString(QString::fromLatin1(moment), "yyyy-MM-dd HH:mm:ss");
    }
    // One check, and the firings it queued.
    void check(const char* moment) {
        at(moment);
        // Calls the warn timer's handler directly instead of waiting for the timer, so one call is
        // exactly one check.
        scheduler->kmwttWarnTimer();
        // Firings found by the check are posted to the form, so without delivering them here
        // alerts would still be empty when the test looks.
        QCoreApplication::sendPostedEvents(&host->form);
    }
    void startAt(const char* moment) {
        at(moment);
        // Assigning a new host destroys the previous one, with its form and timers, before the new
        // scheduler is built on the new host.
        host = std::make_unique<FakeHost>();
        // The alert callback records the text, the keepOpen flag, the seconds and the snooze data,
        // and returns no window; the countdown callback records its caption and seconds and
        // answers goAhead.
        scheduler = new WarnScheduler(
            *host, {[this](const QString& text, const WarnSnooze& again, bool keepOpen,
                           int seconds) -> QWidget* {
                        alerts << QStringLiteral("%1|%2|%3").arg(text).arg(keepOpen).arg(seconds);
                        alertsAgain << again;
                        return nullptr;
                    },
                    [this](const QString& caption, const QString&, int seconds) {
                        countDowns << QStringLiteral("%1/%2").arg(caption).arg(seconds);
                        return goAhead;
                    }});
        scheduler->start();
        // Reminders missed while the program was not running come out at start through posted
        // events, as missedWhileNotRunning expects right after restartAt.
        QCoreApplication::sendPostedEvents(&host->form);
    }
    // The program ends and starts again at `moment` (the data stay).
    void restartAt(const char* moment) {
        // Only the host goes; the data module stays, so reminders and stored snoozes survive into
        // the new start.
        host.reset();
        startAt(moment);
    }
    // The texts of the balloons shown so far.
    QStringList balloonTexts() const {
        QStringList texts;
        for (const DummyTray::Balloon& b : *host->balloons) texts << b.text;
        return texts;
    }
    // An executable file in `dir` (the launcher itself is a recording one).
    static QString MakeProgram(const QTemporaryDir& dir, const char* name) {
        // Gives an empty path if the file cannot be created; the shebang line and the owner
        // execute bit make it count as a program, while the recording launcher never actually runs
        // it.
        QFile f(dir.filePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write("#!/bin/sh\n");
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return f.fileName();
    }

private slots:
    void initTestCase() {
        // The clock reads clockNow for the whole run; cleanupTestCase hands it back with an empty
        // function.
        SetClockForTests([] { return clockNow; });
    }
    void init() {
        data = std::make_unique<OpenDataModule>();
        // Stops the test right away if the database did not open, since every later step writes to
        // it.
        QVERIFY(data->ok());
        SqlExec("Insert Into tblUser(FID, FName) Values(1, '张三')");
        SetCurUser(1);
        // The balloon texts greet this name, as in "Hi，张三，别忘了：".
        CurUserName = "张三";
        Balloon = false;
        AutoClose = false;
        // TimeOut 6 is the seconds value that appears as "|6" in the expected alerts.
        TimeOut = 6;
        // The recording services are members that live across tests, so their calls and results
        // are reset here rather than rebuilt.
        launcher.calls.clear();
        launcher.result = true;
        power.requests.clear();
        power.accept = true;
        viewer.opened.clear();
        viewer.result = true;
        sound.played.clear();
        sound.refuse.clear();
        alerts.clear();
        alertsAgain.clear();
        countDowns.clear();
        goAhead = true;
        useLauncher = std::make_unique<Service<Launcher>::Override>(launcher);
        usePower = std::make_unique<Service<PowerControl>::Override>(power);
        useSound = std::make_unique<Service<SoundPlayer>::Override>(sound);
        useViewer = std::make_unique<Service<DocumentViewer>::Override>(viewer);
    }
    void cleanup() {
        // The host goes first, so its timers stop before the services and the data they use are
        // removed; Features() is cleared so commands registered by one test do not reach the next.
        host.reset();
        useViewer.reset();
        useSound.reset();
        usePower.reset();
        useLauncher.reset();
        data.reset();
        Features().clear();
    }
    void cleanupTestCase() { SetClockForTests({}); }

    // Two reminders in the same minute come out as one alert with their texts joined by newlines,
    // B (10:30:00) ahead of A (10:30:45).
    void twoRemindersOfOneMinute() {
        AddWarn(
            "(1, 1, 'A', '10:30:45', 1, '2026-12-14', Null, 0, Null), "
            "(2, 1, 'B', '10:30:00', 2, Null, 4, 0, Null)");
        startAt("2026-12-14 10:00:00");
        QVERIFY(host->warn->active());
        check("2026-12-14 10:30:05");  // before 10:30:45: the minute is what counts
        // "B\nA|1|6" means both texts in one window, kept open, with the six seconds from TimeOut.
        QCOMPARE(alerts, QStringList{"B\nA|1|6"});
        QCOMPARE(host->balloons->size(), 1);
        QCOMPARE(host->balloons->last().title, QStringLiteral("提醒信息"));
        QCOMPARE(host->balloons->last().text, QStringLiteral("Hi，张三，别忘了：\nB\nA"));
        // It stays until the user has seen it, with the alert's two buttons.
        QVERIFY(host->balloons->last().id != 0);
        QCOMPARE(host->balloons->last().actions.size(), 2);
        QCOMPARE(host->balloons->last().actions[0].label, QStringLiteral("知道了"));
        QCOMPARE(host->balloons->last().actions[1].label, QStringLiteral("稍后提醒"));
        // A second check within the same minute must not fire the minute again.
        check("2026-12-14 10:30:25");
        QCOMPARE(alerts.size(), 1);  // once
    }

    // With Balloon set there is no alert window, only the balloon; an empty reminder text gets the
    // default message; and AutoClose with TimeOut 9 gives a 9000 ms balloon timeout.
    void balloonOnlyAndNoText() {
        Balloon = true;
        AutoClose = true;
        TimeOut = 9;
        AddWarn("(1, 1, '', '10:31:00', 1, '2026-12-14', Null, 0, Null)");
        startAt("2026-12-14 10:00:00");
        check("2026-12-14 10:31:10");
        QVERIFY(alerts.isEmpty());
        QCOMPARE(host->balloons->last().text, QStringLiteral("Hi，张三，\n新的提醒任务正在运行！"));
        QCOMPARE(host->balloons->last().timeoutMs, 9000);
    }

    void actionsRunInOrderWhateverFails() {
        QTemporaryDir dir;
        const QString program = MakeProgram(dir, "notify");
        AddWarn(
            "(1, 1, '下班', '18:00:00', 1, '2026-12-14', Null, 0, Null), "
            "(2, 1, '', '18:00:00', 1, '2026-12-14', Null, 0, Null)");
        // In SQL, '' is one quote, so the stored parameter reads --title "下 班" '$HOME' 'single q'
        // ; rm -rf x; the bound value fills the ? with the program's path.
        SqlExec(
            "Insert Into tblWarnExe(FWarnID, FExeType, FWaveFile, FIntIndex, FExeName, FExeParam) "
            "Values "
            "(2, 3, Null, Null, ?, '--title \"下 班\" ''$HOME'' ''single q'' ; rm -rf x'), "
            "(1, 1, '/nope/bell.wav', Null, Null, Null), "
            "(1, 2, Null, 2, Null, Null)",
            {program});
        // The recording player refuses this path, which is what makes the error balloon appear.
        sound.refuse << "/nope/bell.wav";
        startAt("2026-12-14 17:00:00");
        check("2026-12-14 18:00:10");
        QCOMPARE(sound.played, QStringList{"/nope/bell.wav"});
        // The sound that cannot play is reported, and the shutdown and the program still run.
        QCOMPARE(host->balloons->size(), 2);
        QCOMPARE(host->balloons->last().kind, 2);
        QVERIFY(host->balloons->last().text.contains("/nope/bell.wav"));
        // The shutdown asks for a 30 second countdown first, and goAhead lets it through to the
        // power request.
        QCOMPARE(countDowns, QStringList{"自动关机/30"});
        QCOMPARE(power.requests, QList<PowerControl::Action>{PowerControl::Action::PowerOff});
        QCOMPARE(launcher.calls.size(), 1);
        QCOMPARE(launcher.calls[0].program, program);
        // Split as a shell user writes it; nothing expanded, nothing run by a shell.
        QCOMPARE(launcher.calls[0].args,
                 (QStringList{"--title", "下 班", "$HOME", "single q", ";", "rm", "-rf", "x"}));
        // The program's own folder is its working folder.
        QCOMPARE(launcher.calls[0].workingFolder, dir.path());
    }

    // A document opens in the desktop's program for it; what cannot start is said once.
    void programsAndDocuments() {
        QTemporaryDir dir;
        const QString notes = dir.filePath("notes.txt");
        // An empty file without the execute bit, so it goes to the document viewer rather than the
        // launcher.
        QFile(notes).open(QIODevice::WriteOnly);
        const QString program = MakeProgram(dir, "tool");
        AddWarn("(1, 1, '看', '09:00:00', 2, Null, 0, 0, Null)");
        SqlExec(
            "Insert Into tblWarnExe(FWarnID, FExeType, FExeName, FExeParam) Values (1, 3, ?, '')",
            {notes});
        AddWarn("(2, 1, '跑', '09:00:00', 2, Null, 0, 0, Null)");
        SqlExec(
            "Insert Into tblWarnExe(FWarnID, FExeType, FExeName, FExeParam) Values (2, 3, ?, '')",
            {program});
        AddWarn("(3, 1, '丢', '09:00:00', 2, Null, 0, 0, Null)");
        SqlExec(
            "Insert Into tblWarnExe(FWarnID, FExeType, FExeName, FExeParam) Values (3, 3, ?, '')",
            {dir.filePath("gone")});
        startAt("2026-12-14 08:59:00");
        // Set after start so the launch of the program fails while the other two reminders go
        // their own ways.
        launcher.result = false;
        check("2026-12-14 09:00:05");
        QCOMPARE(viewer.opened, QStringList{notes});
        QCOMPARE(launcher.calls.size(), 1);
        // mid(1) drops the reminder balloon, leaving the two warnings in the order the reminders
        // were added.
        const QStringList warnings = balloonTexts().mid(1);
        QCOMPARE(warnings, (QStringList{"无法启动程序：" + program,
                                        "找不到要执行的程序或文件：" + dir.filePath("gone")}));
        check("2026-12-14 10:00:05");  // the same failures again: said once
        QCOMPARE(launcher.calls.size(), 2);
        // Four balloons: three from 09:00 (one reminder, two warnings) and only the reminder
        // balloon at 10:00, because the repeated failures are not reported again.
        QCOMPARE(balloonTexts().size(), 4);
    }

    // A shutdown the system refuses is said, with the reason.
    void refusedPowerOff() {
        // The recording power control refuses, and its reason is expected word for word after
        // "无法关机：".
        power.accept = false;
        power.reason = "系统的权限策略不允许这样做";
        AddWarn("(1, 1, '关', '22:00:00', 1, '2026-12-14', Null, 0, Null)");
        SqlExec("Insert Into tblWarnExe(FWarnID, FExeType, FIntIndex) Values (1, 2, 2)");
        startAt("2026-12-14 21:00:00");
        check("2026-12-14 22:00:10");
        QCOMPARE(power.requests.size(), 1);
        QCOMPARE(host->balloons->last().kind, 2);
        QCOMPARE(host->balloons->last().text,
                 QStringLiteral("无法关机：系统的权限策略不允许这样做"));
    }

    // Each row puts index in FIntIndex, answers countdowns with go, and expects at most one
    // countdown "caption/seconds" and one outcome, either "caption/mode" from a registered command
    // or "power:N" from the power request; the memory row runs with mode 1, the work log with mode
    // 0.
    void functions_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("go");
        QTest::addColumn<QString>("countDown");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("memory, automatic mode") << 0 << true << ""
                                                << "内存整理/1";
        QTest::newRow("work log") << 1 << true << ""
                                  << "工作日志/0";
        QTest::newRow("power off, stopped") << 2 << false << "自动关机/30"
                                            << "";
        QTest::newRow("restart") << 3 << true << "自动重启/30"
                                 << "power:1";
        QTest::newRow("log off") << 4 << true << "自动注销/30"
                                 << "power:2";
        QTest::newRow("lock") << 5 << true << "锁定计算机/10"
                              << "power:3";
    }

    // Commands and power requests both land in ran, so one comparison covers whichever the row
    // expects, and an empty outcome checks that nothing ran at all.
    void functions() {
        QFETCH(int, index);
        QFETCH(bool, go);
        QFETCH(QString, countDown);
        QFETCH(QString, outcome);
        QStringList ran;
        for (const auto& [id, caption] :
             {std::pair{Commands::MemDefrag, "内存整理"}, std::pair{Commands::WorkLog, "工作日志"}})
            Features().addCommand(id, caption, [&ran, caption](int mode) {
                ran << QStringLiteral("%1/%2").arg(QString::fromUtf8(caption)).arg(mode);
            });
        goAhead = go;
        AddWarn("(1, 1, 'x', '09:00:00', 1, '2026-12-14', Null, 0, Null)");
        SqlExec("Insert Into tblWarnExe(FWarnID, FExeType, FIntIndex) Values (1, 2, ?)", {index});
        startAt("2026-12-14 08:00:00");
        check("2026-12-14 09:00:05");
        QCOMPARE(countDowns, countDown.isEmpty() ? QStringList{} : QStringList{countDown});
        // The action enum's number is written, so "power:1" is the first value after the one the
        // power-off row would give.
        for (const PowerControl::Action a : power.requests)
            ran << QStringLiteral("power:%1").arg(int(a));
        QCOMPARE(ran, outcome.isEmpty() ? QStringList{} : QStringList{outcome});
    }

    void newDayWhileTheListIsEmpty() {
        // Nothing left for today; the check still notices midnight, and a reminder at
        // 00:00:00 fires at the first check of the new day.
        AddWarn("(1, 1, '午夜', '00:00:00', 2, Null, 4, 0, Null)");
        startAt("2026-12-14 23:59:00");
        // At 23:59 the 00:00:00 reminder is already past, so today's list has nothing left, yet
        // the timer keeps running.
        QVERIFY(TodayWarns().isEmpty());
        QVERIFY(host->warn->active());
        check("2026-12-15 00:00:20");
        // The check at 00:00:20 finds the day changed, builds the list for the 15th, and fires the
        // midnight reminder in the same check.
        QCOMPARE(TodayWarns().day(), QDate(2026, 12, 15));
        QCOMPARE(alerts, QStringList{"午夜|1|6"});
    }

    void missedMinutesAndRebuild() {
        AddWarn(
            "(1, 1, '一', '10:03:00', 1, '2026-12-14', Null, 0, Null), "
            "(2, 1, '二', '10:08:00', 1, '2026-12-14', Null, 0, Null)");
        startAt("2026-12-14 10:00:05");
        check("2026-12-14 10:10:30");  // ten minutes without a check
        // Each late reminder fires separately and gains a line giving the minute it was due.
        QCOMPARE(alerts, (QStringList{"一\n应于 10:03 提醒|1|6", "二\n应于 10:08 提醒|1|6"}));
        // A reminder added in the list window reaches today's list through the rebuild event.
        AddWarn("(3, 1, '三', '10:20:00', 1, '2026-12-14', Null, 0, Null)");
        at("2026-12-14 10:11:00");
        PostWarnRebuild();  // MainHandle is not set here: nothing happens
        // Posting the scheduler's rebuild event to the form by hand and delivering it is what
        // brings reminder 3 into today's list.
        QCoreApplication::postEvent(&host->form, new QEvent(WarnRebuildEvent));
        QCoreApplication::sendPostedEvents(&host->form);
        check("2026-12-14 10:20:10");
        QCOMPARE(alerts.last(), QStringLiteral("三|1|6"));
        // Three in all: the rebuild does not fire 一 or 二 again.
        QCOMPARE(alerts.size(), 3);
    }

    // "稍后提醒" brings the alert back with its balloon and its sound, and nothing else.
    void deferredAlert() {
        AddWarn("(1, 1, '开会', '10:00:00', 1, '2026-12-14', Null, 0, Null)");
        SqlExec(
            "Insert Into tblWarnExe(FWarnID, FExeType, FWaveFile, FIntIndex) Values "
            "(1, 1, '/s/bell.wav', Null), (1, 2, Null, 1)");
        QStringList ran;
        Features().addCommand(Commands::WorkLog, "工作日志", [&ran](int) { ran << "工作日志"; });
        startAt("2026-12-14 09:00:00");
        check("2026-12-14 10:00:10");
        QCOMPARE(sound.played.size(), 1);
        QCOMPARE(alertsAgain.size(), 1);
        WarnSnooze again = alertsAgain[0];
        QCOMPARE(again.text, QStringLiteral("开会"));
        // The snooze is moved to ten minutes after the first firing, 10:10:10, so the 10:05 check
        // is too early and the 10:10:15 one is not.
        again.at = clockNow.addSecs(10 * 60);
        QVERIFY(RemindLater(again));
        check("2026-12-14 10:05:00");
        QCOMPARE(alerts.size(), 1);
        check("2026-12-14 10:10:15");
        QCOMPARE(alerts, (QStringList{"开会|1|6", "开会|1|6"}));
        QCOMPARE(sound.played.size(), 2);
        // The sound plays on both showings while the work log ran only on the first.
        QCOMPARE(ran, QStringList{"工作日志"});  // the work log opened once
        // One balloon for the first showing and one for the snoozed one.
        QCOMPARE(host->balloons->size(), 2);
    }

    // With balloons only, the balloon's own "稍后提醒" puts the reminder off, and a restart
    // keeps it.
    void laterFromTheBalloonSurvivesARestart() {
        Balloon = true;
        AddWarn("(1, 1, '吃药', '10:00:00', 1, '2026-12-14', Null, 0, Null)");
        SqlExec(
            "Insert Into tblWarnExe(FWarnID, FExeType, FWaveFile) Values (1, 1, '/s/bell.wav')");
        startAt("2026-12-14 09:00:00");
        check("2026-12-14 10:00:10");
        QVERIFY(alerts.isEmpty());
        const DummyTray::Balloon shown = host->balloons->last();
        QVERIFY(shown.id != 0);
        at("2026-12-14 10:00:30");
        // Pressing the balloon's "later" action stores a snooze in today's list, which is what
        // lets it outlive the host.
        host->tray->press(shown.id, "later");
        QCOMPARE(TodayWarns().snoozes().size(), 1);
        restartAt("2026-12-14 10:05:00");
        // The new host starts with an empty balloon list and nothing is due at 10:05.
        QCOMPARE(host->balloons->size(), 0);
        check("2026-12-14 10:10:40");
        // After the restart the snoozed reminder returns with the same greeting and, below, its
        // sound a second time.
        QCOMPARE(balloonTexts(), QStringList{"Hi，张三，别忘了：\n吃药"});
        QCOMPARE(sound.played.size(), 2);
        restartAt("2026-12-14 10:30:00");  // it came back once; a restart does not repeat it
        QVERIFY(host->balloons->isEmpty());
    }

    // Pressing "知道了" in the alert window takes the reminder's balloon away, and "知道了" in
    // the balloon closes the alert window.
    void alertAndBalloonGoTogether() {
        QPointer<TWarnInfoForm> shown;
        AddWarn("(1, 1, '开会', '10:00:00', 2, Null, 0, 0, Null)");
        at("2026-12-14 09:59:00");
        host = std::make_unique<FakeHost>();
        scheduler =
            new WarnScheduler(*host, {[&shown](const QString& text, const WarnSnooze& again,
                                               bool keepOpen, int seconds) -> QWidget* {
                                          shown = ShowWarnInfo(nullptr, text, keepOpen, seconds);
                                          shown->setRemindAgain(again);
                                          return shown;
                                      },
                                      {}});
        scheduler->start();
        check("2026-12-14 10:00:10");
        QVERIFY(shown);
        const quint32 first = host->balloons->last().id;
        shown->btnOk->click();
        // The window's "知道了" closes exactly the balloon shown with it.
        QCOMPARE(host->tray->closed, QList<quint32>{first});
        // The reminder fires again at 11:00 with a new balloon while the first window, still open,
        // is the one shown points to.
        check("2026-12-14 11:00:10");
        QVERIFY(shown);
        host->tray->press(host->balloons->last().id, "ok");
        // QTRY_VERIFY keeps processing events until the pointer clears, so a window deleted later
        // through the event loop still passes.
        QTRY_VERIFY(!shown);
    }

    // A reminder due in the second a rebuild happens is not lost: the rebuild keeps what came
    // due since the last check.
    void aRebuildInTheDueSecond() {
        QTemporaryDir dir;
        const QString program = MakeProgram(dir, "run");
        AddWarn(
            "(1, 1, '到点', '21:38:00', 1, '2026-12-14', Null, 0, Null), "
            "(2, 1, '别的', '23:00:00', 1, '2026-12-14', Null, 0, Null)");
        // This row gives only an FExeType, so reminder 1 has two action rows and the launcher
        // count shows the program row ran once.
        SqlExec("Insert Into tblWarnExe(FWarnID, FExeType) Values (1, 0)");
        SqlExec(
            "Insert Into tblWarnExe(FWarnID, FExeType, FExeName, FExeParam) Values (1, 3, ?, '')",
            {program});
        startAt("2026-12-14 21:30:00");
        check("2026-12-14 21:37:50");
        at("2026-12-14 21:38:00");
        // The rebuild happens 470 ms into 21:38:00, after the due second started but before any
        // check saw it.
        clockNow = clockNow.addMSecs(470);
        scheduler->WMWarnRebuild();  // the editor of reminder 2 saved unchanged
        check("2026-12-14 21:38:10");
        // The next check fires the reminder exactly once and runs its program exactly once despite
        // the rebuild in between.
        QCOMPARE(alerts, QStringList{"到点|1|6"});
        QCOMPARE(launcher.calls.size(), 1);
    }

    // What a check found due fires as found, whatever a rebuild does to the list before the
    // firing is handled.
    void aRebuildBetweenCheckAndFiring() {
        AddWarn(
            "(1, 1, 'X', '09:00:00', 1, '2026-12-14', Null, 0, Null), "
            "(2, 1, 'A', '10:30:00', 2, Null, 0, 0, Null)");
        startAt("2026-12-14 08:00:00");
        check("2026-12-14 09:00:10");
        at("2026-12-14 10:30:05");
        // The firing is queued but not delivered, so the delete and the rebuild below happen
        // before it is handled.
        scheduler->kmwttWarnTimer();  // queues the firing of A at 10:30
        SqlExec("Delete From tblWarn Where FID=1");
        scheduler->WMWarnRebuild();  // renumbers the list
        QCoreApplication::sendPostedEvents(&host->form);
        // A still fires with its own text though deleting X renumbered the list under it.
        QCOMPARE(alerts, (QStringList{"X|1|6", "A|1|6"}));
        check("2026-12-14 10:30:25");
        QCOMPARE(alerts.size(), 2);  // 10:30 fired once
        check("2026-12-14 11:30:10");
        // The rebuilt list still holds A's later time, so 11:30 fires.
        QCOMPARE(alerts.size(), 3);  // and 11:30 still fires
    }

    // A program stopped for hours: each reminder once, saying how often it was missed; its
    // program runs once; a shutdown does not run late.
    void missedHoursFireOnce() {
        QTemporaryDir dir;
        const QString program = MakeProgram(dir, "drink");
        AddWarn(
            "(1, 1, '喝水', '08:05:00', 2, Null, 0, 0, Null), "
            "(2, 1, '关机', '09:00:00', 2, Null, 4, 0, Null)");
        SqlExec(
            "Insert Into tblWarnExe(FWarnID, FExeType, FIntIndex, FExeName, FExeParam) Values "
            "(1, 3, Null, ?, ''), (2, 2, 2, Null, Null)",
            {program});
        startAt("2026-12-14 08:00:00");
        check("2026-12-14 08:05:10");
        QCOMPARE(launcher.calls.size(), 1);
        // Between 08:05 and 11:20, 喝水 was due at 09:05, 10:05 and 11:05, which gives "错过 3 次，最近
        // 11:05", and 关机 was due at 09:00.
        check("2026-12-14 11:20:00");  // stopped since 08:05
        // 关机 is shown as late with a note that its shutdown was not run; 喝水's three misses make
        // one alert and one more launch.
        QCOMPARE(alerts,
                 (QStringList{"喝水|1|6", "关机\n应于 09:00 提醒\n已过时间，未执行：关机|1|6",
                              "喝水\n错过 3 次，最近 11:05|1|6"}));
        QCOMPARE(launcher.calls.size(), 2);
        QVERIFY(countDowns.isEmpty());
        QVERIFY(power.requests.isEmpty());
    }

    // Across days the same: once per reminder, its latest time with its day.
    void missedDaysFireOnce() {
        QTemporaryDir dir;
        const QString program = MakeProgram(dir, "log");
        AddWarn("(1, 1, '日报', '17:30:00', 2, Null, 4, 0, Null)");
        SqlExec(
            "Insert Into tblWarnExe(FWarnID, FExeType, FExeName, FExeParam) Values (1, 3, ?, '')",
            {program});
        startAt("2026-12-12 17:00:00");
        // From 17:00 on the 12th to 09:00 on the 14th the 17:30 reminder was due on the 12th and
        // the 13th: two misses, the latest given with its day because it is not today.
        check("2026-12-14 09:00:00");  // the computer slept two days
        QCOMPARE(alerts, QStringList{"日报\n错过 2 次，最近 12月13日 17:30|1|6"});
        QCOMPARE(launcher.calls.size(), 1);
        // The same check also rebuilt today's list for the 14th, so 17:30 fires normally below.
        QCOMPARE(TodayWarns().day(), QDate(2026, 12, 14));
        check("2026-12-14 17:30:10");
        QCOMPARE(alerts.last(), QStringLiteral("日报|1|6"));
    }

    // Reminders missed while the program was not running are shown at its next start.
    void missedWhileNotRunning() {
        AddWarn(
            "(1, 1, '周会', '10:00:00', 1, '2026-12-14', Null, 0, Null), "
            "(2, 1, '午饭', '12:00:00', 1, '2026-12-14', Null, 0, Null)");
        startAt("2026-12-14 09:00:00");
        check("2026-12-14 09:30:00");
        // The host goes before restartAt, which leaves nothing for restartAt's own reset to do.
        host.reset();  // the program ends at 09:30
        restartAt("2026-12-14 11:00:00");
        // At start the 10:00 meeting, missed while stopped, is shown with its due time; 午饭 is
        // still ahead.
        QCOMPARE(alerts, QStringList{"周会\n应于 10:00 提醒|1|6"});
        check("2026-12-14 12:00:10");
        QCOMPARE(alerts.last(), QStringLiteral("午饭|1|6"));
        // Another start the next day finds nothing more to say for the day before.
        restartAt("2026-12-15 08:00:00");
        // The day before was fully handled, so starting the next morning adds no alert.
        QCOMPARE(alerts.size(), 2);
    }

    // Delays are in milliseconds: 30000 far from the hour, 2000 in the last stretch before it,
    // 60000 after a chime; lastHour is the hour already chimed, which stops a second chime in the
    // same hour.
    void hourlyChime_data() {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<int>("utcOffsetHours");  // of the computer's clock
        QTest::addColumn<int>("delayBefore");
        QTest::addColumn<int>("lastHour");
        QTest::addColumn<int>("delayAfter");
        QTest::addColumn<QString>("balloon");
        QTest::newRow("09:30: nothing yet")
            << "2026-12-14 09:30:00" << 8 << 30000 << -1 << 30000 << "";
        QTest::newRow("09:58: every 2 seconds")
            << "2026-12-14 09:58:30" << 8 << 30000 << -1 << 2000 << "";
        QTest::newRow("10:00: the chime")
            << "2026-12-14 10:00:01" << 8 << 2000 << -1 << 60000 << "北京时间10点整";
        QTest::newRow("10:00 again: once an hour")
            << "2026-12-14 10:00:03" << 8 << 60000 << 10 << 60000 << "";
        QTest::newRow("midnight") << "2026-12-15 00:00:01" << 8 << 2000 << 23 << 60000
                                  << "北京时间0点整";
        QTest::newRow("9 o'clock")
            << "2026-12-15 09:00:40" << 8 << 2000 << 8 << 60000 << "北京时间9点整";
        // Elsewhere the hour is not Beijing's.
        QTest::newRow("10:00 at UTC+1")
            << "2026-12-14 10:00:01" << 1 << 2000 << -1 << 60000 << "现在时间10点整";
        QTest::newRow("10:00 at UTC")
            << "2026-12-14 10:00:01" << 0 << 2000 << -1 << 60000 << "现在时间10点整";
    }

    // Runs the chime handler once on a host of its own, without a scheduler, and checks the delay
    // it leaves on the timer and the one balloon, if any.
    void hourlyChime() {
        QFETCH(QString, moment);
        QFETCH(int, utcOffsetHours);
        QFETCH(int, delayBefore);
        QFETCH(int, lastHour);
        QFETCH(int, delayAfter);
        QFETCH(QString, balloon);
        at(qPrintable(moment));
        // Keeps the wall-clock time but gives it a fixed UTC offset, so the chime reads the offset
        // from the clock and the 8 hour rows say Beijing time.
        clockNow =
            QDateTime(clockNow.date(), clockNow.time(), Qt::OffsetFromUTC, utcOffsetHours * 3600);
        FakeHost fake;
        fake.lastHour = lastHour;
        fake.bs->setDelay(delayBefore);
        kmwttBsTimer(fake, *fake.bs);
        QCOMPARE(fake.bs->delay(), delayAfter);
        if (balloon.isEmpty()) {
            QVERIFY(fake.balloons->isEmpty());
            return;
        }
        QCOMPARE(fake.balloons->size(), 1);
        QCOMPARE(fake.balloons->last().title, QStringLiteral("整点报时"));
        QCOMPARE(fake.balloons->last().text, "Hi，张三，现在是\n" + balloon);
        QCOMPARE(fake.balloons->last().timeoutMs, 20000);
        // A chime records the hour it announced, which is what the "10:00 again" row relies on.
        QCOMPARE(fake.lastHour, clockNow.time().hour());
    }
};

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestWarnScheduler)
#include "tst_warnscheduler.moc"
