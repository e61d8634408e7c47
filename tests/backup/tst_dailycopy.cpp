#include "backup/DailyCopy.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "support/TestSupport.h"

#include <QSqlDatabase>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Rows of tblWorkLog in a copied database, and whether SQLite finds it intact.
std::pair<int, QString> Inspect(const QString& file) {
    int rows = -1;
    QString check;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
                check = q.value(0).toString();
            if (q.exec(QStringLiteral("Select Count(*) From tblWorkLog")) && q.next())
                rows = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    return {rows, check};
}

constexpr QFile::Permissions NotOwner = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

bool IsPrivate(const QString& path) {
    return QFileInfo::exists(path) &&
           (QFileInfo(path).permissions() & NotOwner) == QFile::Permissions();
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

}  // namespace

class TestDailyCopy : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataFolder> folder;
    std::unique_ptr<TDM> dm;
    const QDate day{2026, 12, 14};

    QString Folder(QDate d) const { return DataPath + "Backup/" + d.toString("yyyy-MM-dd"); }

    void openModule() {
        ResetTerminateRequest();
        dm = std::make_unique<TDM>();
        DM = dm.get();
        QVERIFY(dm->ok());
    }
    // As when the program has ended.
    void closeModule() {
        DM = nullptr;
        dm.reset();
    }
    // Makes the database of `d`'s copy look written at `written` (on that day by default), as
    // it is when the copy was made that day: pruning also goes by that time.
    void Written(QDate d, QDateTime written = {}) {
        QFile f(Folder(d) + "/data.db");
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(written.isValid() ? written : QDateTime(d, QTime(12, 0)),
                              QFileDevice::FileModificationTime));
    }
    // A copy folder dated `d`.
    void CopyOf(QDate d, const QDateTime& written = {}) {
        QVERIFY(QDir().mkpath(Folder(d)));
        QVERIFY(QFile::copy(DataPath + "data.db", Folder(d) + "/data.db"));
        Written(d, written);
    }

private slots:
    void init() {
        folder = std::make_unique<TempDataFolder>();
        QVERIFY(folder->isValid());
        openModule();
        SqlExec("Insert Into tblWorkLog(FUserID, FTitle) Values (1, 'a')");
    }
    void cleanup() {
        closeModule();
        folder.reset();
    }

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
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(DataPath + "data.db");
            QVERIFY(other.open());
            QVERIFY(other.transaction());
            QSqlQuery q(other);
            for (int i = 0; i < 500; ++i)
                QVERIFY(q.exec(
                    QStringLiteral("Insert Into tblWorkLog(FUserID, FTitle) Values (1, 'x')")));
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
        std::unique_ptr<QThread> worker(
            QThread::create([&made, this] { made = MakeDailyCopy(DataPath, day); }));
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
        for (int i = 0; i < 9; ++i) {
            if (i > 0) Written(day.addDays(i - 1));
            QVERIFY(MakeDailyCopy(DataPath, day.addDays(i)));
        }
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
        QCOMPARE(made.message(),
                 "每日自动备份失败：无法创建文件夹 " + DataPath + "Backup：已有同名的文件");
        QVERIFY(QFileInfo(DataPath + "Backup").isFile());
    }

    // The copies hold every user's data: folders and files readable by their owner only,
    // also where an older version made the backup folder open to everyone.
    void private_() {
        QVERIFY(QDir().mkpath(DataPath + "Backup"));
        QVERIFY(QFile::setPermissions(DataPath + "Backup", QFile::Permissions(0x7755)));
        QVERIFY(MakeDailyCopy(DataPath, day));
        QVERIFY(IsPrivate(DataPath + "Backup"));
        QVERIFY(IsPrivate(Folder(day)));
        for (const QString& file : Entries(Folder(day)))
            QVERIFY2(IsPrivate(Folder(day) + "/" + file), qPrintable(file));
    }

    // Only real past days are pruned: folders named after later days (the clock was once set
    // ahead) are neither counted nor deleted, today's copy always stays, and so does a copy
    // whose database was written today or later whatever its folder says.
    void pruningKeepsTodayAndLaterDays() {
        for (int i = 10; i <= 16; ++i) CopyOf(day.addDays(i));
        for (int i = 1; i <= 8; ++i) CopyOf(day.addDays(-i));
        CopyOf(day.addDays(-30), QDateTime(day.addDays(6), QTime(9, 0)));
        QVERIFY(MakeDailyCopy(DataPath, day));
        QStringList expected;
        expected << day.addDays(-30).toString("yyyy-MM-dd");
        for (int i = -6; i <= 16; ++i)
            if (i <= 0 || i >= 10) expected << day.addDays(i).toString("yyyy-MM-dd");
        QCOMPARE(Entries(DataPath + "Backup"), expected);
    }

    // Going back to a day: refused while a program has the folder open; then the day's files
    // take the place of the current ones, which move aside with the database's write-ahead
    // log and shared memory (a stale log would be replayed onto the copy and damage it).
    void restore() {
        QVERIFY(MakeDailyCopy(DataPath, day));
        const QString copyKeys = ReadFile(Folder(day) + "/keys.ini");
        SqlExec("Insert Into tblWorkLog(FUserID, FTitle) Values (1, 'later')");
        QCOMPARE(RestoreDailyCopy(DataPath, day).message(),
                 "deve正在使用数据文件夹 " + DataPath +
                     "（托盘程序、工具窗口或 pxa-cli）。\n"
                     "请先退出它们，再恢复每日备份。");
        // A log of frames that were never folded into data.db, as a killed program leaves it.
        QByteArray staleLog;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "writer");
            other.setDatabaseName(DataPath + "data.db");
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec("PRAGMA wal_autocheckpoint = 0"));
            for (int i = 0; i < 200; ++i)
                QVERIFY(
                    q.exec("Insert Into tblWorkLog(FUserID, FTitle, FText) Values (1, 'w', "
                           "hex(randomblob(500)))"));
            staleLog = ReadFile(DataPath + "data.db-wal");
            q.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase("writer");
        QVERIFY(staleLog.size() > 100000);
        closeModule();
        QVERIFY(!QFileInfo::exists(DataPath + "data.db-wal"));
        QVERIFY(WriteFile(DataPath + "data.db-wal", staleLog));
        QVERIFY(WriteFile(DataPath + "data.db-shm", QByteArray(32768, '\0')));
        const QByteArray current = ReadFile(DataPath + "data.db");

        const auto aside = RestoreDailyCopy(DataPath, day);
        QVERIFY2(aside, qPrintable(aside.message()));
        QVERIFY(aside->startsWith(DataPath + "Backup/before-restore-"));
        QCOMPARE(Entries(*aside),
                 (QStringList{"Citys.dat", "data.db", "data.db-shm", "data.db-wal", "keys.ini"}));
        QCOMPARE(ReadFile(*aside + "/data.db"), current);
        QCOMPARE(ReadFile(*aside + "/data.db-wal"), staleLog);
        QVERIFY(IsPrivate(*aside));
        QVERIFY(!QFileInfo::exists(DataPath + "data.db-wal"));
        QVERIFY(!QFileInfo::exists(DataPath + "data.db-shm"));
        QCOMPARE(ReadFile(DataPath + "keys.ini"), copyKeys);
        for (const char* file : {"data.db", "Citys.dat", "keys.ini"})
            QVERIFY(IsPrivate(DataPath + file));
        QCOMPARE(Inspect(DataPath + "data.db"), std::make_pair(1, QStringLiteral("ok")));
        openModule();
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog"), 1);
    }

    // A copy that cannot be used is refused; a failure half-way puts every file back.
    void restoreRefusedOrUndone() {
        QVERIFY(MakeDailyCopy(DataPath, day));
        CopyOf(day.addDays(-1));
        {
            QFile f(Folder(day.addDays(-1)) + "/data.db");
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(4096) &&
                    f.write(QByteArray(4096, 'x')) == 4096);
        }
        closeModule();
        QCOMPARE(RestoreDailyCopy(DataPath, day.addDays(1)).message(),
                 "没有 2026-12-15 的每日备份。");
        QCOMPARE(RestoreDailyCopy(DataPath, day.addDays(-1)).message(),
                 "2026-12-13 的每日备份已损坏，不能用它恢复。");
        QVERIFY(QFile::remove(Folder(day) + "/keys.ini"));
        QVERIFY(QDir().mkdir(Folder(day) + "/keys.ini"));  // cannot be copied
        QVERIFY(WriteFile(DataPath + "data.db-wal", "log"));
        const QStringList before = Entries(DataPath);
        const QByteArray database = ReadFile(DataPath + "data.db");
        const QString failed = RestoreDailyCopy(DataPath, day).message();
        QVERIFY2(failed.startsWith("恢复每日备份失败：无法读取 " + Folder(day) + "/keys.ini："),
                 qPrintable(failed));
        QVERIFY(failed.endsWith("\n数据文件夹没有改变。"));
        QCOMPARE(Entries(DataPath), before);
        QCOMPARE(ReadFile(DataPath + "data.db"), database);
        QCOMPARE(ReadFile(DataPath + "data.db-wal"), QByteArray("log"));
        QCOMPARE(Entries(DataPath + "Backup").filter("before-restore"), QStringList());
    }

    void listed() {
        QVERIFY(MakeDailyCopy(DataPath, day));
        CopyOf(day.addDays(-1));
        QVERIFY(WriteFile(Folder(day.addDays(-1)) + "/data.db", "not a database"));
        QVERIFY(QDir().mkpath(DataPath + "Backup/2026-02-30"));  // no such day
        const QList<DailyCopyInfo> copies = ListDailyCopies(DataPath);
        QCOMPARE(copies.size(), 2);
        QCOMPARE(copies[0].day, day.addDays(-1));
        QVERIFY(!copies[0].intact);
        QCOMPARE(copies[1].day, day);
        QVERIFY(copies[1].intact);
        QCOMPARE(copies[1].bytes, QFileInfo(Folder(day) + "/data.db").size());
        QCOMPARE(NewestIntactDailyCopy(DataPath)->day, day);
        // Checking a copy writes nothing beside it.
        QCOMPARE(Entries(Folder(day)), (QStringList{"Citys.dat", "data.db", "keys.ini"}));
    }

    void option() {
        SetCurUser(1);
        QVERIFY(DailyCopyEnabled());
        SetOption(Opt::DailyBackup, false);
        QVERIFY(!DailyCopyEnabled());
    }
};

QTEST_GUILESS_MAIN(TestDailyCopy)
#include "tst_dailycopy.moc"
