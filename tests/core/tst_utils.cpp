/*
 * Checks the general helpers: text compare, split, join and pad, letter-only path comparison, file
 * size text, file listing and sizes, version text, and the routines for settings, autostart,
 * desktop shortcuts and file times. Those last routines go through Service<...>. Each test
 * installs dummy back ends with Override objects held in the slot's scope, then reads the dummies'
 * public maps to see what arrived. initTestCase sets the application version that versionText
 * later expects back with a fourth part added.
 */
#include "core/Utils.h"
#include "platform/dummy/DummyAutostart.h"
#include "platform/dummy/DummyDesktopEntries.h"
#include "platform/dummy/DummyFileTimes.h"
#include "platform/dummy/DummySettingsStore.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include <cerrno>

class TestUtils : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationVersion("0.1.0"); }

    void strings() {
        // The third argument true makes letter case count.
        QVERIFY(TextEquals("Abc", "aBC", false));
        QVERIFY(!TextEquals("Abc", "aBC", true));
        // Only ASCII letters fold, so "ä" and "Ä" stay different.
        QVERIFY(!TextEquals("ä", "Ä", false));  // only A–Z fold

        // The text is split at the first separator only, and both parts are trimmed: "key" and
        // "value = x".
        TextSplit split = SplitFirst("  key = value = x ", "=");
        QCOMPARE(split.head, QStringLiteral("key"));
        QCOMPARE(split.rest, QStringLiteral("value = x"));
        // Without a separator, head is the whole text untrimmed and rest is empty.
        split = SplitFirst(" no separator ", ";");
        QCOMPARE(split.head, QStringLiteral(" no separator "));
        QVERIFY(split.rest.isEmpty());

        QString list;
        // An empty item adds nothing. An empty list takes an item without a separator. The
        // separator is chosen per call, which gives "a, b".
        list = AppendWithSep(list, "", ",");
        list = AppendWithSep(list, "a", ",");
        list = AppendWithSep(list, "b", ", ");
        QCOMPARE(list, QStringLiteral("a, b"));

        // Empty pieces between separators are kept, but empty input gives an empty list. With
        // true, "=" is appended to each piece.
        QCOMPARE(SplitToList("a;b;;c", ";", false), (QStringList{"a", "b", "", "c"}));
        QCOMPARE(SplitToList("", ";", false), QStringList());
        QCOMPARE(SplitToList("x;y", ";", true), (QStringList{"x=", "y="}));

        QCOMPARE(PadLeft("7", '0', 2), QStringLiteral("07"));
        QCOMPARE(PadLeft("123", '0', 2), QStringLiteral("123"));
        // These blank-bearing rows pin the exact output, spaces included, so any change to
        // trimming shows here.
        QCOMPARE(PadLeft(" 5", '0', 3), QStringLiteral("00 5"));
        QCOMPARE(PadLeft(" 12345 ", '0', 3), QStringLiteral("12345"));
    }

    void sameLetters_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        // Quotes, blanks, letter case and digits are ignored; only a different letter makes two
        // paths differ.
        QTest::newRow("quoted path") << "\"/opt/pxa/bin/pxa\""
                                     << "/opt/pxa/bin/pxa" << true;
        QTest::newRow("case and blanks") << " /Opt/PXA "
                                         << "/opt/pxa" << true;
        QTest::newRow("a digit differs") << "/opt/pxa1/bin"
                                         << "/opt/pxa2/bin" << true;
        QTest::newRow("a letter differs") << "/opt/pxa/bin"
                                          << "/opt/pxb/bin" << false;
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
        // Sizes up to 1024 stay in bytes. Above that, sizes show in KB, and above 1048576 in MB,
        // with at most two decimals that are truncated and have trailing zeros dropped. For
        // example, 1034/1024 = 1.0097 gives "1 KB", 1290/1024 = 1.2597 gives "1.25 KB", and
        // 1127/1024 = 1.1006 gives "1.1 KB".
        QTest::newRow("0") << qint64(0) << "0 BYTE";
        QTest::newRow("1024") << qint64(1024) << "1024 BYTE";
        QTest::newRow("1025") << qint64(1025) << "1 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        QTest::newRow("1034 truncates") << qint64(1034) << "1 KB";
        QTest::newRow("1127") << qint64(1127) << "1.1 KB";
        QTest::newRow("1290") << qint64(1290) << "1.25 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1024 KB";
        QTest::newRow("1572864") << qint64(1572864) << "1.5 MB";
        // No unit beyond MB: 5 GB is shown as 5120 MB.
        QTest::newRow("5 GB") << qint64(5) * 1024 * 1024 * 1024 << "5120 MB";
        QTest::newRow("1048577") << qint64(1048577) << "1 MB";
        // From here on size * 100 no longer fits in 64 bits.
        QTest::newRow("92 PB") << qint64(92233720368547759) << "87960930222.08 MB";
        // 9223372036854775807/1048576 = 8796093022207.9999…, which truncates to .99. Rounding
        // would have produced 8796093022208.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "8796093022207.99 MB";
        // No size at all: shown as the number it is, not hidden as 0.
        QTest::newRow("-1, no such file") << qint64(-1) << "-1 BYTE";
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min()
                                  << "-9223372036854775808 BYTE";
    }

    void formatFileSize() {
        QFETCH(qint64, size);
        QFETCH(QString, text);
        QCOMPARE(FormatFileSize(size), text);
    }

    void files() {
        QTemporaryDir dir;
        // The files mix extension case and include a hidden file; all three .wav files must be
        // listed.
        for (const char* name : {"a.wav", "b.WAV", "c.txt", ".hidden.wav"})
            QVERIFY(WriteFile(dir.filePath(name), "x"));
        // A folder whose name fits the mask must not be listed.
        QVERIFY(QDir(dir.path()).mkdir("folder.wav"));
        // true returns full paths. The list is sorted because the listing order is not fixed.
        QStringList list = GetFileList(dir.path(), "*.wav", true);
        list.sort();
        // Masks ignore letter case, as users of the old program expect ("*.wav" finds B.WAV).
        QCOMPARE(list, (QStringList{dir.path() + "/.hidden.wav", dir.path() + "/a.wav",
                                    dir.path() + "/b.WAV"}));
        // A trailing slash on the folder must not double the separator in the paths.
        QCOMPARE(GetFileList(dir.path() + "/", "*.txt", true), QStringList{dir.path() + "/c.txt"});
        // false returns bare file names.
        QCOMPARE(GetFileList(dir.path(), "*.txt", false), QStringList{"c.txt"});

        QCOMPARE(GetFileSize64(dir.filePath("a.wav")), qint64(1));
        // A missing file gives -1, not 0.
        QCOMPARE(GetFileSize64(dir.filePath("missing")), qint64(-1));
        // Sizes past 2 and 4 GB (a sparse file costs no disk).
        QFile big(dir.filePath("big.iso"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // resize makes a sparse file, so its size, past 32 bits, costs no disk space.
        QVERIFY(big.resize(qint64(5) * 1024 * 1024 * 1024 + 3));
        big.close();
        QCOMPARE(GetFileSize64(big.fileName()), qint64(5) * 1024 * 1024 * 1024 + 3);
    }

    void versionText() {
        // The test program's own file reports the application version with a fourth part of 0; a
        // file without version data gives an empty string.
        QCOMPARE(GetFileVersionText(QCoreApplication::applicationFilePath()),
                 QStringLiteral("0.1.0.0"));
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath("other"), "x"));
        QCOMPARE(GetFileVersionText(dir.filePath("other")), QString());
    }

    // The settings, autostart and shortcut routines keep nothing themselves: everything goes
    // to the services in use (their Linux back ends are tested under tests/platform).
    void routinesUseTheServicesInUse() {
        DummySettingsStore settings;
        DummyAutostart autostart;
        DummyDesktopEntries desktop;
        Service<SettingsStore>::Override useSettings(settings);
        Service<Autostart>::Override useAutostart(autostart);
        Service<DesktopEntries>::Override useDesktop(desktop);

        // Deleting a key that is not there reports failure.
        QVERIFY(!DeleteAppReg("UserNo"));
        // The value is stored exactly as given, + and / included.
        QVERIFY(WriteAppReg("UserNo", "Ab+/"));
        QCOMPARE(settings.values.value("UserNo"), QStringLiteral("Ab+/"));
        QCOMPARE(ReadAppReg("UserNo"), QStringLiteral("Ab+/"));
        QVERIFY(DeleteAppReg("UserNo"));
        QVERIFY(settings.values.isEmpty());

        // true adds an entry under the name with the path; false removes it again.
        QVERIFY(SetAutoRun("pxa", "/opt/pxa/bin/pxa", true));
        QCOMPARE(autostart.entries.value("pxa"), QStringLiteral("/opt/pxa/bin/pxa"));
        QVERIFY(SetAutoRun("pxa", "/opt/pxa/bin/pxa", false));
        QVERIFY(autostart.entries.isEmpty());

        // true creates the shortcut with its arguments, and false removes it. GetShortcutTarget
        // reads back only the path.
        MakeDesktopShortcut("IE恢复", "/opt/pxa/bin/pxa", "/IERestore", true);
        QCOMPARE(desktop.shortcuts.value("IE恢复").args, QStringLiteral("/IERestore"));
        QCOMPARE(GetShortcutTarget("IE恢复"), QStringLiteral("/opt/pxa/bin/pxa"));
        MakeDesktopShortcut("IE恢复", "/opt/pxa/bin/pxa", "/IERestore", false);
        QVERIFY(desktop.shortcuts.isEmpty());
    }

    void isAutoRun_data() {
        // The stored entry and the asked path are compared ignoring quotes and letter case;
        // Chinese parts must match as they are.
        QTest::addColumn<QString>("stored");  // "" for no entry
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("on");
        const QString path = "/home/u/My Apps/pxa";
        QTest::newRow("same path") << path << path << true;
        QTest::newRow("asked with quotes") << path << "\"" + path + "\"" << true;
        QTest::newRow("stored with quotes") << "\"" + path + "\"" << path << true;
        QTest::newRow("other letter case") << "/HOME/u/my apps/PXA" << path << true;
        QTest::newRow("chinese, quoted") << "/home/用户/程序/pxa"
                                         << "\"/home/用户/程序/pxa\"" << true;
        QTest::newRow("another program") << "/home/u/My Apps/tool" << path << false;
        QTest::newRow("no entry") << "" << path << false;
    }
    void isAutoRun() {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(bool, on);
        DummyAutostart autostart;
        Service<Autostart>::Override use(autostart);
        if (!stored.isEmpty()) autostart.entries.insert("pxa", stored);
        QCOMPARE(IsAutoRun("pxa", asked), on);
        // A name with no entry is never reported as on.
        QVERIFY(!IsAutoRun("other", asked));
    }

    // Kinds 0, 1, 2 are creation, last access and last write; others are refused.
    void fileTimeKinds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("stamped");  // the FileTimes::Kind set, -1 for none
        QTest::newRow("creation") << 0 << int(FileTimes::Kind::Creation);
        QTest::newRow("last access") << 1 << int(FileTimes::Kind::LastAccess);
        QTest::newRow("last write") << 2 << int(FileTimes::Kind::LastWrite);
        QTest::newRow("3") << 3 << -1;
        QTest::newRow("-1") << -1 << -1;
    }
    void fileTimeKinds() {
        QFETCH(int, kind);
        QFETCH(int, stamped);
        DummyFileTimes times;
        Service<FileTimes>::Override use(times);
        // The time includes milliseconds, so the round trip through the dummy must keep them.
        const QDateTime when(QDate(2001, 2, 3), QTime(4, 5, 7, 123));
        if (stamped < 0) {
            // Refused kinds return EINVAL, store nothing and read back an invalid time.
            QCOMPARE(SetFileDateTime("t.dat", kind, when), EINVAL);
            QVERIFY(times.stamps.isEmpty());
            QVERIFY(!GetFileDateTime("t.dat", kind).isValid());
            return;
        }
        QCOMPARE(SetFileDateTime("t.dat", kind, when), 0);
        // Exactly one stamp is stored, keyed by file name and the mapped kind.
        QCOMPARE(times.stamps.keys(),
                 (QList<QPair<QString, FileTimes::Kind>>{{"t.dat", FileTimes::Kind(stamped)}}));
        QCOMPARE(GetFileDateTime("t.dat", kind), when);
    }
};

QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
