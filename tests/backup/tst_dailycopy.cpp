#include "backup/DailyCopy.h"
#include "core/DMUnit.h"
#include "core/Globals.h"
#include "support/TestSupport.h"

#include <QSqlDatabase>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Rows of tblWorkLog in a copied database, and whether SQLite finds it intact.
std::pair<int, QString> Inspect(const QString& file) {
    int rows = -1;
    QString check;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next()) check = q.value(0).toString();
            if (q.exec(QStringLiteral("Select Count(*) From tblWorkLog")) && q.next()) rows = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    return {rows, check};
}

}  // namespace

class TestDailyCopy : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    const QDate day{2026, 12, 14};

    QString Folder(QDate d) const { return DataPath + "Backup/" + d.toString("yyyy-MM-dd"); }

private slots:
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SqlExec("Insert Into tblWorkLog(FUserID, FTitle) Values (1, 'a')");
    }
    void cleanup() { data.reset(); }

    // Once a day: a second call that day keeps the first copy.
    void oncePerDay() {
        QVERIFY(MakeDailyCopy(DataPath, day));
        QCOMPARE(QDir(Folder(day)).entryList(QDir::Files),
                 (QStringList{"Citys.dat", "data.db", "keys.ini"}));
        SqlExec("Insert Into tblWorkLog(FUserID, FTitle) Values (1, 'b')");
        QVERIFY(MakeDailyCopy(DataPath, day));
        QCOMPARE(Inspect(Folder(day) + "/data.db"), std::make_pair(1, QStringLiteral("ok")));
        QVERIFY(MakeDailyCopy(DataPath, day.addDays(1)));
        QCOMPARE(Inspect(Folder(day.addDays(1)) + "/data.db").first, 2);
    }

    // Rows another connection has not committed are not in the copy; the copy is intact.
    void consistentWhileWriting() {
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(DataPath + "data.db");
            QVERIFY(other.open());
            QVERIFY(other.transaction());
            QSqlQuery q(other);
            for (int i = 0; i < 500; ++i)
                QVERIFY(q.exec(QStringLiteral("Insert Into tblWorkLog(FUserID, FTitle) Values (1, 'x')")));
            QVERIFY(MakeDailyCopy(DataPath, day));
            QVERIFY(other.commit());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QCOMPARE(Inspect(Folder(day) + "/data.db"), std::make_pair(1, QStringLiteral("ok")));
    }

    // The tray program makes the copy on a worker thread while its own connection goes on
    // writing.
    void onAWorkerThread() {
        Status made = Failure{QStringLiteral("not run")};
        std::unique_ptr<QThread> worker(QThread::create([&made, this] { made = MakeDailyCopy(DataPath, day); }));
        worker->start();
        int written = 0;
        while (!worker->isFinished() || written < 50) {
            SqlExec(QStringLiteral("Insert Into tblWorkLog(FUserID, FTitle) Values (1, 'y')"));
            ++written;
            QCoreApplication::processEvents();
        }
        worker->wait();
        QVERIFY2(made, qPrintable(made.message()));
        QCOMPARE(Inspect(Folder(day) + "/data.db").second, QStringLiteral("ok"));
    }

    // The newest seven days stay; what is not a day folder is left alone.
    void keepsSeven() {
        QDir().mkpath(DataPath + "Backup/notes");
        for (int i = 0; i < 9; ++i) QVERIFY(MakeDailyCopy(DataPath, day.addDays(i)));
        QStringList left = QDir(DataPath + "Backup").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(left.size(), 8);
        QVERIFY(left.contains("notes"));
        QVERIFY(!left.contains(day.addDays(1).toString("yyyy-MM-dd")));
        QVERIFY(left.contains(day.addDays(2).toString("yyyy-MM-dd")));
    }

    // A place where the folder cannot be made: a failure with its reason, nothing half made.
    void failure() {
        QFile blocker(DataPath + "Backup");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const Status made = MakeDailyCopy(DataPath, day);
        QVERIFY(!made);
        QVERIFY(made.message().startsWith("每日自动备份失败："));
        QVERIFY(QFileInfo(DataPath + "Backup").isFile());
    }

    void option() {
        SetCurUser(1);
        QVERIFY(DailyCopyEnabled());
        SetOption(DailyCopyOption, "0");
        QVERIFY(!DailyCopyEnabled());
    }
};

QTEST_GUILESS_MAIN(TestDailyCopy)
#include "tst_dailycopy.moc"
