/*
 * Tests the tray program's main form. Each test builds a TMainForm over a fake tray backend that
 * logs icon, tip and balloon requests. Before each test, init sets up a fresh data module, a
 * current user, a fixed clock and an empty skin folder under a temporary share path. The checks
 * cover the menu's layout and keys, the hourly chime timer, the start balloon and daily tip, skin
 * choice, feature windows kept one per slot, system panels and help, and how registry commands and
 * global hotkeys reach the form. Tests that empty the shared feature registry rebuild it on exit.
 */
#include "app/AboutFrm.h"
#include "app/Features.h"
#include "app/MainFrm.h"
#include "calendar/DateFrm.h"
#include "core/Clock.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/Options.h"
#include "core/ShortCut.h"
#include "core/kmwThreadTimer.h"
#include "gui/Controls.h"
#include "gui/SingleWindow.h"
#include "gui/kmwTrayIconOk.h"
#include "hotkeys/HotkeyManagerFrm.h"
#include "platform/dummy/DummyDocumentViewer.h"
#include "platform/dummy/DummyGlobalHotKeys.h"
#include "platform/dummy/DummySystemPanels.h"
#include "reminders/WarnSchedule.h"
#include "settings/SetFrm.h"
#include "support/ModalDriver.h"
#include "support/StoredOptions.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <functional>
#include <memory>

void RegisterHotKeys(FeatureRegistry& registry);

namespace {

// One balloon request as FakeTray receives it. kind and ms are stored unchanged, so tests compare
// ms with seconds * 1000.
struct Balloon {
    QString title, text;
    int kind, ms;
};

// Records what the component asks of the tray.
struct FakeTray final : TrayBackend {
    // Everything the form asked of the tray. It is held by shared_ptr so the test can keep reading
    // it through `tray` after the backend itself has moved into the form.
    struct Log {
        QList<Balloon> balloons;
        QString tip;
        bool shown = false;
        int adds = 0;
    };
    // Made with the backend; MakeForm copies this pointer before the move, since the unique_ptr is
    // empty afterwards.
    std::shared_ptr<Log> log = std::make_shared<Log>();
    // Always reports a tray, so the form never takes a no-tray path in these tests.
    bool available() const override { return true; }
    // Marks the icon as shown and counts every add. shown stays true until remove.
    bool add(const QIcon&, const QString& tip) override {
        log->shown = true;
        log->tip = tip;
        ++log->adds;
        return true;
    }
    bool remove() override {
        log->shown = false;
        return true;
    }
    // Changes only the tip; shown and adds are left alone.
    bool update(const QIcon&, const QString& tip) override {
        log->tip = tip;
        return true;
    }
    // Appended in call order: tests read [0] for the start balloon and last() for the latest one.
    bool balloon(const QString& title, const QString& text, int kind, int ms) override {
        log->balloons.append({title, text, kind, ms});
        return true;
    }
};

// The menu as text: one line per item, "-" for separators, submenus indented.
void Describe(const QMenu* menu, QStringList& out, const QString& indent = QString()) {
    // Walks the actions in menu order. Separators become "-" and a key is added in brackets only
    // when one is set; for example N22 with Ctrl+Alt+C one level down gives "  N22 万年历
    // [Ctrl+Alt+C]". The miSystem and miSkin submenus are not entered: miSystem's items are
    // checked on their own, and miSkin's depend on the skin files present.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out << indent + "-";
            continue;
        }
        QString line = indent + a->objectName() + " " + a->text();
        if (!a->shortcut().isEmpty()) line += " [" + a->shortcut().toString() + "]";
        out << line;
        if (a->menu() && a->objectName() != "miSystem" && a->objectName() != "miSkin")
            Describe(a->menu(), out, indent + "  ");
    }
}

}  // namespace

// One test object lives through all test functions, so its members (hotKeys, appDir, appliedSkins)
// persist between tests; init and cleanup reset what each test needs fresh.
class TestMainForm : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    // Borrowed from *data and valid only between init and cleanup, where data is reset.
    TDM* dm = nullptr;
    TempDataFolder* folder = nullptr;
    // One temporary folder for the whole run; init points SharePath at it, and SetSkins rewrites
    // its skin folder.
    QTemporaryDir appDir;
    // The log of the most recently made form; each MakeForm call replaces it.
    std::shared_ptr<FakeTray::Log> tray;
    // The stylesheets passed to the recording skin applier, in order; init clears it.
    QStringList appliedSkins;
    // A desktop with global hotkeys, as the tray program expects: on the offscreen platform
    // the hotkeys would add a balloon of their own after the start balloon.
    DummyGlobalHotKeys hotKeys;
    // Installs hotKeys as the GlobalHotKeys service for the test object's lifetime. Members are
    // built in declaration order and destroyed in reverse, so hotKeys exists before this override
    // and outlives it.
    Service<GlobalHotKeys>::Override useHotKeys{hotKeys};

    // Keeps the backend's log before handing the backend to the form, so the test still sees what
    // the new form asked of the tray.
    std::unique_ptr<TMainForm> MakeForm() {
        auto backend = std::make_unique<FakeTray>();
        tray = backend->log;
        return std::make_unique<TMainForm>(std::move(backend));
    }
    void SetSkins(const QStringList& names) {
        QDir(SharePath + "skin").removeRecursively();
        QDir().mkpath(SharePath + "skin");
        for (const QString& n : names)
            WriteFile(SharePath + "skin/" + n + ".pxk", ("/*" + n + "*/").toUtf8());
    }

private slots:
    // Runs once for the whole run. The skin applier records each stylesheet and reports success,
    // so skin tests read appliedSkins instead of the application's look.
    void initTestCase() {
        RegisterAllFeatures(Features());
        SetSkinApplier([this](const QString& css) {
            appliedSkins << css;
            return true;
        });
    }
    // The data module opens first because SqlExec, SetCurUser and SetOption all write into it. The
    // clock is fixed at 10:30 so the chime timer and today's reminders come out the same in every
    // run.
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        dm = data->dm();
        folder = &data->folder;
        SqlExec("Insert Into tblUser(FID, FName) Values(1, '张三')");
        SetCurUser(1);
        CurUserName = "张三";
        SharePath = appDir.path() + "/";
        SetSkins({});
        appliedSkins.clear();
        SetClockForTests([] { return QDateTime(QDate(2026, 12, 13), QTime(10, 30)); });
        // The messenger's listener stays off: another test may hold its port meanwhile, and
        // its balloon would follow the start balloon.
        SetOption(Opt::NetSendListen, QStringLiteral("0"));
    }
    // Runs after each test, including one that failed partway, so the next test starts from a
    // fresh data module.
    void cleanup() {
        // The hotkey manager holds the desktop it was made with: not beyond this test's.
        ResetHotKeyManager();
        // An empty function removes the fixed clock set in init.
        SetClockForTests({});
        data.reset();
    }

    // The key is stored as the int of scCtrl | scAlt | 'C' in FKeyValue; the form reads tblHotKey
    // when it is built and shows it beside N22.
    void menuLayout() {
        // A key stored for a built-in function shows beside its item.
        SqlExec(
            "Update tblHotKey Set FKeyValue=?, FKeyString='Ctrl+Alt+C' Where FFileName='万年历'",
            {int(scCtrl | scAlt | 'C')});
        auto form = MakeForm();
        QStringList menu;
        Describe(form->pmMain, menu);
        const QStringList expected = {"N21 工作辅助",
                                      "  N9 定时提醒",
                                      "  N1 工作日志",
                                      "  N2 密码保管箱",
                                      "  N26 通讯录",
                                      "-",
                                      "N4 日常查询",
                                      "  N22 万年历 [Ctrl+Alt+C]",
                                      "  N5 身份证",
                                      "  N6 邮政编码",
                                      "  N7 长途区号",
                                      "  N8 手机号码归属地",
                                      "N17 文件辅助",
                                      "  N24 文件加密助手",
                                      "  N25 文件分割助手",
                                      "  N30 文件彻底删除助手",
                                      "N20 网络辅助",
                                      "  N23 常用网址管理",
                                      "  IE1 IE恢复助手",
                                      "  N27 网络信使",
                                      "N10 系统辅助",
                                      "  N18 系统信息",
                                      "  N11 内存整理",
                                      "  N32 热键管理",
                                      "  miSystem 常用系统功能",
                                      "-",
                                      "N33 数据备份与恢复",
                                      "-",
                                      "N29 设置",
                                      "miSkin 界面风格",
                                      "-",
                                      "N19 关于... [F2]",
                                      "N16 帮助 [F1]",
                                      "-",
                                      "N36 每日一贴",
                                      "-",
                                      "N13 退出"};
        // The list must match exactly and in order, so an added item, a moved separator or a
        // changed object name fails here.
        QCOMPARE(menu, expected);

        // Each system item carries its code in data(); the pairs are checked in menu order.
        QStringList system;
        for (QAction* a : form->miSystem->actions())
            system << a->text() + "=" + a->data().toString();
        QCOMPARE(system, (QStringList{"磁盘碎片整理=44", "磁盘检查=45", "添加/删除程序=7",
                                      "打开控制面板=1", "Internet 属性=14", "桌面显示属性=10",
                                      "日期/时间属性=41", "电源管理属性=42"}));

        // Changing and clearing a shown key.
        form->SetMenuShortCut("退出", quint16(scShift | (0x70 + 3)));
        // SetMenuShortCut finds the item by its caption; the value passed here gives N13 the key
        // Shift+F4.
        QCOMPARE(form->item("N13")->shortcut().toString(), QStringLiteral("Shift+F4"));
        // A value of 0 clears the item's key.
        form->SetMenuShortCut("万年历", 0);
        QVERIFY(form->item("N22")->shortcut().isEmpty());
        // A caption with no item changes nothing and raises no error.
        form->SetMenuShortCut("不存在", quint16(scCtrl | 'X'));  // ignored
    }

    // Building the form alone adds the tray icon with a tip naming the current user, and makes the
    // form the program's MainHandle.
    void trayStart() {
        auto form = MakeForm();
        QVERIFY(tray->shown);
        QCOMPARE(tray->tip, QStringLiteral("朗禾deve - 当前用户：张三"));
        QCOMPARE(MainHandle, form.get());
        // The chime timer already has its 30 s delay but is not started, because HourWarn was
        // never set.
        QVERIFY(!form->kmwttBs->active());  // HourWarn not set
        QCOMPARE(form->kmwttBs->delay(), 30000);
        QCOMPARE(TodayWarns().day(), QDate(2026, 12, 13));  // today's reminders are built
        // Starts at -1; the settings follow-up later sets it to the hour in progress (10 at the
        // fixed clock).
        QCOMPARE(form->FLastHour, -1);
    }

    // Per the rows, the first delay is 30000 ms up to 10:57:59 and 2000 ms from 10:58:00 through
    // the rest of the hour.
    void chimeTimerAtStart_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("delay");
        QTest::newRow("10:57") << QTime(10, 57, 59) << 30000;
        QTest::newRow("10:58") << QTime(10, 58, 0) << 2000;
        QTest::newRow("10:59") << QTime(10, 59, 30) << 2000;
    }

    // Each row replaces init's fixed time before the form is built, because the delay is chosen
    // during construction.
    void chimeTimerAtStart() {
        QFETCH(QTime, time);
        QFETCH(int, delay);
        SetClockForTests([time] { return QDateTime(QDate(2026, 12, 13), time); });
        SetOption(Opt::HourWarn, true);
        auto form = MakeForm();
        QCOMPARE(form->kmwttBs->delay(), delay);
        QVERIFY(form->kmwttBs->active());
    }

    // The chime is on only for what the settings window shows as on: a stored "01" is off at
    // the start and stays off when the chime is re-armed after the settings.
    void chimeFollowsTheSettingsWindow() {
        // Writes the raw text "01" instead of a typed value, so the form and the settings window
        // each read the same stored text.
        PutOptionText(Opt::HourWarn, "01");
        auto form = MakeForm();
        QVERIFY(!form->kmwttBs->active());
        bool shownOn = true;
        // The handler runs when the settings window opens modally. It records the checkbox and
        // cancels, so nothing is saved.
        OnModal<TSetForm>([&shownOn](TSetForm* settings) {
            shownOn = settings->cbWarn->isChecked();
            settings->btnCancel->click();
        });
        // N29 is the settings item; after the window closes the chime is re-armed from the stored
        // value, which still reads as off.
        form->item("N29")->trigger();
        QVERIFY(!shownOn);
        QVERIFY(!form->kmwttBs->active());
    }

    // The balloon shows the tip of the stored HelpID, and the stored id then advances by one, with
    // 13 followed by 1. With tips off or tblHelp empty, a 10 s welcome balloon is shown and HelpID
    // is left unchanged. No row uses storedAfter -1.
    void startBalloon_data() {
        QTest::addColumn<bool>("tips");
        QTest::addColumn<int>("helpId");
        QTest::addColumn<bool>("emptyTips");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("storedAfter");  // -1: no HelpID row
        QTest::newRow("tip 13 wraps to 1")
            << true << 13 << false << "每日一贴：界面风格" << 20 << 1;
        QTest::newRow("tip 5") << true << 5 << false << "每日一贴：密码保管箱" << 20 << 6;
        QTest::newRow("tips off: welcome") << false << 5 << false << "开始使用" << 10 << 5;
        QTest::newRow("no tips stored: welcome") << true << 3 << true << "开始使用" << 10 << 3;
    }

    void startBalloon() {
        QFETCH(bool, tips);
        QFETCH(int, helpId);
        QFETCH(bool, emptyTips);
        QFETCH(QString, title);
        QFETCH(int, seconds);
        QFETCH(int, storedAfter);
        // These options must be in place before MakeForm, because the start balloon is sent during
        // construction.
        SetOption(Opt::AutoHelp, tips);
        SetOption(Opt::HelpID, helpId);
        if (emptyTips) SqlExec("Delete From tblHelp");
        auto form = MakeForm();
        // Exactly one: the hotkeys are available and the messenger listener is off (see init), so
        // no second balloon follows.
        QCOMPARE(tray->balloons.size(), 1);
        QCOMPARE(tray->balloons[0].title, title);
        QCOMPARE(tray->balloons[0].kind, 1);
        QCOMPARE(tray->balloons[0].ms, seconds * 1000);
        if (title == "开始使用")
            QCOMPARE(tray->balloons[0].text, QStringLiteral("Hi，张三，欢迎使用朗禾deve！"));
        // OptionText is empty when the option has no row, which is what storedAfter -1 stands for.
        QCOMPARE(OptionText(Opt::HelpID),
                 storedAfter < 0 ? QString() : QString::number(storedAfter));
        // The global HelpID must agree with the stored option.
        QCOMPARE(HelpID, storedAfter);
    }

    // A desktop without global hotkeys is told so once, after the start balloon.
    void hotKeyNoticeFollowsTheStartBalloon() {
        // With tips off the first balloon is the welcome, so the notice's place after it is fixed.
        SetOption(Opt::AutoHelp, false);
        // hotKeys is shared by all tests, so the guard restores availability even if a check below
        // fails.
        hotKeys.isAvailable = false;
        auto available = qScopeGuard([this] { hotKeys.isAvailable = true; });
        auto form = MakeForm();
        QCOMPARE(tray->balloons.size(), 2);
        QCOMPARE(tray->balloons[0].title, QStringLiteral("开始使用"));
        QCOMPARE(tray->balloons[1].title, QStringLiteral("热键管理"));
        QCOMPARE(tray->balloons[1].text,
                 QStringLiteral("此桌面不支持全局热键（例如 Wayland 桌面），热键只显示在菜单中。"));
    }

    // Tip 7 is deleted: the menu shows tip 1 instead, yet HelpID becomes 8. With tblHelp empty,
    // the balloon has only the plain title and a no-data text, and HelpID stays 8.
    void tipFromTheMenu() {
        SetOption(Opt::HelpID, 7);
        SqlExec("Delete From tblHelp Where FID=7");
        auto form = MakeForm();
        form->item("N36")->trigger();
        QCOMPARE(tray->balloons.last().title,
                 QStringLiteral("每日一贴：托盘菜单"));  // tip 1 stands in
        QCOMPARE(HelpID, 8);
        SqlExec("Delete From tblHelp");
        form->item("N36")->trigger();
        QCOMPARE(tray->balloons.last().title, QStringLiteral("每日一贴"));
        QCOMPARE(tray->balloons.last().text, QStringLiteral("未找到每日一贴的数据！"));
        QCOMPARE(HelpID, 8);
    }

    // Rows trace the choice: stored 5 with three files is out of range, so the first file is
    // applied and 0 stored; with no row and two files, the second is applied and 1 stored; stored
    // 2 applies "c". With no files nothing is applied and no row is written.
    void skinChoice_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("stored");       // "" = no row
        QTest::addColumn<QString>("applied");      // "" = built-in look stays
        QTest::addColumn<QString>("storedAfter");  // "" = no row
        QTest::newRow("5 of three → first") << QStringList{"a", "b", "c"} << "5"
                                            << "a"
                                            << "0";
        QTest::newRow("no row, two files → second") << QStringList{"a", "b"} << ""
                                                    << "b"
                                                    << "1";
        QTest::newRow("stored 2") << QStringList{"a", "b", "c"} << "2"
                                  << "c"
                                  << "2";
        QTest::newRow("no files") << QStringList{} << ""
                                  << ""
                                  << "";
    }

    // The skin files and the stored index must exist before MakeForm, because the skin is chosen
    // while the form is built.
    void skinChoice() {
        QFETCH(QStringList, files);
        QFETCH(QString, stored);
        QFETCH(QString, applied);
        QFETCH(QString, storedAfter);
        SetSkins(files);
        if (!stored.isEmpty()) PutOptionText(Opt::Skin, stored);
        auto form = MakeForm();
        QCOMPARE(appliedSkins,
                 applied.isEmpty() ? QStringList() : QStringList{"/*" + applied + "*/"});
        QCOMPARE(OptionText(Opt::Skin), storedAfter);
        QStringList captions;
        // The skin menu lists the files in order; "*" marks the checked item, which must be the
        // applied one.
        for (QAction* a : form->miSkin->actions())
            captions << a->text() + (a->isChecked() ? "*" : "");
        QStringList expected;
        for (const QString& f : files) expected << f + (f == applied ? "*" : "");
        QCOMPARE(captions, expected);
    }

    // With two files the form starts on "b" (index 1). a.pxk is deleted after the menu is built,
    // so choosing "a" can't load it: nothing is applied, "b" stays checked and the stored index
    // stays 1.
    void missingSkinKeepsTheLook() {
        SetSkins({"a", "b"});
        auto form = MakeForm();
        QFile::remove(SharePath + "skin/a.pxk");
        appliedSkins.clear();
        QAction* a = form->miSkin->actions().first();
        a->trigger();
        QVERIFY(appliedSkins.isEmpty());
        QVERIFY(!a->isChecked());
        QVERIFY(form->miSkin->actions().last()->isChecked());
        QCOMPARE(OptionText(Opt::Skin), QStringLiteral("1"));
        // LoadSkin reports false for a name that has no file.
        QVERIFY(!dm->LoadSkin("none"));
    }

    // FeatureWindows keys each window by its class name, or by class and a number when one class
    // serves several items.
    void oneWindowPerSlot() {
        auto form = MakeForm();
        form->item("N19")->trigger();
        QPointer<QWidget> about = FeatureWindows().find("TAboutForm");
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), QStringLiteral("关于..."));
        QVERIFY(qobject_cast<TAboutForm*>(about)->lblVersion->text().startsWith("版本："));
        // The window is minimized so the next trigger must both reuse it and restore it.
        about->showMinimized();
        form->item("N19")->trigger();
        QCOMPARE(FeatureWindows().find("TAboutForm"), about.data());
        QVERIFY(!about->isMinimized());
        QVERIFY(about->isVisible());
        about->close();
        // Retries while the event loop runs until the closed window is deleted; its slot must then
        // be empty.
        QTRY_VERIFY(about.isNull());  // freed when closed, and the slot is empty again
        QVERIFY(!FeatureWindows().find("TAboutForm"));

        // Postal code and area code are two windows of one class, each with its own slot; so
        // are ID card and mobile number.
        form->item("N6")->trigger();
        form->item("N7")->trigger();
        // Postal code takes slot 0 and area code slot 1 of TCodeQueryForm.
        QPointer<QWidget> postal = FeatureWindows().find("TCodeQueryForm/0");
        QPointer<QWidget> area = FeatureWindows().find("TCodeQueryForm/1");
        QVERIFY(postal && area && postal != area);
        QCOMPARE(postal->windowTitle(), QStringLiteral("邮政编码查询"));
        QCOMPARE(area->windowTitle(), QStringLiteral("长途区号查询"));
        // Triggering N6 again reuses slot 0 instead of opening a third window.
        form->item("N6")->trigger();
        QCOMPARE(FeatureWindows().find("TCodeQueryForm/0"), postal.data());
        form->item("N5")->trigger();
        form->item("N8")->trigger();
        QVERIFY(FeatureWindows().find("TssCodeQueryForm/0") !=
                FeatureWindows().find("TssCodeQueryForm/1"));
        // Each slot must hold a window here, since find's result is used without a check.
        for (const char* slot :
             {"TCodeQueryForm/0", "TCodeQueryForm/1", "TssCodeQueryForm/0", "TssCodeQueryForm/1"})
            FeatureWindows().find(slot)->close();
        QTRY_VERIFY(postal.isNull() && area.isNull());
    }

    // Label1 must show the year of the fixed clock.
    void calendarOpensOnToday() {
        auto form = MakeForm();
        form->item("N22")->trigger();
        auto* calendar = qobject_cast<TDateForm*>(FeatureWindows().find("TDateForm"));
        QVERIFY(calendar);
        QVERIFY(calendar->isVisible());
        QVERIFY(calendar->Label1->text().contains("2026"));
        QVERIFY(!calendar->Label2->text().isEmpty());
        calendar->close();
    }

    void menuFollowsTheRegistry() {
        // Only what a subsystem registered is enabled; a command runs with mode 0 and the
        // main form's own follow-up (settings: no chime for the hour in progress).
        Features().clear();
        // Only the main form's own items and two recording commands are registered.
        RegisterMainForm(Features());
        QStringList ran;
        Features().addCommand(Commands::WorkLog, "工作日志",
                              [&ran](int mode) { ran << QString("工作日志/%1").arg(mode); });
        Features().addCommand(Commands::Settings, "设置", [&ran](int) {
            ran << "设置";
            SetOption(Opt::HourWarn, true);
        });
        TrayHost* host = nullptr;
        // A start step in the Services phase receives the form as its TrayHost; the captured
        // pointer is checked after construction.
        Features().addStartStep(StartPhase::Services, [&host](TrayHost& h) { host = &h; });
        // Afterwards the other tests' registry again; the step above points into this test's
        // stack and must not run in the next one.
        auto restore = qScopeGuard([] {
            // The step above captures this test's local `host`, so the full registry is rebuilt
            // before any later test builds a form.
            Features().clear();
            RegisterAllFeatures(Features());
        });
        auto form = MakeForm();

        // The host passed to start steps is the form itself.
        QCOMPARE(host, static_cast<TrayHost*>(form.get()));
        // Timers are looked up by name; an unknown name gives null.
        QCOMPARE(host->timer("kmwttWarn"), form->kmwttWarn);
        QCOMPARE(host->timer("kmwttBs"), form->kmwttBs);
        QVERIFY(!host->timer("other"));
        QCOMPARE(host->trayIcon(), form->kmwTI);
        QVERIFY(form->item("N1")->isEnabled());
        QVERIFY(form->item("N29")->isEnabled());
        // "每日一贴" is a command like the others; about, help and exit are the main form's own.
        for (const char* item : {"N9", "N2", "N22", "N5", "N24", "N33", "N36"})
            QVERIFY2(!form->item(item)->isEnabled(), item);
        // About, help and exit stay enabled with nothing registered for them.
        for (const char* item : {"N19", "N16", "N13"}) QVERIFY(form->item(item)->isEnabled());

        // WorkLog runs with mode 0 and has no follow-up, so the chime stays off.
        form->item("N1")->trigger();
        QVERIFY(!form->kmwttBs->active());
        // The settings command turns HourWarn on; the form's follow-up then marks hour 10 as done
        // and starts the chime timer.
        form->item("N29")->trigger();
        QCOMPARE(ran, (QStringList{"工作日志/0", "设置"}));
        QCOMPARE(form->FLastHour, 10);
        QVERIFY(form->kmwttBs->active());
    }

    void systemCommands() {
        // Each item of "常用系统功能" asks the desktop for the panel or tool of its code; what
        // opens is its own answer.
        MessageRecorder messages;
        // Records each requested code; the override lasts until the end of this test.
        DummySystemPanels panels;
        Service<SystemPanels>::Override use(panels);
        auto form = MakeForm();
        for (QAction* a : form->miSystem->actions()) a->trigger();
        // Triggering every item in menu order asks for the same codes as in menuLayout, one each.
        QCOMPARE(panels.opened, (QList<int>{44, 45, 7, 1, 14, 10, 41, 42}));
        // With the dummy's result left as is, no item shows a message.
        QVERIFY(messages.entries.isEmpty());
    }

    // An item that finds nothing to open on this desktop says so.
    void systemCommandsSayWhenNothingOpens_data() {
        // Two items have messages of their own; the six panel items share one template that names
        // the item's caption.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        QTest::newRow("defragmenter")
            << "磁盘碎片整理"
            << "此桌面没有可用的磁盘碎片整理程序（Linux 的文件系统一般无需整理碎片）。";
        QTest::newRow("disk check") << "磁盘检查"
                                    << "此桌面没有可用的磁盘检查程序。请安装“磁盘”（GNOME）、KDE "
                                       "分区管理器或 GParted 后再试。";
        const QString panel =
            "无法打开“%1”：此桌面没有相应的设置程序（GNOME、KDE 或 XFCE 的设置工具）。";
        for (const char* item : {"添加/删除程序", "打开控制面板", "Internet 属性", "桌面显示属性",
                                 "日期/时间属性", "电源管理属性"})
            QTest::newRow(item) << QString(item) << panel.arg(item);
    }
    // With result false every item fails to open, and the item under test is found by its caption.
    void systemCommandsSayWhenNothingOpens() {
        QFETCH(QString, item);
        QFETCH(QString, message);
        MessageRecorder messages;
        DummySystemPanels panels;
        panels.result = false;
        Service<SystemPanels>::Override use(panels);
        auto form = MakeForm();
        QAction* action = nullptr;
        for (QAction* a : form->miSystem->actions())
            if (a->text() == item) action = a;
        QVERIFY(action);
        action->trigger();
        // The failing item asks once, for its own code only.
        QCOMPARE(panels.opened, QList<int>{action->data().toInt()});
        QCOMPARE(messages.texts(), QStringList{message});
        // Exactly one message, with the caption "提示".
        QCOMPARE(messages.entries[0].caption, "提示");
    }

    // "帮助" opens the help file beside the program; without a program that can show it, the
    // user is told where the file is; without the file, nothing happens.
    void help_data() {
        // Per the rows, the viewer is asked only when the file exists, and a message follows only
        // when the viewer fails.
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("viewer");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("message");
        QTest::newRow("shown") << true << true << true << false;
        QTest::newRow("no viewer") << true << false << true << true;
        QTest::newRow("no file") << false << true << false << false;
    }
    void help() {
        QFETCH(bool, fileThere);
        QFETCH(bool, viewer);
        QFETCH(bool, opened);
        QFETCH(bool, message);
        // The help file is looked up directly under SharePath.
        const QString file = SharePath + "pxaHelp.html";
        if (fileThere) QVERIFY(WriteFile(file, "<html></html>"));
        // Removed even on failure, so later tests start without a help file.
        auto removeFile = qScopeGuard([file] { QFile::remove(file); });
        MessageRecorder messages;
        DummyDocumentViewer viewers;
        viewers.result = viewer;
        Service<DocumentViewer>::Override use(viewers);
        auto form = MakeForm();
        form->item("N16")->trigger();
        QCOMPARE(viewers.opened, opened ? QStringList{file} : QStringList());
        QCOMPARE(messages.texts(),
                 message ? QStringList{"此桌面没有可以打开帮助文件的程序。帮助文件在：\n" + file +
                                       "\n可以用任意网页浏览器打开它。"}
                         : QStringList());
    }

    // The keys shown beside "帮助" and "关于..." work while the menu is open, and close it.
    void helpAndAboutKeysWork() {
        const QString file = SharePath + "pxaHelp.html";
        QVERIFY(WriteFile(file, "<html></html>"));
        auto removeFile = qScopeGuard([file] { QFile::remove(file); });
        DummyDocumentViewer viewers;
        Service<DocumentViewer>::Override use(viewers);
        auto form = MakeForm();
        QCOMPARE(form->item("N16")->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(form->item("N19")->shortcut(), QKeySequence(Qt::Key_F2));

        // QTRY waits until the popup is actually visible before a key is sent to it.
        form->pmMain->popup(QPoint(100, 100));
        QTRY_VERIFY(form->pmMain->isVisible());
        // The key goes to the open menu itself; F1 must open the help file through the viewer and
        // close the menu.
        QTest::keyClick(form->pmMain, Qt::Key_F1);
        QCOMPARE(viewers.opened, QStringList{file});
        QVERIFY(!form->pmMain->isVisible());

        form->pmMain->popup(QPoint(100, 100));
        QTRY_VERIFY(form->pmMain->isVisible());
        QTest::keyClick(form->pmMain, Qt::Key_F2);
        QPointer<QWidget> about = FeatureWindows().find("TAboutForm");
        QVERIFY(about && about->isVisible());
        about->close();
    }

    // A key of a built-in function that another program holds is marked in the menu; once it
    // is free and taken anew (the hotkey window closed), the mark goes.
    void menuMarksKeysThatAreNotLive() {
        // The stored key value; the same number is what hotKeys.press takes for this key.
        const int ctrlAltC = scCtrl | scAlt | 'C';
        SqlExec("Update tblHotKey Set FKeyValue=? Where FFileName='万年历'", {ctrlAltC});
        SqlExec("Update tblHotKey Set FKeyValue=? Where FFileName='工作日志'",
                {int(scCtrl | scAlt | 'L')});
        // Any registration of Ctrl+Alt+C now fails, so N22 keeps its key but shows it in the text
        // with the "未生效" mark. N1's free key shows as a normal shortcut, and its caption is left
        // unchanged.
        hotKeys.takenElsewhere.insert(ctrlAltC);
        auto form = MakeForm();
        QCOMPARE(form->item("N22")->text(), QStringLiteral("万年历\tCtrl+Alt+C（未生效）"));
        QCOMPARE(form->item("N22")->shortcut(), QKeySequence(ShortCutToKey(quint16(ctrlAltC))));
        QCOMPARE(form->item("N1")->text(), QStringLiteral("工作日志"));
        QCOMPARE(form->item("N1")->shortcut().toString(), QStringLiteral("Ctrl+Alt+L"));

        // Freed again: closing the hotkey window registers the keys anew and the mark goes.
        hotKeys.takenElsewhere.clear();
        form->item("N32")->trigger();
        QPointer<QWidget> window = FeatureWindows().find("THotkeyManagerForm");
        QVERIFY(window);
        window->close();
        QCOMPARE(form->item("N22")->text(), QStringLiteral("万年历"));
        // Its press still runs the function of the menu item.
        QVERIFY(hotKeys.press(quint32(ctrlAltC)));
        QTRY_VERIFY(FeatureWindows().find("TDateForm"));
        FeatureWindows().find("TDateForm")->close();
    }

    // Every item of the menu runs a command by its id, and every command of this build is
    // registered: none is switched off by a caption that does not match.
    void everyMenuItemIsARegisteredCommand() {
        // Collects every leaf item except the miSystem and miSkin submenus, whose items aren't
        // commands.
        auto form = MakeForm();
        QList<QAction*> items;
        std::function<void(const QMenu*)> collect = [&](const QMenu* menu) {
            for (QAction* a : menu->actions()) {
                if (a->isSeparator() || a == form->item("miSystem") || a == form->item("miSkin"))
                    continue;
                if (a->menu())
                    collect(a->menu());
                else
                    items << a;
            }
        };
        collect(form->pmMain);
        // One leaf item per command id; for each id the item must exist, be enabled and show the
        // registry's caption.
        QCOMPARE(items.size(), qsizetype(std::size(Commands::All)));
        for (const CommandId id : Commands::All) {
            const QString name = id.toString();
            QVERIFY2(Features().hasCommand(id), qPrintable(name));
            QAction* item = form->item(id);
            QVERIFY2(item && items.contains(item), qPrintable(name));
            QVERIFY2(item->isEnabled(), qPrintable(name));
            QCOMPARE(MenuCaption(item), Features().caption(id));
        }
    }

    // The key of a built-in function runs its command as the menu item does, with the
    // follow-up (after the settings, no chime for the hour in progress).
    void hotKeyRunsTheCommandWithItsFollowUp() {
        // The registry holds only the main form, the hotkey subsystem and a recording settings
        // command.
        Features().clear();
        RegisterMainForm(Features());
        RegisterHotKeys(Features());
        QStringList ran;
        Features().addCommand(Commands::Settings, "设置", [&ran](int) {
            ran << "设置";
            SetOption(Opt::HourWarn, true);
        });
        auto restore = qScopeGuard([] {
            Features().clear();
            RegisterAllFeatures(Features());
        });
        const int ctrlAltS = scCtrl | scAlt | 'S';
        // The key for 设置 must be stored before MakeForm, since the keys are registered while the
        // form is built.
        SqlExec("Update tblHotKey Set FKeyValue=? Where FFileName='设置'", {ctrlAltS});
        auto form = MakeForm();
        QVERIFY(!form->kmwttBs->active());
        // The press runs the command through the event loop, so the result is awaited with QTRY.
        // The follow-up is the same as from the menu: hour 10 marked and the chime started.
        QVERIFY(hotKeys.press(quint32(ctrlAltS)));
        QTRY_COMPARE(ran, QStringList{"设置"});
        QCOMPARE(form->FLastHour, 10);
        QVERIFY(form->kmwttBs->active());
    }

    // The window must be active so that Escape reaches its focus widget; QTRY then waits until the
    // window is deleted.
    void escapeClosesTheAboutWindow() {
        auto form = MakeForm();
        form->item("N19")->trigger();
        QPointer<QWidget> about = FeatureWindows().find("TAboutForm");
        QVERIFY(about);
        about->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(about));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(about.isNull());
    }
};

// Creates the application object and runs every private slot of TestMainForm.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
