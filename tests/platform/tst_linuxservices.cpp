// The Linux back ends that keep the program's files in the user's folders: the settings
// store, the autostart entry, desktop shortcuts, and file times.

#include "platform/Autostart.h"
#include "platform/DesktopEntries.h"
#include "platform/FileTimes.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

namespace {

bool touch(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

QString execLine(const QString& desktopFile) {
    QFile f(desktopFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (const QString& line : lines)
        if (line.startsWith(u"Exec=")) return line.mid(5);
    return {};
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

    void autostartAndShortcuts_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/opt/pxa/bin/pxa";
        QTest::newRow("blanks, quotes, dollar, percent, backslash")
            << "/home/u/My \"Apps\"/$HOME 100%/a\\b/pxa";
        QTest::newRow("chinese") << "/home/用户/程序/pxa";
    }

    void autostartAndShortcuts() {
        QFETCH(QString, path);
        Autostart& autostart = Autostart::system();
        const QString entry = config() + "/autostart/pxa.desktop";
        QCOMPARE(autostart.program("pxa"), QString());
        QVERIFY(autostart.add("pxa", path));
        QVERIFY(QFileInfo(entry).isFile());
        QCOMPARE(autostart.program("pxa"), path);
        QVERIFY(autostart.remove("pxa"));
        QVERIFY(!QFileInfo::exists(entry));
        QCOMPARE(autostart.program("pxa"), QString());
        QVERIFY(autostart.remove("pxa"));  // nothing left to remove is no failure

        DesktopEntries& entries = DesktopEntries::system();
        QVERIFY(entries.addShortcut("IE恢复", path, "/IERestore"));
        const QString link =
            QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/IE恢复.desktop";
        QVERIFY(QFileInfo(link).isFile());
        QVERIFY(QFileInfo(link).isExecutable());  // file managers run only executable entries
        QVERIFY(execLine(link).endsWith(" \"/IERestore\""));
        QCOMPARE(entries.shortcutTarget(link), path);
        QVERIFY(entries.removeShortcut("IE恢复"));
        QVERIFY(!QFileInfo::exists(link));

        QTemporaryDir dir;
        QVERIFY(QFile::link(path, dir.filePath("sym")));
        QCOMPARE(entries.shortcutTarget(dir.filePath("sym")), path);
    }

    void fileTimes() {
        using K = FileTimes::Kind;
        FileTimes& times = FileTimes::system();
        QTemporaryDir dir;
        const QString f = dir.filePath("t.dat");
        QVERIFY(touch(f));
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
