// The reminders as the tray program runs them: checks, firing, what is shown and what runs,
// against recording services and a clock that each test sets.

#include "core/Clock.h"
#include "core/DMUnit.h"
#include "core/kmwThreadTimer.h"
#include "gui/FeatureRegistry.h"
#include "gui/kmwTrayIconOk.h"
#include "platform/dummy/DummyLauncher.h"
#include "platform/dummy/DummyPowerControl.h"
#include "platform/dummy/DummySoundPlayer.h"
#include "platform/dummy/DummyTray.h"
#include "reminders/ChimeAndTips.h"
#include "reminders/WarnSchedule.h"
#include "reminders/WarnScheduler.h"
#include "support/TestSupport.h"

#include <QtTest>

#include <memory>

namespace {

QDateTime clockNow;

// The main form's part that the reminders use.
class FakeHost final : public TrayHost {
public:
    FakeHost() {
        auto tray = std::make_unique<DummyTray>();
        balloons = &tray->balloons;
        icon = new TkmwTrayIconOk(&form, std::move(tray));
        icon->AddIcon();
        bs = new TkmwThreadTimer(&form);
        warn = new TkmwThreadTimer(&form);
    }
    QWidget* mainForm() override { return &form; }
    TkmwTrayIconOk* trayIcon() override { return icon; }
    TkmwThreadTimer* timer(const QString& name) override {
        return name == "kmwttBs" ? bs : name == "kmwttWarn" ? warn : nullptr;
    }
    void SetMenuShortCut(const QString&, quint16) override {}
    int lastChimeHour() const override { return lastHour; }
    void setLastChimeHour(int hour) override { lastHour = hour; }

    QWidget form;
    TkmwTrayIconOk* icon;
    TkmwThreadTimer* bs;
    TkmwThreadTimer* warn;
    QList<DummyTray::Balloon>* balloons;
    int lastHour = -1;
};

void AddWarn(const QString& values) {
    SqlExec(
        "Insert Into tblWarn(FID, FUserID, FText, FTime, FOnceWarn, FDate, FWarnType, FWeek, "
        "FWeekStr) Values " +
        values);
}

}  // namespace

class TestWarnScheduler : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    std::unique_ptr<FakeHost> host;
    WarnScheduler* scheduler = nullptr;
    DummyLauncher launcher;
    DummyPowerControl power;
    DummySoundPlayer sound;
    std::unique_ptr<Service<Launcher>::Override> useLauncher;
    std::unique_ptr<Service<PowerControl>::Override> usePower;
    std::unique_ptr<Service<SoundPlayer>::Override> useSound;
    QStringList alerts;
    QStringList countDowns;
    bool goAhead = true;

    void at(const char* moment) {
        clockNow = QDateTime::fromString(QString::fromLatin1(moment), "yyyy-MM-dd HH:mm:ss");
    }
    // One check, and the firings it queued.
    void check(const char* moment) {
        at(moment);
        scheduler->kmwttWarnTimer();
        QCoreApplication::sendPostedEvents(&host->form);
    }
    void startAt(const char* moment) {
        at(moment);
        host = std::make_unique<FakeHost>();
        scheduler = new WarnScheduler(
            *host, {[this](const QString& text, bool keepOpen, int seconds) {
                        alerts << QStringLiteral("%1|%2|%3").arg(text).arg(keepOpen).arg(seconds);
                    },
                    [this](const QString& caption, const QString&, int seconds) {
                        countDowns << QStringLiteral("%1/%2").arg(caption).arg(seconds);
                        return goAhead;
                    }});
        scheduler->start();
    }

private slots:
    void initTestCase() {
        SetClockForTests([] { return clockNow; });
    }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SqlExec("Insert Into tblUser(FID, FName) Values(1, '张三')");
        SetCurUser(1);
        CurUserName = "张三";
        Balloon = false;
        AutoClose = false;
        TimeOut = 6;
        launcher.calls.clear();
        power.requests.clear();
        sound.played.clear();
        sound.refuse.clear();
        alerts.clear();
        countDowns.clear();
        goAhead = true;
        useLauncher = std::make_unique<Service<Launcher>::Override>(launcher);
        usePower = std::make_unique<Service<PowerControl>::Override>(power);
        useSound = std::make_unique<Service<SoundPlayer>::Override>(sound);
    }
    void cleanup() {
        host.reset();
        useSound.reset();
        usePower.reset();
        useLauncher.reset();
        data.reset();
        Features().clear();
    }
    void cleanupTestCase() { SetClockForTests({}); }

    void twoRemindersOfOneMinute() {
        AddWarn(
            "(1, 1, 'A', '10:30:45', 1, '2026-12-14', Null, 0, Null), "
            "(2, 1, 'B', '10:30:00', 2, Null, 4, 0, Null)");
        startAt("2026-12-14 10:00:00");
        QVERIFY(host->warn->active());
        check("2026-12-14 10:30:05");  // before 10:30:45: the minute is what counts
        QCOMPARE(alerts, QStringList{"B\nA|1|6"});
        QCOMPARE(host->balloons->size(), 1);
        QCOMPARE(host->balloons->last().title, QStringLiteral("提醒信息"));
        QCOMPARE(host->balloons->last().text, QStringLiteral("Hi，张三，别忘了：\nB\nA"));
        check("2026-12-14 10:30:25");
        QCOMPARE(alerts.size(), 1);  // once
    }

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
        AddWarn(
            "(1, 1, '下班', '18:00:00', 1, '2026-12-14', Null, 0, Null), "
            "(2, 1, '', '18:00:00', 1, '2026-12-14', Null, 0, Null)");
        SqlExec(
            "Insert Into tblWarnExe(FWarnID, FExeType, FWaveFile, FIntIndex, FExeName, FExeParam) "
            "Values "
            "(2, 3, Null, Null, '/usr/bin/notify', '--title \"下 班\" ''$HOME'' ; rm -rf x'), "
            "(1, 1, '/nope/bell.wav', Null, Null, Null), "
            "(1, 2, Null, 2, Null, Null)");
        sound.refuse << "/nope/bell.wav";
        startAt("2026-12-14 17:00:00");
        check("2026-12-14 18:00:10");
        QCOMPARE(sound.played, QStringList{"/nope/bell.wav"});
        // The sound that cannot play is reported, and the shutdown and the program still run.
        QCOMPARE(host->balloons->size(), 2);
        QCOMPARE(host->balloons->last().kind, 2);
        QVERIFY(host->balloons->last().text.contains("/nope/bell.wav"));
        QCOMPARE(countDowns, QStringList{"自动关机/30"});
        QCOMPARE(power.requests, QList<PowerControl::Action>{PowerControl::Action::PowerOff});
        QCOMPARE(launcher.calls.size(), 1);
        QCOMPARE(launcher.calls[0].program, QStringLiteral("/usr/bin/notify"));
        QCOMPARE(launcher.calls[0].args,
                 (QStringList{"--title", "下 班", "'$HOME'", ";", "rm", "-rf", "x"}));
        QCOMPARE(launcher.calls[0].workingFolder, QStringLiteral("/usr/bin"));
    }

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

    void functions() {
        QFETCH(int, index);
        QFETCH(bool, go);
        QFETCH(QString, countDown);
        QFETCH(QString, outcome);
        QStringList ran;
        for (const char* caption : {"内存整理", "工作日志"})
            Features().addCommand(caption, [&ran, caption](int mode) {
                ran << QStringLiteral("%1/%2").arg(QString::fromUtf8(caption)).arg(mode);
            });
        goAhead = go;
        AddWarn("(1, 1, 'x', '09:00:00', 1, '2026-12-14', Null, 0, Null)");
        SqlExec("Insert Into tblWarnExe(FWarnID, FExeType, FIntIndex) Values (1, 2, ?)", {index});
        startAt("2026-12-14 08:00:00");
        check("2026-12-14 09:00:05");
        QCOMPARE(countDowns, countDown.isEmpty() ? QStringList{} : QStringList{countDown});
        for (const PowerControl::Action a : power.requests)
            ran << QStringLiteral("power:%1").arg(int(a));
        QCOMPARE(ran, outcome.isEmpty() ? QStringList{} : QStringList{outcome});
    }

    void newDayWhileTheListIsEmpty() {
        // Nothing left for today; the check still notices midnight, and a reminder at
        // 00:00:00 fires at the first check of the new day.
        AddWarn("(1, 1, '午夜', '00:00:00', 2, Null, 4, 0, Null)");
        startAt("2026-12-14 23:59:00");
        QVERIFY(TodayWarns().isEmpty());
        QVERIFY(host->warn->active());
        check("2026-12-15 00:00:20");
        QCOMPARE(TodayWarns().day(), QDate(2026, 12, 15));
        QCOMPARE(alerts, QStringList{"午夜|1|6"});
    }

    void missedMinutesAndRebuild() {
        AddWarn(
            "(1, 1, '一', '10:03:00', 1, '2026-12-14', Null, 0, Null), "
            "(2, 1, '二', '10:08:00', 1, '2026-12-14', Null, 0, Null)");
        startAt("2026-12-14 10:00:05");
        check("2026-12-14 10:10:30");  // ten minutes without a check
        QCOMPARE(alerts, (QStringList{"一|1|6", "二|1|6"}));
        // A reminder added in the list window reaches today's list through the rebuild event.
        AddWarn("(3, 1, '三', '10:20:00', 1, '2026-12-14', Null, 0, Null)");
        at("2026-12-14 10:11:00");
        PostWarnRebuild();  // MainHandle is not set here: nothing happens
        QCoreApplication::postEvent(&host->form, new QEvent(WarnRebuildEvent));
        QCoreApplication::sendPostedEvents(&host->form);
        check("2026-12-14 10:20:10");
        QCOMPARE(alerts.last(), QStringLiteral("三|1|6"));
        QCOMPARE(alerts.size(), 3);
    }

    void deferredAlert() {
        AddWarn("(1, 1, '开会', '10:00:00', 1, '2026-12-14', Null, 0, Null)");
        SqlExec(
            "Insert Into tblWarnExe(FWarnID, FExeType, FWaveFile) Values (1, 1, '/s/bell.wav')");
        startAt("2026-12-14 09:00:00");
        check("2026-12-14 10:00:10");
        QCOMPARE(sound.played.size(), 1);
        TodayWarns().defer("开会", clockNow.addSecs(10 * 60));
        check("2026-12-14 10:05:00");
        QCOMPARE(alerts.size(), 1);
        check("2026-12-14 10:10:15");
        QCOMPARE(alerts, (QStringList{"开会|1|6", "开会|1|6"}));
        QCOMPARE(sound.played.size(), 1);  // the alert only, no action again
        QCOMPARE(host->balloons->size(), 1);
    }

    void hourlyChime_data() {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<int>("delayBefore");
        QTest::addColumn<int>("lastHour");
        QTest::addColumn<int>("delayAfter");
        QTest::addColumn<QString>("balloon");
        QTest::newRow("09:30: nothing yet") << "2026-12-14 09:30:00" << 30000 << -1 << 30000 << "";
        QTest::newRow("09:58: every 2 seconds")
            << "2026-12-14 09:58:30" << 30000 << -1 << 2000 << "";
        QTest::newRow("10:00: the chime")
            << "2026-12-14 10:00:01" << 2000 << -1 << 60000 << "北京时间10点整";
        QTest::newRow("10:00 again: once an hour")
            << "2026-12-14 10:00:03" << 60000 << 10 << 60000 << "";
        QTest::newRow("midnight") << "2026-12-15 00:00:01" << 2000 << 23 << 60000
                                  << "北京时间0点整";
        QTest::newRow("9 o'clock")
            << "2026-12-15 09:00:40" << 2000 << 8 << 60000 << "北京时间9点整";
    }

    void hourlyChime() {
        QFETCH(QString, moment);
        QFETCH(int, delayBefore);
        QFETCH(int, lastHour);
        QFETCH(int, delayAfter);
        QFETCH(QString, balloon);
        at(qPrintable(moment));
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
        QCOMPARE(fake.lastHour, clockNow.time().hour());
    }
};

QTEST_MAIN(TestWarnScheduler)
#include "tst_warnscheduler.moc"
