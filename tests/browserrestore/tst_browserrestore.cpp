// The browser restore's model against a fake home: profiles.ini and installs.ini in the
// classic and the XDG folder, the start page in prefs.js and out of user.js (other lines
// kept, the files replaced whole), what tells a running browser, the typed addresses of
// places.sqlite and their deletion (a bookmarked one keeps its place; a database held by a
// second connection or a profile the browser has open is reported and left as it was), and the
// menu entry and desktop shortcut.

#include "FakeFirefox.h"

#include "browserrestore/BrowserRestore.h"
#include "platform/ApplicationMenu.h"
#include "platform/dummy/DummyApplicationMenu.h"
#include "platform/dummy/DummyDesktopEntries.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// A process number no process has: above the largest the kernel hands out (2^22).
constexpr qint64 NoProcess = qint64(1) << 30;

QStringList Urls(const QList<TypedUrl>& urls) {
    QStringList out;
    for (const TypedUrl& u : urls) out << u.url;
    return out;
}

}  // namespace

class TestBrowserRestore : public QObject {
    Q_OBJECT

private slots:
    void profiles() {
        FakeFirefox ff;
        const BrowserRestore r({ff.folder()});
        const QList<FirefoxProfile> all = r.profiles();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].folder, ff.oldProfile());
        QCOMPARE(all[1].folder, ff.mainProfile());
        // The installation's choice wins over the old Default=1.
        QCOMPARE(r.defaultProfile().folder, ff.mainProfile());
        QCOMPARE(BrowserRestore({ff.folder() + QStringLiteral("/nowhere")}).profiles().size(), 0);
    }

    // The browser's own folders in the home: a Firefox that keeps its profiles in the XDG
    // configuration folder, naming its default in installs.ini only.
    void xdgFolder() {
        FakeFirefox ff(FakeFirefox::Home::Xdg);
        ff.write(QStringLiteral("profiles.ini"),
                 "[Profile1]\nName=old\nIsRelative=1\nPath=Profiles/abc.old\nDefault=1\n\n"
                 "[Profile0]\nName=main\nIsRelative=1\nPath=Profiles/xyz.main\n\n"
                 "[General]\nStartWithLastProfile=1\nVersion=2\n");
        ff.write(QStringLiteral("installs.ini"),
                 "[4F96D1932A9F858E]\nDefault=Profiles/xyz.main\nLocked=1\n");
        const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(ff.home()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(ff.home() + "/.config"));
        const BrowserRestore r;
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", config);
        QCOMPARE(r.profiles().size(), 2);
        QCOMPARE(r.defaultProfile().folder, ff.mainProfile());
        QCOMPARE(r.typedUrls().value().size(), 4);
    }

    void defaultWithoutInstallSection() {
        FakeFirefox ff;
        ff.write(QStringLiteral("profiles.ini"),
                 "[Profile0]\nName=a\nPath=Profiles/xyz.main\n[Profile1]\nName=b\n"
                 "Path=Profiles/abc.old\nDefault=1\n");
        QCOMPARE(BrowserRestore({ff.folder()}).defaultProfile().folder, ff.oldProfile());
    }

    void withStartPage_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("after");
        const QByteArray line = "user_pref(\"browser.startup.homepage\", \"about:home\");";
        QTest::newRow("empty file") << QByteArray() << "about:home" << line + '\n';
        QTest::newRow("other lines kept, line added")
            << QByteArray("// a\nuser_pref(\"a.b\", 1);\n") << "about:home"
            << "// a\nuser_pref(\"a.b\", 1);\n" + line + '\n';
        QTest::newRow("replaced in its place")
            << QByteArray(
                   "// a\n  user_pref('browser.startup.homepage' , \"x\");\nuser_pref(\"a.b\", "
                   "1);\n")
            << "about:home"
            << "// a\n" + line + "\nuser_pref(\"a.b\", 1);\n";
        QTest::newRow("later duplicates dropped")
            << QByteArray(
                   "user_pref(\"browser.startup.homepage\", \"x\");\n// b\n"
                   "user_pref(\"browser.startup.homepage\", \"y\");\n")
            << "about:home" << line + "\n// b\n";
        QTest::newRow("similar preference kept")
            << QByteArray("user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n")
            << "about:home"
            << "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n" + line +
                   '\n';
        QTest::newRow("CRLF lines")
            << QByteArray("// a\r\nuser_pref(\"browser.startup.homepage\", \"x\");\r\n")
            << "about:home"
            << "// a\r\n" + line + "\r\n";
        QTest::newRow("no final line end") << QByteArray("// a") << "about:home"
                                           << "// a\n" + line + '\n';
        QTest::newRow("quotes, backslash and line breaks escaped")
            << QByteArray() << "http://x/\");\nuser_pref(\"evil\", 1);\\"
            << QByteArray(
                   "user_pref(\"browser.startup.homepage\", "
                   "\"http://x/\\\");\\u000auser_pref(\\\"evil\\\", 1);\\\\\");\n");
        QTest::newRow("Chinese address")
            << QByteArray() << "http://例子.中国/"
            << QStringLiteral("user_pref(\"browser.startup.homepage\", \"http://例子.中国/\");\n")
                   .toUtf8();
    }
    void withStartPage() {
        QFETCH(QByteArray, before);
        QFETCH(QString, url);
        QFETCH(QByteArray, after);
        QCOMPARE(BrowserRestore::withStartPage(before, url), after);
    }

    void withoutStartPage() {
        QCOMPARE(BrowserRestore::withoutStartPage(
                     "// a\nuser_pref(\"browser.startup.homepage\", \"x\");\n"
                     "user_pref(\"a.b\", 1);\n"
                     "user_pref('browser.startup.homepage', \"y\");\n"),
                 QByteArray("// a\nuser_pref(\"a.b\", 1);\n"));
        QCOMPARE(
            BrowserRestore::withoutStartPage("user_pref(\"browser.startup.homepage\", \"x\");\n"),
            QByteArray());
    }

    // The page goes into prefs.js, where the user can change it again in the browser; the line
    // of user.js that set it anew at every start goes.
    void applyStartPage() {
        FakeFirefox ff;
        const BrowserRestore r({ff.folder()});
        const BrowserRestore::ApplyReport report = r.applyStartPage(QStringLiteral("  "));
        QCOMPARE(report.profiles, 2);
        QCOMPARE(report.written, 2);
        QCOMPARE(report.busy, 0);
        QVERIFY(report.failures.isEmpty());
        QCOMPARE(ff.read(QStringLiteral("Profiles/xyz.main/prefs.js")),
                 QByteArray("// Mozilla User Preferences\n\n"
                            "user_pref(\"browser.startup.homepage\", \"about:blank\");\n"
                            "user_pref(\"intl.locale.requested\", \"zh-CN\");\n"));
        QCOMPARE(ff.read(QStringLiteral("Profiles/xyz.main/user.js")),
                 QByteArray("// mine\nuser_pref(\"general.smoothScroll\", false);\n"));
        QCOMPARE(ff.read(QStringLiteral("Profiles/abc.old/prefs.js")),
                 QByteArray("user_pref(\"browser.startup.homepage\", \"about:blank\");\n"));
        QVERIFY(!QFileInfo::exists(ff.oldProfile() + QStringLiteral("/user.js")));
        // Once more: the same files, not a second line.
        QCOMPARE(r.applyStartPage(QStringLiteral(" about:blank ")).written, 2);
        QCOMPARE(ff.read(QStringLiteral("Profiles/abc.old/prefs.js")),
                 QByteArray("user_pref(\"browser.startup.homepage\", \"about:blank\");\n"));

        // A user.js that only forced the page is taken away.
        ff.write(QStringLiteral("Profiles/abc.old/user.js"),
                 "user_pref(\"browser.startup.homepage\", \"http://hijack.example/\");\n");
        QCOMPARE(r.applyStartPage(QStringLiteral("about:home")).written, 2);
        QVERIFY(!QFileInfo::exists(ff.oldProfile() + QStringLiteral("/user.js")));
    }

    // What a running browser leaves in its profile, and what a crashed one leaves behind.
    void inUse_data() {
        QTest::addColumn<QString>("sign");
        QTest::addColumn<bool>("running");
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("lock link of a live process") << "live link" << true;
        QTest::newRow("lock link of an ended process") << "dead link" << false;
        QTest::newRow(".parentlock locked") << "held" << true;
        QTest::newRow(".parentlock left unlocked") << "unheld" << false;
    }
    void inUse() {
        QFETCH(QString, sign);
        QFETCH(bool, running);
        FakeFirefox ff;
        std::unique_ptr<QFile> held;
        if (sign == u"live link") ff.lockLink(ff.mainProfile(), QCoreApplication::applicationPid());
        if (sign == u"dead link") ff.lockLink(ff.mainProfile(), NoProcess);
        if (sign == u"held") QVERIFY(held = FakeFirefox::holdParentLock(ff.mainProfile()));
        if (sign == u"unheld") ff.write(QStringLiteral("Profiles/xyz.main/.parentlock"), "");
        QCOMPARE(BrowserRestore::inUse(ff.mainProfile()), running);
        QVERIFY(!BrowserRestore::inUse(ff.oldProfile()));
    }

    // A profile the browser has open is left alone, even when its database is not locked at
    // that moment: the browser would write its preferences back over ours when it ends.
    void runningBrowser() {
        FakeFirefox ff;
        const BrowserRestore r({ff.folder()});
        const QList<TypedUrl> urls = r.typedUrls().value();
        const QByteArray prefs = ff.read(QStringLiteral("Profiles/xyz.main/prefs.js"));
        const auto held = FakeFirefox::holdParentLock(ff.mainProfile());
        QVERIFY(held);

        const BrowserRestore::ApplyReport report = r.applyStartPage(QStringLiteral("about:home"));
        QCOMPARE(report.profiles, 2);
        QCOMPARE(report.written, 1);
        QCOMPARE(report.busy, 1);
        QCOMPARE(ff.read(QStringLiteral("Profiles/xyz.main/prefs.js")), prefs);
        QVERIFY(ff.read(QStringLiteral("Profiles/xyz.main/user.js")).contains("hijack"));

        const Status deleted = r.deleteTypedUrls(urls);
        QCOMPARE(deleted.message(), QStringLiteral("请先关闭浏览器，再删除历史网址。"));
        QCOMPARE(ff.count("SELECT count(*) FROM moz_places WHERE typed = 1"), 4);
    }

    void applyStartPageTrouble() {
        FakeFirefox ff;
        // One profile's prefs.js cannot be written, the other's folder is gone.
        QVERIFY(QDir(ff.mainProfile()).removeRecursively());
        QDir().mkpath(ff.oldProfile() + QStringLiteral("/prefs.js"));
        const BrowserRestore::ApplyReport report =
            BrowserRestore({ff.folder()}).applyStartPage(QStringLiteral("about:home"));
        QCOMPARE(report.written, 0);
        QCOMPARE(report.failures.size(), 1);
        QVERIFY2(report.failures[0].contains(ff.oldProfile()), qPrintable(report.failures[0]));
        QVERIFY(!QFileInfo::exists(ff.mainProfile()));

        // No Firefox at all: nothing found, written or failed.
        const auto none = BrowserRestore({ff.folder() + QStringLiteral("/x")}).applyStartPage({});
        QCOMPARE(none.profiles, 0);
        QCOMPARE(none.written, 0);
        QVERIFY(none.failures.isEmpty());
    }

    void typedUrls() {
        FakeFirefox ff;
        const auto urls = BrowserRestore({ff.folder()}).typedUrls();
        QVERIFY2(urls.ok(), qPrintable(urls.message()));
        QCOMPARE(Urls(*urls), (QStringList{"https://mail.example/", "https://news.example/sport",
                                           "https://news.example/", "https://bank.example/login"}));
    }

    void typedUrlsWithoutHistory() {
        FakeFirefox ff;
        QVERIFY(QFile::remove(ff.places()));
        const auto urls = BrowserRestore({ff.folder()}).typedUrls();
        QVERIFY(urls.ok());
        QVERIFY(urls->isEmpty());
        QVERIFY(!QFileInfo::exists(ff.places()));  // never made by looking
    }

    void deleteTypedUrls() {
        FakeFirefox ff;
        const BrowserRestore r({ff.folder()});
        const QList<TypedUrl> urls = r.typedUrls().value();
        // mail (bookmarked) and news (its origin shared with news/sport).
        const Status deleted = r.deleteTypedUrls({urls[0], urls[2]});
        QVERIFY2(deleted.ok(), qPrintable(deleted.message()));
        QCOMPARE(Urls(r.typedUrls().value()),
                 (QStringList{"https://news.example/sport", "https://bank.example/login"}));
        // The unbookmarked place goes with its visits, input history and annotations.
        QCOMPARE(ff.count("SELECT count(*) FROM moz_places WHERE id = 1"), 0);
        QCOMPARE(ff.count("SELECT count(*) FROM moz_historyvisits WHERE place_id IN (1, 2)"), 0);
        QCOMPARE(ff.count("SELECT count(*) FROM moz_inputhistory WHERE place_id IN (1, 2)"), 0);
        QCOMPARE(ff.count("SELECT count(*) FROM moz_annos WHERE place_id = 1"), 0);
        // The bookmark keeps its place, without history.
        QCOMPARE(ff.count("SELECT count(*) FROM moz_places WHERE id = 2 AND typed = 0 AND "
                          "visit_count = 0 AND last_visit_date IS NULL"),
                 1);
        QCOMPARE(ff.count("SELECT count(*) FROM moz_bookmarks WHERE fk = 2"), 1);
        QCOMPARE(ff.count("SELECT count(*) FROM moz_origins WHERE id IN (1, 2)"), 2);
        // The rest is untouched.
        QCOMPARE(ff.count("SELECT count(*) FROM moz_historyvisits"), 3);
        QCOMPARE(ff.count("SELECT count(*) FROM moz_inputhistory"), 1);
        QCOMPARE(ff.count("SELECT count(*) FROM moz_annos"), 1);

        // The last place of an origin takes the origin along.
        QVERIFY(r.deleteTypedUrls({urls[1]}).ok());
        QCOMPARE(ff.count("SELECT count(*) FROM moz_origins WHERE id = 1"), 0);
        QCOMPARE(ff.count("SELECT count(*) FROM moz_origins"), 2);
    }

    // A line listed before the row changed under it is left alone.
    void deleteChangedRow() {
        FakeFirefox ff;
        const BrowserRestore r({ff.folder()});
        QVERIFY(r.deleteTypedUrls({{1, QStringLiteral("https://other.example/")}}).ok());
        QCOMPARE(ff.count("SELECT count(*) FROM moz_places WHERE id = 1"), 1);
        QCOMPARE(ff.count("SELECT count(*) FROM moz_historyvisits WHERE place_id = 1"), 3);
    }

    // The browser holds its database while it runs: the kinds of hold a second connection can
    // have. Nothing changes, and the user is told to close the browser.
    void lockedDatabase_data() {
        QTest::addColumn<QStringList>("hold");
        QTest::newRow("exclusive transaction") << QStringList{"BEGIN EXCLUSIVE"};
        QTest::newRow("write transaction")
            << QStringList{"BEGIN IMMEDIATE", "UPDATE moz_places SET title = 'x' WHERE id = 3"};
        QTest::newRow("exclusive locking mode, as the browser")
            << QStringList{"PRAGMA journal_mode = WAL", "PRAGMA locking_mode = EXCLUSIVE",
                           "UPDATE moz_places SET title = 'x' WHERE id = 3"};
    }
    void lockedDatabase() {
        QFETCH(QStringList, hold);
        FakeFirefox ff;
        const BrowserRestore r({ff.folder()});
        const QList<TypedUrl> urls = r.typedUrls().value();
        {
            QSqlDatabase browser = ff.connect(QStringLiteral("browser"));
            QSqlQuery q(browser);
            for (const QString& s : hold) QVERIFY2(q.exec(s), qPrintable(q.lastError().text()));
            const Status deleted = r.deleteTypedUrls(urls);
            QVERIFY(!deleted.ok());
            QCOMPARE(deleted.message(), QStringLiteral("请先关闭浏览器，再删除历史网址。"));
            if (hold.first() != u"BEGIN IMMEDIATE") {
                const auto listed = r.typedUrls();
                QVERIFY(!listed.ok());
                QCOMPARE(listed.message(), QStringLiteral("请先关闭浏览器，再删除历史网址。"));
            }
            q.exec(QStringLiteral("ROLLBACK"));
        }
        FakeFirefox::close(QStringLiteral("browser"));
        QCOMPARE(ff.count("SELECT count(*) FROM moz_places WHERE typed = 1"), 4);
        QCOMPARE(ff.count("SELECT count(*) FROM moz_historyvisits"), 8);
        QCOMPARE(ff.count("SELECT count(*) FROM moz_inputhistory"), 3);
    }

    void menuEntryAndShortcut() {
        DummyApplicationMenu menu;
        DummyDesktopEntries desktop;
        Service<ApplicationMenu>::Override useMenu(menu);
        Service<DesktopEntries>::Override useDesktop(desktop);
        const BrowserRestore r{QStringList()};
        const QString program = QStringLiteral("/opt/pxa/pxa");

        // 否 when there never was an entry: nothing to do, no failure.
        QVERIFY(r.setMenuEntry(false, program).ok());
        QVERIFY(menu.entries.isEmpty());

        QVERIFY(r.setMenuEntry(true, program).ok());
        QCOMPARE(menu.entries.value(BrowserRestore::menuEntryId()).name,
                 QStringLiteral("IE恢复助手"));
        QCOMPARE(menu.entries.value(BrowserRestore::menuEntryId()).program, program);
        QCOMPARE(menu.entries.value(BrowserRestore::menuEntryId()).arguments,
                 QStringList{"/IERestore"});
        QVERIFY(r.setMenuEntry(false, program).ok());
        QVERIFY(menu.entries.isEmpty());

        QVERIFY(r.setDesktopShortcut(true, program).ok());
        QVERIFY(r.setDesktopShortcut(false, program).ok());

        menu.failWrites = true;
        const Status failed = r.setMenuEntry(true, program);
        QVERIFY(!failed.ok());
        QVERIFY(!failed.message().isEmpty());
    }

    // The desktop's own menu and desktop folders in the test's home: entries that show the
    // tool's icon and purpose and pass the desktop's own check.
    void xdgMenuEntryAndShortcut() {
        const QString menuFile =
            QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
            QStringLiteral("/pxa-ierestore.desktop");
        const QString shortcut = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) +
                                 QStringLiteral("/IE恢复助手.desktop");
        const BrowserRestore r{QStringList()};
        QVERIFY(r.setMenuEntry(true, QStringLiteral("/opt/my pxa/pxa")).ok());
        QVERIFY(r.setDesktopShortcut(true, QStringLiteral("/opt/my pxa/pxa")).ok());
        for (const QString& file : {menuFile, shortcut}) {
            QFile f(file);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
            const QString text = QString::fromUtf8(f.readAll());
            for (const QString& line :
                 {QStringLiteral("Name=IE恢复助手\n"), QStringLiteral("Icon=pxa\n"),
                  QStringLiteral("Categories=Utility;\n"),
                  QStringLiteral("Comment=恢复浏览器的起始页，管理地址栏的历史网址\n")})
                QVERIFY2(text.contains(line), qPrintable(text));
            QVERIFY2(
                QRegularExpression(QStringLiteral("\nExec=\"/opt/my pxa/pxa\" .*\"/IERestore\"\n"))
                    .match(text)
                    .hasMatch(),
                qPrintable(text));
            const QString validate =
                QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
            if (validate.isEmpty()) continue;
            QProcess check;
            check.start(validate, {file});
            QVERIFY(check.waitForFinished());
            QVERIFY2(check.exitCode() == 0, check.readAll().constData());
        }
        QVERIFY(r.setMenuEntry(false, QString()).ok());
        QVERIFY(r.setDesktopShortcut(false, QString()).ok());
        QVERIFY(!QFileInfo::exists(menuFile));
        QVERIFY(!QFileInfo::exists(shortcut));
        QVERIFY(!ApplicationMenu::system().addEntry(
            QStringLiteral("../escape"), BrowserRestore::launchEntry(QStringLiteral("/bin/true"))));
    }
};

QTEST_GUILESS_MAIN(TestBrowserRestore)
#include "tst_browserrestore.moc"
