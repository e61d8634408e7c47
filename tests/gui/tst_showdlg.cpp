/*
 * Qt Test cases for TkmwShowDlg's default fields and its disk tools. FakePath makes only the
 * listed programs appear installed. DummyLauncher, put in place through
 * Service<Launcher>::Override for the scope of a case, records each start in calls, so a case can
 * check which program was started and with which arguments.
 */
#include "gui/ShowDlgUnit.h"
#include "platform/dummy/DummyLauncher.h"
#include "support/FakePath.h"

#include <QTest>

class TestShowDlg : public QObject {
    Q_OBJECT

private slots:
    void fields() {
        TkmwShowDlg dlg;
        QCOMPARE(dlg.OwnerHandle, WId(0));
        QCOMPARE(dlg.WinKind, 0);
    }

    // Each row gives the installed programs and the one expected to start. gnome-disks wins when
    // present, either partition manager name is taken over gparted, and an empty expected name
    // means no known tool is installed.
    void scanDiskStartsTheFirstUtilityInstalled_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all") << QStringList{"gparted", "kde-partitionmanager", "partitionmanager",
                                            "gnome-disks"}
                             << "gnome-disks";
        QTest::newRow("KDE") << QStringList{"gparted", "partitionmanager"} << "partitionmanager";
        QTest::newRow("KDE, other name")
            << QStringList{"gparted", "kde-partitionmanager"} << "kde-partitionmanager";
        QTest::newRow("GParted only") << QStringList{"gparted"} << "gparted";
        QTest::newRow("none") << QStringList{"fsck"} << QString();
    }
    void scanDiskStartsTheFirstUtilityInstalled() {
        QFETCH(QStringList, installed);
        QFETCH(QString, expected);
        FakePath path(installed);
        DummyLauncher launcher;
        Service<Launcher>::Override use(launcher);
        TkmwShowDlg dlg;
        // ShowScanDisk returns false exactly when no tool was started; in that case the launcher
        // must have no calls at all.
        QCOMPARE(dlg.ShowScanDisk(), !expected.isEmpty());  // the menu says so when false
        if (expected.isEmpty()) {
            QVERIFY(launcher.calls.isEmpty());
            return;
        }
        QCOMPARE(launcher.calls.size(), 1);
        // The program is started by the full path FakePath gives it, with no arguments.
        QCOMPARE(launcher.calls[0].program, path.path(expected));
        QVERIFY(launcher.calls[0].args.isEmpty());
    }

    void defragStartsNothing() {
        FakePath path({"gnome-disks", "gparted"});
        DummyLauncher launcher;
        Service<Launcher>::Override use(launcher);
        TkmwShowDlg dlg;
        // Defrag returns false and starts nothing, even when disk tools are installed.
        QVERIFY(!dlg.ShowDefrag());
        QVERIFY(launcher.calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestShowDlg)
#include "tst_showdlg.moc"
