#include "core/Utils.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

class TestUtils : public QObject {
    Q_OBJECT

    QTemporaryDir home;

private slots:
    void initTestCase() {
        // Settings, autostart entries and desktop files go to a private folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
        qputenv("XDG_DESKTOP_DIR", QFile::encodeName(home.filePath("desktop")));
        QCoreApplication::setApplicationVersion("0.1.0");
    }

    void strings() {
        QVERIFY(TextEquals("Abc", "aBC", false));
        QVERIFY(!TextEquals("Abc", "aBC", true));
        QVERIFY(!TextEquals("ä", "Ä", false));  // only A–Z fold

        QString text = "  key = value = x ";
        QString head;
        SplitFirst(text, "=", head);
        QCOMPARE(head, QStringLiteral("key"));
        QCOMPARE(text, QStringLiteral("value = x"));
        text = " no separator ";
        SplitFirst(text, ";", head);
        QCOMPARE(head, QStringLiteral(" no separator "));
        QVERIFY(text.isEmpty());

        QString list;
        AppendWithSep(list, "", ",");
        AppendWithSep(list, "a", ",");
        AppendWithSep(list, "b", ", ");
        QCOMPARE(list, QStringLiteral("a, b"));

        QCOMPARE(SplitToList("a;b;;c", ";", false), (QStringList{"a", "b", "", "c"}));
        QCOMPARE(SplitToList("", ";", false), QStringList());
        QCOMPARE(SplitToList("x;y", ";", true), (QStringList{"x=", "y="}));

        QCOMPARE(PadLeft("7", '0', 2), QStringLiteral("07"));
        QCOMPARE(PadLeft("123", '0', 2), QStringLiteral("123"));
        QCOMPARE(PadLeft(" 5", '0', 3), QStringLiteral("00 5"));
        QCOMPARE(PadLeft(" 12345 ", '0', 3), QStringLiteral("12345"));
    }

    void sameLetters_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("quoted path") << "\"/opt/pxa/bin/pxa\"" << "/opt/pxa/bin/pxa" << true;
        QTest::newRow("case and blanks") << " /Opt/PXA " << "/opt/pxa" << true;
        QTest::newRow("a digit differs") << "/opt/pxa1/bin" << "/opt/pxa2/bin" << true;
        QTest::newRow("a letter differs") << "/opt/pxa/bin" << "/opt/pxb/bin" << false;
    }

    void sameLetters() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(SameLetters(a, b), same);
    }

    void formatFileSize_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 BYTE";
        QTest::newRow("1024") << qint64(1024) << "1024 BYTE";
        QTest::newRow("1025") << qint64(1025) << "1 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        QTest::newRow("1034 truncates") << qint64(1034) << "1 KB";
        QTest::newRow("1127") << qint64(1127) << "1.1 KB";
        QTest::newRow("1290") << qint64(1290) << "1.25 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1024 KB";
        QTest::newRow("1572864") << qint64(1572864) << "1.5 MB";
        QTest::newRow("5 GB") << qint64(5) * 1024 * 1024 * 1024 << "5120 MB";
    }

    void formatFileSize() {
        QFETCH(qint64, size);
        QFETCH(QString, text);
        QCOMPARE(FormatFileSize(size), text);
    }

    void files() {
        QTemporaryDir dir;
        for (const char* name : {"a.wav", "b.WAV", "c.txt", ".hidden.wav"})
            QVERIFY(WriteFile(dir.filePath(name), "x"));
        QVERIFY(QDir(dir.path()).mkdir("folder.wav"));
        QStringList list;
        list << "stale";
        QVERIFY(GetFileList(dir.path(), "*.wav", list, true));
        list.sort();
        // Masks ignore letter case, as users of the old program expect ("*.wav" finds B.WAV).
        QCOMPARE(list, (QStringList{dir.path() + "/.hidden.wav", dir.path() + "/a.wav", dir.path() + "/b.WAV"}));
        QVERIFY(GetFileList(dir.path() + "/", "*.txt", list, true));
        QCOMPARE(list, QStringList{dir.path() + "/c.txt"});
        QVERIFY(GetFileList(dir.path(), "*.txt", list, false));
        QCOMPARE(list, QStringList{"c.txt"});

        QCOMPARE(GetFileSize64(dir.filePath("a.wav")), qint64(1));
        QCOMPARE(GetFileSize64(dir.filePath("missing")), qint64(-1));
        // Sizes past 2 and 4 GB (a sparse file costs no disk).
        QFile big(dir.filePath("big.iso"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(qint64(5) * 1024 * 1024 * 1024 + 3));
        big.close();
        QCOMPARE(GetFileSize64(big.fileName()), qint64(5) * 1024 * 1024 * 1024 + 3);
    }

    void fileTimes() {
        QTemporaryDir dir;
        const QString f = dir.filePath("t.dat");
        QVERIFY(WriteFile(f, "x"));
        const QDateTime when(QDate(2001, 2, 3), QTime(4, 5, 7, 123));  // odd second, milliseconds
        QCOMPARE(SetFileDateTime(f, 2, when), 0);
        QCOMPARE(GetFileDateTime(f, 2), when);
        QCOMPARE(SetFileDateTime(f, 1, when.addDays(1)), 0);
        QCOMPARE(GetFileDateTime(f, 1), when.addDays(1));
        QCOMPARE(GetFileDateTime(f, 2), when);  // only the asked time changes
        QCOMPARE(SetFileDateTime(f, 0, when), ENOTSUP);
        QVERIFY(!GetFileDateTime(dir.path(), 2).isValid());
        QVERIFY(!GetFileDateTime(dir.filePath("missing"), 2).isValid());
        QCOMPARE(SetFileDateTime(dir.filePath("missing"), 2, when), ENOENT);
    }

    void versionText() {
        QCOMPARE(GetFileVersionText(QCoreApplication::applicationFilePath()), QStringLiteral("0.1.0.0"));
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath("other"), "x"));
        QCOMPARE(GetFileVersionText(dir.filePath("other")), QString());
    }

    void settingsValues() {
        QVERIFY(!DeleteAppReg("UserNo"));
        QCOMPARE(ReadAppReg("UserNo"), QString());
        QVERIFY(WriteAppReg("UserNo", "Ab+/"));
        QCOMPARE(ReadAppReg("UserNo"), QStringLiteral("Ab+/"));
        QVERIFY(DeleteAppReg("UserNo"));
        QVERIFY(!DeleteAppReg("UserNo"));
        QCOMPARE(ReadAppReg("UserNo"), QString());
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
        QVERIFY(!IsAutoRun("pxa", path));
        QVERIFY(SetAutoRun("pxa", path, true));
        QVERIFY(IsAutoRun("pxa", path));
        QVERIFY(IsAutoRun("pxa", "\"" + path + "\""));
        QVERIFY(SetAutoRun("pxa", path, false));
        QVERIFY(!IsAutoRun("pxa", path));

        MakeDesktopShortcut("IE恢复", path, "/IERestore", true);
        const QString link = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/IE恢复.desktop";
        QVERIFY(QFileInfo(link).isFile());
        QCOMPARE(GetShortcutTarget(link), path);
        MakeDesktopShortcut("IE恢复", path, "/IERestore", false);
        QVERIFY(!QFileInfo::exists(link));

        QTemporaryDir dir;
        QVERIFY(QFile::link(path, dir.filePath("sym")));
        QCOMPARE(GetShortcutTarget(dir.filePath("sym")), path);
    }
};

QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
