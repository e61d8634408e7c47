#include "gui/ShowDlgUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A PATH of one folder holding empty executables with the given names.
class FakePath {
public:
    explicit FakePath(const QStringList& programs) : saved_(qgetenv("PATH")) {
        for (const QString& name : programs) {
            QFile file(dir_.filePath(name));
            if (!file.open(QIODevice::WriteOnly)) qWarning("cannot create %s", qPrintable(name));
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(dir_.path()));
    }
    ~FakePath() { qputenv("PATH", saved_); }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
};

struct Started {
    QString program;
    QStringList arguments;
};

}  // namespace

class TestShowDlg : public QObject {
    Q_OBJECT

    QList<Started> started;

    void Record(TkmwShowDlg& dlg) {
        dlg.StartProgram = [this](const QString& program, const QStringList& arguments) {
            started.append({program, arguments});
            return true;
        };
    }

private slots:
    void init() { started.clear(); }

    void fields() {
        TkmwShowDlg dlg;
        QCOMPARE(dlg.OwnerHandle, WId(0));
        QCOMPARE(dlg.WinKind, 0);
    }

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
        TkmwShowDlg dlg;
        Record(dlg);
        dlg.ShowScanDisk();
        if (expected.isEmpty()) {
            QVERIFY(started.isEmpty());
            return;
        }
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0].program, path.path(expected));
        QVERIFY(started[0].arguments.isEmpty());
    }

    void defragStartsNothing() {
        FakePath path({"gnome-disks", "gparted"});
        TkmwShowDlg dlg;
        Record(dlg);
        dlg.ShowDefrag();
        QVERIFY(started.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestShowDlg)
#include "tst_showdlg.moc"
