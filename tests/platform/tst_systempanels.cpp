/*
 * Checks which program SystemPanels::system().open starts for a panel code, given the desktop
 * named in XDG_CURRENT_DESKTOP and the programs FakePath makes findable; a DummyLauncher behind
 * Service<Launcher>::Override records the launch, and open's result must match whether a launch
 * was expected.
 */
#include "platform/SystemPanels.h"
#include "platform/dummy/DummyLauncher.h"
#include "support/FakePath.h"

#include <QTest>

class TestSystemPanels : public QObject {
    Q_OBJECT

private slots:
    // Unsets the desktop after every row so that its value does not reach later rows or tests.
    void cleanup() { qunsetenv("XDG_CURRENT_DESKTOP"); }

    // `expected`: the program's name and its arguments; empty when nothing is started.
    void opensTheInstalledPanel_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("expected");
        const QStringList both{"gnome-control-center", "systemsettings"};
        QTest::newRow("GNOME") << "GNOME" << both << 10
                               << QStringList{"gnome-control-center", "display"};
        // With both programs installed, KDE gets systemsettings rather than gnome-control-center.
        QTest::newRow("KDE's own first")
            << "KDE" << both << 10 << QStringList{"systemsettings", "kcm_kscreen"};
        // A colon-separated desktop list still matches its GNOME entry.
        QTest::newRow("desktop list")
            << "ubuntu:GNOME" << both << 41 << QStringList{"gnome-control-center", "datetime"};
        QTest::newRow("another desktop's panel")
            << "XFCE" << QStringList{"systemsettings"} << 42
            << QStringList{"systemsettings", "kcm_powerdevilprofilesconfig"};
        // xfce4-settings-manager is installed but is not used for code 7; plasma-discover is.
        QTest::newRow("no such panel on this desktop")
            << "XFCE" << QStringList{"xfce4-settings-manager", "plasma-discover"} << 7
            << QStringList{"plasma-discover"};
        QTest::newRow("nothing installed") << "GNOME" << QStringList{} << 1 << QStringList{};
        // gnome-disks is installed, yet code 44 starts nothing.
        QTest::newRow("defragmenter")
            << "GNOME" << QStringList{"gnome-disks"} << 44 << QStringList{};
        // With no desktop set and gparted listed first, gnome-disks is still the one chosen for
        // code 45.
        QTest::newRow("disk check")
            << "" << QStringList{"gparted", "gnome-disks"} << 45 << QStringList{"gnome-disks"};
        QTest::newRow("unknown code") << "GNOME" << both << 999 << QStringList{};
    }
    void opensTheInstalledPanel() {
        QFETCH(QString, desktop);
        QFETCH(QStringList, installed);
        QFETCH(int, code);
        QFETCH(QStringList, expected);
        qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
        FakePath path(installed);
        DummyLauncher launcher;
        Service<Launcher>::Override use(launcher);

        QCOMPARE(SystemPanels::system().open(code), !expected.isEmpty());
        if (expected.isEmpty()) {
            QVERIFY(launcher.calls.isEmpty());
            return;
        }
        QCOMPARE(launcher.calls.size(), 1);
        // The launcher receives the full path FakePath gives for that name, not the bare name.
        QCOMPARE(launcher.calls[0].program, path.path(expected.first()));
        QCOMPARE(launcher.calls[0].args, expected.mid(1));
    }
};

QTEST_GUILESS_MAIN(TestSystemPanels)
#include "tst_systempanels.moc"
