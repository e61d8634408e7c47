// The way back from a daily copy, end to end through the real programs: pxa ended by SIGTERM
// (as log-out and shut-down end it) leaves no write-ahead log behind, pxa-cli refuses to
// restore while pxa runs, names the copy when the database is damaged, and restores it.

#include "backup/DailyCopy.h"
#include "core/Clock.h"
#include "core/DataFolder.h"
#include "core/Globals.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

struct Run {
    int status = -1;
    QString output;  // standard output and error
};

Run Cli(const QStringList& args) {
    QProcess cli;
    cli.start(QStringLiteral(PXA_CLI), args);
    cli.closeWriteChannel();
    if (!cli.waitForFinished(60000)) return {};
    return {cli.exitCode(),
            QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError())};
}

// Runs `sql` on a connection of its own; the first column of the first row.
QVariant Sql(const QString& file, const QString& sql) {
    QVariant value;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next()) value = q.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return value;
}

}  // namespace

class TestDailyRestore : public QObject {
    Q_OBJECT

private slots:
    void sigtermThenRestore() {
        QTemporaryDir dir;
        const QString data = dir.filePath("Data");
        const QString db = data + "/data.db";
        const QString wal = db + "-wal";
        QCOMPARE(Cli({"demo-data", data, "--auto-login", "张三"}).status, 0);
        QCOMPARE(
            Sql(db, "Insert Into tblWorkLog(FUserID, FTitle) Values(1, 'in the copy') Returning 1"),
            QVariant(1));
        const QDate yesterday = Now().date().addDays(-1);
        const QString day = yesterday.toString("yyyy-MM-dd");
        QVERIFY(MakeDailyCopy(WithTrailingSlash(data), yesterday));

        QProcess pxa;
        pxa.setProcessChannelMode(QProcess::MergedChannels);
        pxa.start(QStringLiteral(PXA_BIN), {"--data", data});
        QVERIFY(pxa.waitForStarted());
        DataFolderLock probe(data);
        QTRY_VERIFY_WITH_TIMEOUT(probe.heldElsewhere() && QFileInfo::exists(wal), 60000);
        // A row another program writes while pxa has the database open.
        QCOMPARE(
            Sql(db,
                "Insert Into tblWorkLog(FUserID, FTitle) Values(1, 'after the copy') Returning 1"),
            QVariant(1));

        const Run refused = Cli({"daily", "restore", day, "--data", data});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.output.contains("正在使用数据文件夹"), qPrintable(refused.output));

        ::kill(pid_t(pxa.processId()), SIGTERM);
        QVERIFY(pxa.waitForFinished(60000));
        QCOMPARE(pxa.exitStatus(), QProcess::NormalExit);
        QCOMPARE(pxa.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(wal));
        QVERIFY(!QFileInfo::exists(db + "-shm"));
        QCOMPARE(Sql(db, "PRAGMA integrity_check"), QVariant("ok"));
        QCOMPARE(Sql(db, "Select Count(*) From tblWorkLog Where FTitle='after the copy'"),
                 QVariant(1));

        // The database damaged, with a log beside it that does not belong to it.
        {
            QFile f(db);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(4096) &&
                    f.write(QByteArray(8192, '\x5a')) == 8192);
        }
        QVERIFY(QFile::copy(db, wal));
        const Run check = Cli({"check", data});
        QCOMPARE(check.status, 1);
        QVERIFY2(check.output.contains("错误号：20010 数据文件已被破坏。") &&
                     check.output.contains("pxa-cli daily restore "),
                 qPrintable(check.output));

        const Run list = Cli({"daily", "list", "--data", data});
        QCOMPARE(list.status, 0);
        QVERIFY2(list.output.contains(day + ",intact,"), qPrintable(list.output));

        const Run restored = Cli({"daily", "restore", day, "--data", data});
        QCOMPARE(restored.status, 0);
        QVERIFY2(
            restored.output.startsWith("已恢复到 " + day + " 的每日备份。原来的数据文件已移到：" +
                                       data + "/Backup/before-restore-"),
            qPrintable(restored.output));
        QVERIFY(!QFileInfo::exists(wal));
        QCOMPARE(Cli({"check", data}).output, "ok\n");
        QCOMPARE(Sql(db, "Select Count(*) From tblWorkLog Where FTitle='in the copy'"),
                 QVariant(1));
        QCOMPARE(Sql(db, "Select Count(*) From tblWorkLog Where FTitle='after the copy'"),
                 QVariant(0));
    }
};

QTEST_GUILESS_MAIN(TestDailyRestore)
#include "tst_dailyrestore.moc"
