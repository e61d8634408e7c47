// The browser restore window over a fake home: what it shows when it opens, the three buttons
// with their messages (an emptied start page, deleting two addresses, a locked history, the
// settings page's 是 and 否), and its menu command and command-line tool.

#include "FakeFirefox.h"

#include "browserrestore/IERestoreFrm.h"
#include "gui/FeatureRegistry.h"
#include "gui/ProgramStyle.h"
#include "gui/SingleWindow.h"
#include "platform/dummy/DummyApplicationMenu.h"
#include "platform/dummy/DummyDesktopEntries.h"
#include "support/Skins.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

void RegisterBrowserRestore(FeatureRegistry& registry);

namespace {

// Copies the item texts in row order, so a comparison also checks their order; an empty list gives
// an empty QStringList.
QStringList Lines(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

}  // namespace

// Each test function gets a new FakeFirefox from init() and at most one window made by open();
// cleanup() disposes of both before the next test.
class TestIERestoreForm : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeFirefox> ff;
    // A QPointer goes null when the window is destroyed some other way, so cleanup's delete is
    // then a no-op. It also stays null in tests that never call open().
    QPointer<TIERestoreForm> form;

    // Needs init() to have run, because the window reads the profiles under ff's folder. The raw
    // pointer is returned for convenience, while the field keeps track of the window for
    // cleanup().
    TIERestoreForm* open() {
        form = new TIERestoreForm(nullptr, BrowserRestore({ff->folder()}));
        form->show();
        return form;
    }

private slots:
    void init() { ff = std::make_unique<FakeFirefox>(); }
    // The window is deleted first, then the fake home it was opened on.
    void cleanup() {
        delete form;
        ff.reset();
    }

    // Checks the state right after opening: first tab, first radio choices, default start page and
    // the four typed addresses.
    void opening() {
        TIERestoreForm* f = open();
        QCOMPARE(f->windowTitle(), QStringLiteral("IE恢复助手"));
        QCOMPARE(f->PageControl1->currentIndex(), 0);
        QCOMPARE(f->PageControl1->count(), 3);
        QCOMPARE(f->PageControl1->tabText(1), QStringLiteral("历史网址管理"));
        QCOMPARE(f->RadioGroup1->itemIndex(), 0);
        QCOMPARE(f->RadioGroup2->itemIndex(), 0);
        QCOMPARE(f->Edit1->text(), DefaultStartPage());
        QCOMPARE(Lines(f->ListBox2),
                 (QStringList{"https://mail.example/", "https://news.example/sport",
                              "https://news.example/", "https://bank.example/login"}));
        QVERIFY(f->lblState->isHidden());
        // The steps with nothing to act on here are shown disabled, saying why.
        for (const char* name : {"Label2", "Label4", "Label5"}) {
            const auto* step = f->findChild<QLabel*>(QLatin1String(name));
            QVERIFY(step);
            QVERIFY2(!step->isEnabled(), name);
            QVERIFY2(step->toolTip().contains(QStringLiteral("无需恢复")), name);
        }
        QVERIFY(f->findChild<QLabel*>(QStringLiteral("Label3"))->isEnabled());
    }

    // The skins colour every text alike: the unavailable steps must still read as such, in
    // each skin and after a change of skin.
    void unavailableStepsLookDimmed_data() { AddSkinRows(); }
    // The styleSheet column comes from AddSkinRows(). The window is opened before the skin is
    // applied, so the dimmed look must survive a skin change.
    void unavailableStepsLookDimmed() {
        QFETCH(QString, styleSheet);
        TIERestoreForm* f = open();
        AppliedSkin skin(styleSheet);
        const auto ink = [f](const char* name) {
            return f->findChild<QLabel*>(QLatin1String(name))
                ->palette()
                .color(QPalette::WindowText);
        };
        // Label1 is enabled, so its WindowText colour is the skin's normal text colour; each
        // disabled step must differ from it.
        const QColor text = ink("Label1");
        const QColor behind = f->palette().color(QPalette::Window);
        for (const char* name : {"Label2", "Label4", "Label5"}) {
            QVERIFY2(ink(name) != text, name);
            // Still there to read.
            QVERIFY2(ContrastRatio(ink(name), behind) >= 1.8, name);
        }
    }

    // Clearing Edit1 and pressing 应用 writes about:blank into both profiles' prefs.js. No homepage
    // entry is left in the main profile's user.js.
    void emptiedStartPage() {
        TIERestoreForm* f = open();
        MessageRecorder messages;
        f->Edit1->clear();
        f->btnUse->click();
        // The success text ends with a newline, so it must be compared exactly.
        QCOMPARE(messages.texts(), QStringList{"恢复IE首页成功\n"});
        QVERIFY(ff->read("Profiles/abc.old/prefs.js").contains("\"about:blank\""));
        QVERIFY(ff->read("Profiles/xyz.main/prefs.js").contains("\"about:blank\""));
        QVERIFY(!ff->read("Profiles/xyz.main/user.js").contains("homepage"));
    }

    // Without a profile the window says so, on the history page and for 应用, instead of an
    // empty list and an empty box.
    void noProfile() {
        // Removing profiles.ini before open() leaves the window with no profile to read.
        QVERIFY(QFile::remove(ff->folder() + QStringLiteral("/profiles.ini")));
        TIERestoreForm* f = open();
        QCOMPARE(f->ListBox2->count(), 0);
        QVERIFY(!f->lblState->isHidden());
        QCOMPARE(f->lblState->text(), QStringLiteral("没有找到火狐浏览器的配置文件。"));
        MessageRecorder messages;
        f->btnUse->click();
        QCOMPARE(messages.texts(), QStringList{"没有找到火狐浏览器的配置文件。"});
        // The missing profile is reported as a warning, not an error.
        QCOMPARE(messages.entries[0].kind, MessageSink::Kind::Warning);
    }

    // A browser that runs keeps its start page; the other profile is restored.
    void startPageWhileBrowserRuns() {
        // The lock lasts as long as held does, which is the whole test, and must be taken before
        // the window opens.
        const auto held = FakeFirefox::holdParentLock(ff->mainProfile());
        QVERIFY(held);
        TIERestoreForm* f = open();
        MessageRecorder messages;
        f->btnUse->click();
        // The profile that is not locked is restored first, giving the success text, and then the
        // warning for the locked one follows.
        QCOMPARE(messages.texts(),
                 (QStringList{"恢复IE首页成功\n", "请先关闭浏览器，再恢复起始页。"}));
        // The locked main profile keeps the fake's hijacked start page.
        QVERIFY(ff->read("Profiles/xyz.main/prefs.js").contains("hijack"));
    }

    // Selecting rows 0 and 2 deletes mail.example/ and news.example/. The other two stay, in their
    // order.
    void deleteTwo() {
        TIERestoreForm* f = open();
        MessageRecorder messages;
        f->ListBox2->item(0)->setSelected(true);
        f->ListBox2->item(2)->setSelected(true);
        f->btnDel->click();
        // A successful delete shows no message.
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(Lines(f->ListBox2),
                 (QStringList{"https://news.example/sport", "https://bank.example/login"}));
        // The typed rows in moz_places go from 4 to 2, so the delete reaches the database and not
        // only the list.
        QCOMPARE(ff->count("SELECT count(*) FROM moz_places WHERE typed = 1"), 2);
        // Nothing selected: nothing happens.
        f->ListBox2->clearSelection();
        f->btnDel->click();
        QCOMPARE(f->ListBox2->count(), 2);
    }

    // An exclusive transaction on a second connection stands in for the running browser, so the
    // delete cannot write.
    void deleteWhileBrowserRuns() {
        TIERestoreForm* f = open();
        MessageRecorder messages;
        {
            QSqlDatabase browser = ff->connect(QStringLiteral("browser"));
            QSqlQuery q(browser);
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            f->ListBox2->item(1)->setSelected(true);
            f->btnDel->click();
            q.exec(QStringLiteral("ROLLBACK"));
        }
        FakeFirefox::close(QStringLiteral("browser"));
        QCOMPARE(messages.texts(), QStringList{"请先关闭浏览器，再删除历史网址。"});
        // Both the list and the database keep all 4 addresses after the refused delete.
        QCOMPARE(f->ListBox2->count(), 4);
        QCOMPARE(ff->count("SELECT count(*) FROM moz_places WHERE typed = 1"), 4);
    }

    // Opening while the history is locked gives an empty list, with lblState showing the same
    // message as a refused delete.
    void openedWhileBrowserRuns() {
        {
            QSqlDatabase browser = ff->connect(QStringLiteral("browser"));
            QSqlQuery q(browser);
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            TIERestoreForm* f = open();
            QCOMPARE(f->ListBox2->count(), 0);
            QVERIFY(!f->lblState->isHidden());
            QCOMPARE(f->lblState->text(), QStringLiteral("请先关闭浏览器，再删除历史网址。"));
            q.exec(QStringLiteral("ROLLBACK"));
        }
        FakeFirefox::close(QStringLiteral("browser"));
    }

    // In each radio group, index 0 is 是 and index 1 is 否. The three rows cover both yes, both no
    // and a mix.
    void settingsPage_data() {
        QTest::addColumn<int>("menuChoice");
        QTest::addColumn<int>("shortcutChoice");
        QTest::newRow("是, 是") << 0 << 0;
        QTest::newRow("否, 否") << 1 << 1;
        QTest::newRow("是, 否") << 0 << 1;
    }
    void settingsPage() {
        QFETCH(int, menuChoice);
        QFETCH(int, shortcutChoice);
        DummyApplicationMenu menu;
        DummyDesktopEntries desktop;
        Service<ApplicationMenu>::Override useMenu(menu);
        Service<DesktopEntries>::Override useDesktop(desktop);
        // Both there before: 否 takes them away.
        menu.entries.insert(BrowserRestore::menuEntryId(), {});
        desktop.shortcuts.insert(QStringLiteral("IE恢复助手"), {});
        TIERestoreForm* f = open();
        MessageRecorder messages;
        f->RadioGroup1->button(menuChoice)->click();
        f->RadioGroup2->button(shortcutChoice)->click();
        f->btnOk->click();
        QCOMPARE(messages.texts(), QStringList{"操作成功！"});
        // The menu entry exists only when 是 was picked, and the same holds for the desktop
        // shortcut.
        QCOMPARE(menu.hasEntry(BrowserRestore::menuEntryId()), menuChoice == 0);
        QCOMPARE(desktop.shortcuts.contains(QStringLiteral("IE恢复助手")), shortcutChoice == 0);
        // A created shortcut must end its arguments with /IERestore.
        if (shortcutChoice == 0)
            QCOMPARE(desktop.shortcuts.value(QStringLiteral("IE恢复助手")).entry.arguments.last(),
                     QStringLiteral("/IERestore"));
    }

    // A menu entry that cannot be written is an error, never "操作成功！".
    void settingsFailure() {
        DummyApplicationMenu menu;
        DummyDesktopEntries desktop;
        Service<ApplicationMenu>::Override useMenu(menu);
        Service<DesktopEntries>::Override useDesktop(desktop);
        // Every menu write fails, so pressing OK with the default choices cannot succeed.
        menu.failWrites = true;
        TIERestoreForm* f = open();
        MessageRecorder messages;
        f->btnOk->click();
        // Exactly one message is shown, and it is an error.
        QCOMPARE(messages.entries.size(), 1);
        QCOMPARE(messages.entries[0].kind, MessageSink::Kind::Error);
        QVERIFY(!messages.texts().contains(QStringLiteral("操作成功！")));
    }

    void doubleClickNamesTheTool() {
        TIERestoreForm* f = open();
        MessageRecorder messages;
        // A double click at (2,2) in the window's coordinates, with the matching global position,
        // is sent straight to the form.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), f->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f, &dbl);
        QCOMPARE(messages.entries.size(), 1);
        QVERIFY(messages.texts()[0].startsWith(QStringLiteral("deve - IE恢复助手")));
    }

    // The menu opens it without waiting, once; the command line's tool waits until it closes.
    void registration() {
        // The registry is emptied first, so only RegisterBrowserRestore's entries are present.
        Features().clear();
        RegisterBrowserRestore(Features());
        QVERIFY(Features().run(Commands::BrowserRestore, 0));
        QWidget* shown = FeatureWindows().find(QStringLiteral("TIERestoreForm"));
        QVERIFY(qobject_cast<TIERestoreForm*>(shown));
        QVERIFY(!shown->isModal());
        // Running the command a second time returns true but finds the same window, so the menu
        // never opens a second one.
        QVERIFY(Features().run(Commands::BrowserRestore, 0));
        QCOMPARE(FeatureWindows().find(QStringLiteral("TIERestoreForm")), shown);
        QPointer<QWidget> guard(shown);
        shown->close();
        // The close must end in the window being destroyed, which QTRY_VERIFY waits for.
        QTRY_VERIFY(guard.isNull());

        const auto* tool = Features().tool(QStringLiteral("/ierestore"));
        QVERIFY(tool);
        bool sawModal = false;
        // The tool blocks until its window closes. This timer fires inside that wait, checks that
        // the active modal widget is the form in mode 2, and clicks btnQuit to end it.
        QTimer::singleShot(50, [&sawModal] {
            auto* w = qobject_cast<TIERestoreForm*>(QApplication::activeModalWidget());
            sawModal = w && w->mode() == 2;
            if (w) w->btnQuit->click();
        });
        (*tool)(QString());
        QVERIFY(sawModal);
    }
};

// Creates the QApplication and runs every private slot, with init() and cleanup() around each one.
QTEST_MAIN(TestIERestoreForm)
#include "tst_ierestoreform.moc"
