// The Linux back ends that keep the program's files in the user's folders: the settings
// store, the autostart entry, desktop shortcuts, and file times.

#include "platform/Autostart.h"
#include "platform/DesktopEntries.h"
#include "platform/FileTimes.h"
#include "platform/SettingsStore.h"
#include "platform/linux/DesktopEntry.h"
#include "support/Deadline.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <unistd.h>

namespace {

// Every line of the entry is its group header or one of the keys we write, each key once: a
// value that slipped a line break through would add a line.
bool hasOneLineEach(const QString& desktopFile) {
    QStringList keys;
    for (const QString& line :
         QString::fromUtf8(ReadFile(desktopFile)).split(u'\n', Qt::SkipEmptyParts)) {
        if (line == u"[Desktop Entry]") continue;
        const QString key = line.section(u'=', 0, 0);
        if (key.isEmpty() || keys.contains(key)) return false;
        keys << key;
    }
    for (const QString& key : keys)
        if (!QStringList{"Exec", "Name", "Comment", "Icon", "Categories", "Path", "Terminal",
                         "Type", "X-GNOME-Autostart-enabled", "X-Pxa-Autostart"}
                 .contains(key))
            return false;
    return keys.contains("Exec") && keys.contains("Name");
}

LaunchEntry Starting(const QString& program, const QStringList& arguments = {},
                     const QString& name = QStringLiteral("pxa")) {
    return {name, program, arguments, QStringLiteral("说明"), QStringLiteral("pxa"), {"Utility"}};
}

}  // namespace

class TestLinuxServices : public QObject {
    Q_OBJECT

    QTemporaryDir home;

    QString config() const { return home.filePath("config"); }

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        qputenv("XDG_DESKTOP_DIR", QFile::encodeName(home.filePath("desktop")));
    }
    // Before each test, as a test may move the configuration folder.
    void init() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(config())); }
    // A test that failed half-way leaves no entry for the next one.
    void cleanup() { QFile::remove(config() + "/autostart/pxa.desktop"); }

    void settingsValues() {
        SettingsStore& store = SettingsStore::system();
        QVERIFY(!store.remove("UserNo"));
        QCOMPARE(store.value("UserNo"), QString());
        QVERIFY(store.setValue("UserNo", "Ab+/"));
        QCOMPARE(store.value("UserNo"), QStringLiteral("Ab+/"));
        const QFileInfo file(config() + "/kmwsoft/pxa.conf");
        QVERIFY(file.isFile());
        QCOMPARE(file.permissions() & 0x0777, 0x0600);  // rw------- whatever the umask
        QCOMPARE(QFileInfo(file.absolutePath()).permissions() & 0x0777, 0x0700);

        // Another configuration folder counts from the next call on.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("elsewhere")));
        QCOMPARE(store.value("UserNo"), QString());
        init();

        QVERIFY(store.remove("UserNo"));
        QVERIFY(!store.remove("UserNo"));
        QCOMPARE(store.value("UserNo"), QString());
    }

    // A settings file that is a FIFO gives no values and takes none, at once (in a child
    // process with a deadline, so that a store waiting on it fails here). There is no case of a
    // link to a device: a store that wrongly wrote through it would replace the device when the
    // tests run as root.
    void settingsFileIsAFifo() {
        const QString file = config() + "/kmwsoft/pxa.conf";
        QVERIFY(QDir().mkpath(config() + "/kmwsoft"));
        QFile::remove(file);
        QVERIFY(MakeFifo(file));
        const auto answer = RunWithDeadline([] {
            SettingsStore& store = SettingsStore::system();
            return store.value("UserNo") + u'|' + QString::number(store.setValue("UserNo", "x")) +
                   QString::number(store.remove("UserNo"));
        });
        QFile::remove(file);
        QVERIFY2(answer, "the settings store blocked, kept reading or crashed");
        QCOMPARE(*answer, QStringLiteral("|00"));
    }

    // What is written comes back exactly, and no value can add a line of its own to the entry.
    void autostartAndShortcuts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::newRow("plain") << "/opt/pxa/bin/pxa"
                               << "IE恢复"
                               << "/IERestore";
        QTest::newRow("blanks, quotes, dollar, percent, backslash")
            << "/home/u/My \"Apps\"/$HOME 100%/a\\b/it's `x`/pxa"
            << "My \"pxa\" $HOME 100% a\\b"
            << "/x \"y\" $z %f \\";
        QTest::newRow("line breaks and tabs") << "/tmp/a\nExec=/bin/false\n/b\tc\rd/pxa"
                                              << "名字\nExec=false\tx\r"
                                              << "arg\nExec=/bin/false";
        QTest::newRow("blanks at both ends") << "/tmp/ a /pxa "
                                             << " 两端 "
                                             << " x ";
        QTest::newRow("chinese") << "/home/用户/程序/pxa"
                                 << "万年历"
                                 << "/参数";
    }

    void autostartAndShortcuts() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, args);
        Autostart& autostart = Autostart::system();
        const QString entry = config() + "/autostart/pxa.desktop";
        QCOMPARE(autostart.program("pxa"), QString());
        QVERIFY(autostart.add("pxa", Starting(path)));
        QVERIFY(QFileInfo(entry).isFile());
        QVERIFY(hasOneLineEach(entry));
        QCOMPARE(autostart.program("pxa"), path);
        QVERIFY(autostart.remove("pxa"));
        QVERIFY(!QFileInfo::exists(entry));
        QCOMPARE(autostart.program("pxa"), QString());
        QVERIFY(autostart.remove("pxa"));  // nothing left to remove is no failure

        DesktopEntries& entries = DesktopEntries::system();
        QVERIFY(entries.addShortcut(Starting(path, {args}, name)));
        const QString link = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) +
                             '/' + name + ".desktop";
        QVERIFY(QFileInfo(link).isFile());
        QVERIFY(QFileInfo(link).isExecutable());  // file managers run only executable entries
        QVERIFY(hasOneLineEach(link));
        QCOMPARE(entries.shortcutTarget(link), path);
        QCOMPARE(desktopEntryValue(link, "Name"), name);
        QCOMPARE(desktopEntryValue(link, "Path"), QFileInfo(path).absolutePath());
        QCOMPARE(execArguments(desktopEntryExec(link)), (QStringList{path, args}));
        QVERIFY(entries.removeShortcut(name));
        QVERIFY(!QFileInfo::exists(link));

        QTemporaryDir dir;
        QVERIFY(QFile::link(path, dir.filePath("sym")));
        QCOMPARE(entries.shortcutTarget(dir.filePath("sym")), path);
    }

    // Values with a control character that has no escape are not written at all, nor are
    // categories that are no plain words or a shortcut name that would leave the desktop folder.
    void unwritableValues() {
        Autostart& autostart = Autostart::system();
        QVERIFY(autostart.add("pxa", Starting("/opt/pxa")));
        QVERIFY(!autostart.add("pxa", Starting(QStringLiteral("/opt/a\x01b"))));
        LaunchEntry badCategory = Starting("/opt/new/pxa");
        badCategory.categories = {"Utility;Game"};
        QVERIFY(!autostart.add("pxa", badCategory));
        QCOMPARE(autostart.program("pxa"), QStringLiteral("/opt/pxa"));
        QVERIFY(autostart.remove("pxa"));

        for (const char* name : {"../escape", "a/b", "..", ""})
            QVERIFY2(!DesktopEntries::system().addShortcut(
                         Starting("/opt/pxa", {}, QString::fromUtf8(name))),
                     name);
        QVERIFY(!QFileInfo::exists(home.filePath("escape.desktop")));
    }

    // The entry is replaced, not rewritten in place: a reader holding the old file (here a
    // second link to it) still sees the old entry whole, and a failed write would leave it.
    void entryIsReplacedWhole() {
        Autostart& autostart = Autostart::system();
        const QString entry = config() + "/autostart/pxa.desktop";
        QVERIFY(autostart.add("pxa", Starting("/opt/old/pxa")));
        const QByteArray old = ReadFile(entry);
        const QString held = home.filePath("held.desktop");
        QFile::remove(held);
        QVERIFY(::link(QFile::encodeName(entry).constData(), QFile::encodeName(held).constData()) ==
                0);
        QVERIFY(autostart.add("pxa", Starting("/opt/new/pxa")));
        QCOMPARE(autostart.program("pxa"), QStringLiteral("/opt/new/pxa"));
        QCOMPARE(ReadFile(held), old);
        QVERIFY(autostart.remove("pxa"));
    }

    // Entries written by others: blanks around "=", unquoted programs, other groups, comments.
    void foreignEntries_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("target");
        QTest::newRow("unquoted with a field code")
            << QByteArray("[Desktop Entry]\nExec=firefox %u\n") << "firefox";
        QTest::newRow("blanks around =")
            << QByteArray("[Desktop Entry]\nName=x\nExec = \"/opt/a b/prog\" --x\n")
            << "/opt/a b/prog";
        QTest::newRow("other groups first")
            << QByteArray(
                   "# c\n[Other]\nExec=/wrong\n[Desktop Entry]\nExec=/right\n[Desktop Action "
                   "n]\nExec=/no\n")
            << "/right";
        QTest::newRow("escaped backslash in quotes")
            << QByteArray("[Desktop Entry]\nExec=\"/a\\\\\\\\b\\\\$c\"\n") << "/a\\b$c";
        QTest::newRow("line ends CR LF")
            << QByteArray("[Desktop Entry]\r\nExec=/opt/p\r\n") << "/opt/p";
        QTest::newRow("Exec only in a translation")
            << QByteArray("[Desktop Entry]\nExec[zh]=/x\n") << "";
        QTest::newRow("no entry group") << QByteArray("Exec=/x\n") << "";
    }

    void foreignEntries() {
        QFETCH(QByteArray, content);
        QFETCH(QString, target);
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath("x.desktop"), content));
        QCOMPARE(DesktopEntries::system().shortcutTarget(dir.filePath("x.desktop")), target);
    }

    // Entries that are FIFOs, devices or huge are not read: no answer, at once. The readers run
    // in a child process with a deadline, so one that blocks fails here instead of hanging.
    void specialEntries_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");  // the autostart program | the shortcut's target
        QTest::newRow("FIFO") << "fifo"
                              << "|";
        // A shortcut that is a symbolic link leads where the link points; it is not read.
        QTest::newRow("link to a device") << "device"
                                          << "|/dev/zero";
        QTest::newRow("more than 1 MiB") << "huge"
                                         << "|";
    }

    void specialEntries() {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        const QString entry = config() + "/autostart/pxa.desktop";
        QTemporaryDir dir;
        const QString shortcut = dir.filePath("x.desktop");
        for (const QString& file : {entry, shortcut}) {
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            QFile::remove(file);
            if (kind == "fifo") {
                QVERIFY(MakeFifo(file));
            } else if (kind == "device") {
                QVERIFY(QFile::link("/dev/zero", file));
            } else {
                QByteArray content = "[Desktop Entry]\nExec=/opt/pxa\n";
                content += QByteArray(1024 * 1024, '#');
                QVERIFY(WriteFile(file, content));
            }
        }
        const auto read = RunWithDeadline([&] {
            return Autostart::system().program("pxa") + u'|' +
                   DesktopEntries::system().shortcutTarget(shortcut);
        });
        QFile::remove(entry);
        QVERIFY2(read, "a reader blocked, kept reading or crashed");
        QCOMPARE(*read, answer);
    }

    void fileTimes() {
        using K = FileTimes::Kind;
        FileTimes& times = FileTimes::system();
        QTemporaryDir dir;
        const QString f = dir.filePath("t.dat");
        QVERIFY(WriteFile(f, "x"));
        const QDateTime when(QDate(2001, 2, 3), QTime(4, 5, 7, 123));  // odd second, milliseconds
        QCOMPARE(times.setTime(f, K::LastWrite, when), 0);
        QCOMPARE(times.time(f, K::LastWrite), when);
        QCOMPARE(times.setTime(f, K::LastAccess, when.addDays(1)), 0);
        QCOMPARE(times.time(f, K::LastAccess), when.addDays(1));
        QCOMPARE(times.time(f, K::LastWrite), when);  // only the asked time changes
        QCOMPARE(times.setTime(f, K::Creation, when), ENOTSUP);
        QVERIFY(!times.time(dir.path(), K::LastWrite).isValid());
        QVERIFY(!times.time(dir.filePath("missing"), K::LastWrite).isValid());
        QCOMPARE(times.setTime(dir.filePath("missing"), K::LastWrite, when), ENOENT);
    }
};

QTEST_GUILESS_MAIN(TestLinuxServices)
#include "tst_linuxservices.moc"
