/*
 * Tests how the data module TDM starts, checks and upgrades its data folder, and the database
 * helpers used through the global DM. init copies a fresh template data folder for each test.
 * open() builds a TDM, points DM at it and signs in user 1; cleanup clears DM before destroying
 * the module and the folder. Many tests damage the folder first and then build a TDM of their own.
 * They check that startup fails, that exactly one error is shown through MessageRecorder and that
 * termination is requested. Tests whose startup might block or read without end run it through
 * RunWithDeadline in a child process.
 */
#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/DailyCopies.h"
#include "core/DataFolder.h"
#include "core/Globals.h"
#include "core/Keys.h"
#include "core/Options.h"
#include "core/Sql.h"
#include "core/SqlScript.h"
#include "support/Deadline.h"
#include "support/FullDisk.h"
#include "support/StoredOptions.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// The exact message for a bad data.db or keys.ini.
const QString Msg20010 =
    QStringLiteral("错误号：20010 数据文件已被破坏，请重新安装本软件以解决此问题！");
// The exact message for a bad credential file, Citys.dat.
const QString Msg20011 =
    QStringLiteral("错误号：20011 数据文件已被破坏，请重新安装本软件以解决此问题！");

// Overwrites page `page` (counted from 1) of a database file with bytes that are no page.
bool DamagePage(const QString& path, int page) {
    // The file must be long enough to hold the whole page; pages are taken to be 4096 bytes.
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.size() < page * 4096) return false;
    QByteArray noise(4096, '\0');
    // The seed depends on the page, so different pages get different noise, while a given page
    // gets the same noise on every run.
    quint32 x = 2463534242u + quint32(page);
    for (char& c : noise) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;  // xorshift: the same bytes on every run
        c = char(x);
    }
    // Pages count from 1, so page n starts at byte (n-1)*4096.
    return f.seek(qint64(page - 1) * 4096) && f.write(noise) == noise.size();
}

// Lets SQLite choose the FID and returns it from lastInsertId. The default flag is stored as 1 or
// 0.
int AddUser(const QString& name, bool isDefault = false) {
    QSqlQuery q =
        SqlExec("Insert Into tblUser(FName, FIsDefault) Values(?, ?)", {name, isDefault ? 1 : 0});
    return q.lastInsertId().toInt();
}

}  // namespace

class TestDataModule : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataFolder> folder;
    // Owned here. The global DM points at it between open() and cleanup.
    std::unique_ptr<TDM> dm;

    void open() {
        // Clears any termination flag left by an earlier failed start, so only this start counts.
        ResetTerminateRequest();
        dm = std::make_unique<TDM>();
        DM = dm.get();
        QVERIFY(dm->ok());
        SetCurUser(1);
    }

private slots:
    void init() {
        // Copies of all: tests here change the files' rights and look at every file.
        folder = std::make_unique<TempDataFolder>(TempDataFolder::LookupFiles::Copied);
        QVERIFY(folder->isValid());
    }
    void cleanup() {
        // DM is cleared first, so the global never points at a module that has been destroyed. The
        // folder goes last because the module uses its files.
        DM = nullptr;
        dm.reset();
        folder.reset();
        ResetTerminateRequest();
    }

    void templateFolder() {
        open();
        // Qt puts the owner bits at 0x7000, so the mask keeps only the user, group and other bits.
        QCOMPARE(QFileInfo(folder->dataPath()).permissions() & 0x0777, 0x0700);       // rwx------
        QCOMPARE(QFileInfo(folder->file("data.db")).permissions() & 0x0777, 0x0600);  // rw-------
        QCOMPARE(SqlInt("Select Count(*) From tblHelp Where FID Between 1 And 13 And FText <> ''"),
                 13);
        QCOMPARE(
            SqlInt(
                "Select Count(*) From tblHotKey Where FUserID=0 And FType=1 And FKeyValue=0 "
                "And FName=FFileName And FFileName In ('万年历','工作日志','密码保管箱','通讯录',"
                "'常用网址管理','网络信使','内存整理','设置','退出')"),
            9);
        for (int type : {1, 2, 3})
            QVERIFY(SqlInt("Select Count(*) From tblClass Where FUserID=0 And FType=?", {type}) >=
                    2);
        QVERIFY(SqlInt("Select Count(*) From tblUrl u Join tblUrlClass c On u.FClassID=c.FID "
                       "Where u.FUserID=0 And c.FUserID=0") >= 3);
        // The template has no users and no credential records.
        QCOMPARE(SqlInt("Select Count(*) From tblUser"), 0);
        QCOMPARE(dm->adtPassWord.rowCount(), 0);
        QCOMPARE(Keys().credential, QStringLiteral("qorvex"));
        QCOMPARE(Keys().pwSafe, QStringLiteral("mubtak"));
        QCOMPARE(Keys().autoLogin, quint16(564));
        QCOMPARE(Keys().lock, quint16(473));
        QCOMPARE(Keys().backup, quint16(731));
        // Only the length of the database password is checked.
        QCOMPARE(Keys().databasePassword.size(), 13);
    }

    void brokenDataFolder_data() {
        QTest::addColumn<QString>("file");
        // Besides "-", the markers are: empty, "schema", "drop:<table>", "page:<n>", "trunc" and
        // "columns". Any other value is written as the file's content.
        QTest::addColumn<QByteArray>("content");  // "-" removes the file
        QTest::addColumn<QString>("message");

        QTest::newRow("data.db missing") << "data.db" << QByteArray("-") << Msg20010;
        QTest::newRow("data.db is text") << "data.db" << QByteArray("这不是数据库\n") << Msg20010;
        QTest::newRow("data.db without tables") << "data.db" << QByteArray() << Msg20010;
        // The column is removed from a table, leaving the rest of the file valid.
        QTest::newRow("data.db lacks a column") << "data.db" << QByteArray("schema") << Msg20010;
        // Only what an upgrade step adds may be missing, and only in a file of an earlier version.
        QTest::newRow("data.db of this version lacks a table")
            << "data.db" << QByteArray("drop:tblVault") << Msg20010;
        // A page of the file overwritten (as a failing disk does): caught before any window.
        QTest::newRow("data.db page 2 damaged") << "data.db" << QByteArray("page:2") << Msg20010;
        QTest::newRow("data.db page 3 damaged") << "data.db" << QByteArray("page:3") << Msg20010;
        QTest::newRow("keys.ini missing") << "keys.ini" << QByteArray("-") << Msg20010;
        QTest::newRow("keys.ini without a key")
            << "keys.ini" << QByteArray("[keys]\ncredential=x\n") << Msg20010;
        QTest::newRow("Citys.dat missing") << "Citys.dat" << QByteArray("-") << Msg20011;
        QTest::newRow("Citys.dat truncated") << "Citys.dat" << QByteArray("trunc") << Msg20011;
        // Three hundred copies of one byte, which is not a recordset.
        QTest::newRow("Citys.dat garbage") << "Citys.dat" << QByteArray(300, '\x5a') << Msg20011;
        QTest::newRow("Citys.dat other columns")
            << "Citys.dat" << QByteArray("columns") << Msg20011;
    }

    void brokenDataFolder() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = folder->file(file);
        if (content == "-") {
            QVERIFY(QFile::remove(path));
        } else if (content.isEmpty()) {
            QVERIFY(WriteFile(path, QByteArray()));  // SQLite takes an empty file as a new database
        } else if (content == "schema") {
            {
                // A connection with its own name keeps the edit apart from any other connection.
                // The block ends the db and query objects before removeDatabase, which Qt expects.
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "edit");
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY(q.exec("ALTER TABLE tblWarn DROP COLUMN FWeekStr"));
                db.close();
            }
            QSqlDatabase::removeDatabase("edit");
        } else if (content.startsWith("drop:")) {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "edit");
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery q(db);
                // The table name is what follows "drop:".
                QVERIFY(q.exec("Drop Table " + QString::fromLatin1(content.mid(5))));
                db.close();
            }
            QSqlDatabase::removeDatabase("edit");
        } else if (content.startsWith("page:")) {
            QVERIFY(DamagePage(path, content.mid(5).toInt()));
        } else if (content == "trunc") {
            const QByteArray whole = ReadFile(path);
            // Keeps the first half of the file's bytes.
            QVERIFY(WriteFile(path, whole.left(whole.size() / 2)));
        } else if (content == "columns") {
            // A valid recordset, but with other columns than the credential file expects.
            Recordset other({{"FID", Recordset::Type::Integer}, {"F1", Recordset::Type::Text}});
            QVERIFY(other.save(path, nullptr));
        } else {
            QVERIFY(WriteFile(path, content));
        }

        MessageRecorder messages;
        ResetTerminateRequest();
        // Built directly and not through open(), so DM stays null and the failure is seen only
        // through ok(), the messages and the termination flag.
        TDM broken;
        QVERIFY(!broken.ok());
        QVERIFY(TerminateRequested());
        QCOMPARE(messages.entries.size(), 1);
        QCOMPARE(messages.entries[0].kind, MessageSink::Kind::Error);
        QCOMPARE(messages.entries[0].caption, QStringLiteral("错误"));
        QCOMPARE(messages.entries[0].text, message);
        // Startup never deletes or recreates data.db: it exists afterwards unless this row removed
        // it.
        QVERIFY(QFileInfo::exists(folder->file("data.db")) ==
                (file != "data.db" || content != "-"));
    }

    void intactButUnwritable() {
        // SQLite opens a file it may not write read-only; the data is intact and the message
        // says what to do instead of "reinstall".
        {
            // A user is inserted through a short-lived module, so the later normal open can show
            // that the data survived. DM points at it only while it lives.
            TDM setup;
            DM = &setup;
            SqlExec("Insert Into tblUser(FName) Values('甲')");
            DM = nullptr;
        }
        MessageRecorder messages;
        // Opening read-only stands in for a database file that this user may not write.
        SetDatabaseOptionsForTests("QSQLITE_OPEN_READONLY");
        {
            TDM readOnly;
            QVERIFY(!readOnly.ok());
        }
        // Set back before the checks, so the open() below gets a normal, writable connection.
        SetDatabaseOptionsForTests({});
        QVERIFY(TerminateRequested());
        QCOMPARE(messages.entries.size(), 1);
        const QString text = messages.entries[0].text;
        QVERIFY2(text.startsWith("错误号：20010 无法写入数据文件 " + folder->file("data.db")),
                 qPrintable(text));
        QVERIFY(text.contains("没有写入权限"));
        QVERIFY(text.contains("数据本身没有损坏"));
        open();
        QCOMPARE(SqlInt("Select Count(*) From tblUser"), 1);
    }

    void faultsWhileRunning() {
        open();
        MessageRecorder messages;
        // No room left for the file to grow, as on a full disk.
        const int pages = SqlInt("PRAGMA page_count");
        SqlExec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        auto full = Exec("Insert Into tblWorkLog(FTitle, FText, FUserID) Values('x', ?, 1)",
                         {QString(200000, u'字')});
        QVERIFY(!full);
        QCOMPARE(full.message(), QStringLiteral("数据库操作失败：磁盘空间已满"));
        // A full database is reported as a failure of that statement but does not end the program.
        QVERIFY(!TerminateRequested());

        // A damaged page met while the program runs: 20010 once, and the program ends.
        const QString copy = folder->root() + "copy.db";
        QVERIFY(QFile::copy(folder->file("data.db"), copy));
        QVERIFY(
            DamagePage(copy, SqlInt("Select rootpage From sqlite_master Where name='tblOptions'")));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "damaged");
            db.setDatabaseName(copy);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(!q.exec("Select * From tblOptions"));
            QCOMPARE(FaultOf(q.lastError()), DatabaseFault::Damaged);
            // DatabaseFailure only builds the message, and it is the same each time. Only
            // OkOrShowError shows it, which is why exactly one message is recorded.
            QCOMPARE(DatabaseFailure(q).message, Msg20010);
            QCOMPARE(DatabaseFailure(q).message, Msg20010);
            QVERIFY(!OkOrShowError(Status(DatabaseFailure(q))));
        }
        QSqlDatabase::removeDatabase("damaged");
        QVERIFY(TerminateRequested());
        QCOMPARE(messages.texts(), QStringList{Msg20010});
    }

    // A damaged database: the message names the newest daily copy that is intact, and how to
    // go back to it, instead of telling the user to reinstall (which brings back nothing).
    void damagedDatabaseNamesTheNewestIntactCopy() {
        // Three dated copies, one dated folder without a database and one folder that is not named
        // by a date. The newest copy is damaged, so the message must name the one before it.
        const QString backup = folder->dataPath() + "Backup/";
        for (const char* day : {"2026-12-09", "2026-12-10", "2026-12-12"}) {
            QVERIFY(QDir().mkpath(backup + day));
            QVERIFY(QFile::copy(folder->file("data.db"), backup + day + "/data.db"));
        }
        QVERIFY(QDir().mkpath(backup + "2026-12-11"));  // no database in it
        QVERIFY(QDir().mkpath(backup + "notes"));
        QVERIFY(DamagePage(backup + "2026-12-12/data.db", 2));
        QVERIFY(DamagePage(folder->file("data.db"), 2));
        MessageRecorder messages;
        ResetTerminateRequest();
        TDM broken;
        QVERIFY(!broken.ok());
        QCOMPARE(messages.texts().size(), 1);
        const QString text = messages.texts().first();
        QVERIFY2(text.startsWith("错误号：20010 数据文件已被破坏。"), qPrintable(text));
        QVERIFY2(text.contains("最近的一份是 2026-12-10 的"), qPrintable(text));
        // The message includes the restore command for the data path.
        QVERIFY2(text.contains(DailyRestoreCommand(DataPath, QDate(2026, 12, 10))),
                 qPrintable(text));
        // A single quote in the path is quoted in shell style, and the trailing slash is dropped.
        QCOMPARE(DailyRestoreCommand("/tmp/it's/Data/", QDate(2026, 12, 10)),
                 "pxa-cli daily restore 2026-12-10 --data '/tmp/it'\\''s/Data'");
    }

    // data.db deleted or replaced under the running program: what it would write next goes
    // nowhere, so every write is refused with the reason and the newest daily copy.
    void databaseFileGone_data() {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("deleted") << false;
        QTest::newRow("replaced by a copy") << true;
    }
    void databaseFileGone() {
        QFETCH(bool, replaced);
        open();
        const int a = AddUser("甲");
        QVERIFY(QDir().mkpath(folder->dataPath() + "Backup/2026-12-10"));
        QVERIFY(
            QFile::copy(folder->file("data.db"), folder->dataPath() + "Backup/2026-12-10/data.db"));
        // Both checks pass while the file is still in place.
        QVERIFY(!dm->databaseFileGone());
        QVERIFY(CheckDatabaseFile());
        const QString moved = folder->root() + "moved.db";
        QVERIFY(QFile::rename(folder->file("data.db"), moved));
        // Even a copy with the same bytes at the same path counts as gone to the running module.
        if (replaced) QVERIFY(QFile::copy(moved, folder->file("data.db")));
        QVERIFY(dm->databaseFileGone());
        // A write such as moving a user's data is refused, and it says why.
        const Status refused = dm->MoveUserData(QString::number(a), "7");
        QVERIFY(!refused);
        QVERIFY2(
            refused.message().startsWith("数据文件 " + folder->file("data.db") + " 已被删除或替换"),
            qPrintable(refused.message()));
        QVERIFY(refused.message().contains("最近一份完好的每日备份是 2026-12-10 的"));
        // CheckDatabaseFile gives the same message as the refused write.
        QCOMPARE(CheckDatabaseFile().message(), refused.message());
    }

    // Every program that opens the folder holds it shared; restoring a daily copy needs it
    // alone, and while that runs the program does not start.
    void dataFolderLock() {
        open();
        QVERIFY(!dm->dataFolderUsedElsewhere());
        {
            DataFolderLock restore(DataPath);
            QVERIFY(restore.usable());
            // The running dm holds the folder shared, so an exclusive lock is refused.
            QVERIFY(!restore.tryLock(DataFolderLock::Mode::Exclusive));
            DataFolderLock cli(DataPath);
            // A second shared holder is allowed alongside dm.
            QVERIFY(cli.tryLock(DataFolderLock::Mode::Shared));
            QVERIFY(dm->dataFolderUsedElsewhere());
            QVERIFY(!restore.tryLock(DataFolderLock::Mode::Exclusive));  // still held by dm
            cli.unlock();
            // Once cli unlocks, dm still holds its shared lock, so exclusive stays refused.
            QVERIFY(!restore.tryLock(DataFolderLock::Mode::Exclusive));
        }
        // Destroying the module releases its shared lock, so the exclusive lock below succeeds.
        DM = nullptr;
        dm.reset();
        DataFolderLock restore(DataPath);
        QVERIFY(restore.tryLock(DataFolderLock::Mode::Exclusive));
        MessageRecorder messages;
        ResetTerminateRequest();
        // A start while the folder is held exclusively fails with the "restoring" message rather
        // than an error about damage.
        TDM waiting;
        QVERIFY(!waiting.ok());
        QCOMPARE(messages.texts(),
                 QStringList{"数据文件夹 " + DataPath + " 正在恢复每日备份，请稍后再启动本软件。"});
    }

    void folderIsMadePrivate() {
        // A portable folder unpacked with the usual rights.
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                          QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QDir(folder->dataPath()).mkdir("Backup"));
        // A file inside a subfolder must be made private too.
        QVERIFY(WriteFile(folder->file("Backup/keys.ini"), "x"));
        for (const QString& name : QDir(folder->dataPath()).entryList(QDir::Files))
            QVERIFY(QFile::setPermissions(folder->file(name), open));
        QVERIFY(QFile::setPermissions(folder->file("Backup/keys.ini"), open));
        QVERIFY(QFile::setPermissions(folder->dataPath(), open | QFile::ExeOwner | QFile::ExeUser |
                                                              QFile::ExeGroup | QFile::ExeOther));
        this->open();
        QCOMPARE(QFileInfo(folder->dataPath()).permissions() & 0x0777, 0x0700);
        QCOMPARE(QFileInfo(folder->file("Backup")).permissions() & 0x0777, 0x0700);
        QCOMPARE(QFileInfo(folder->file("Backup/keys.ini")).permissions() & 0x0777, 0x0600);
        for (const QString& name : QDir(folder->dataPath()).entryList(QDir::Files))
            QCOMPARE(QFileInfo(folder->file(name)).permissions() & 0x0777, 0x0600);
    }

    void earlierDatabaseIsUpgraded() {
        // A file of the first version: no unique indexes, and rows that would break them; no
        // table for the password safe's keys.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old");
            db.setDatabaseName(folder->file("data.db"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Makes the file look like one of the first version: the unique indexes and the vault
            // table are dropped and user_version is set to 0. It also adds the old index, user
            // names that differ only in case, and repeated options for one user.
            for (const char* sql :
                 {"Drop Index uxUserName", "Drop Index uxOptionsUserOption", "Drop Table tblVault",
                  "PRAGMA user_version = 0",
                  "Create Index ixOptionsUser On tblOptions (FUserID, FOption)",
                  "Insert Into tblUser(FID, FName) Values(1, 'Ann'), (2, 'ann'), (3, 'Bob')",
                  "Insert Into tblOptions(FOption, FValue, FUserID) Values('Skin', '1', 1), "
                  "('Skin', '2', 1), ('Skin', '5', 3)"})
                QVERIFY2(q.exec(sql), sql);
            db.close();
        }
        QSqlDatabase::removeDatabase("old");
        open();
        QCOMPARE(dm->GetUserName(1), QStringLiteral("Ann"));
        // The upgrade keeps the first name and appends "(FID)" to a name that would clash with it
        // when case is ignored.
        QCOMPARE(dm->GetUserName(2), QStringLiteral("ann(2)"));
        QCOMPARE(dm->GetUserName(3), QStringLiteral("Bob"));
        QCOMPARE(SqlInt("Select Count(*) From tblOptions Where FUserID=1"), 1);
        QCOMPARE(OptionText(Opt::Skin), QStringLiteral("2"));  // the newest row stays
        // The new unique index on names ignores case, so 'BOB' clashes with 'Bob'.
        QVERIFY(!Exec("Insert Into tblUser(FName) Values('BOB')"));
        QVERIFY(!Exec("Insert Into tblOptions(FOption, FValue, FUserID) Values('Skin', '3', 1)"));
        // The old, non-unique index is dropped by the upgrade.
        QCOMPARE(SqlInt("Select Count(*) From sqlite_master Where name='ixOptionsUser'"), 0);
        QCOMPARE(SqlInt("PRAGMA user_version"), BuiltInSchemaVersion());
        QVERIFY(
            Exec("Insert Into tblVault(FUserID, FVersion, FOpsLimit, FMemLimit, FSalt, FKey) "
                 "Values(1, 1, 1, 8192, x'00', x'00')"));
        // The template is at the built-in version, so that nothing is upgraded there.
        const QString made = QStringLiteral(PXA_TEMPLATE_DIR) + "/data.db";
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "template");
        db.setDatabaseName(made);
        // Opened read-only, so checking the template cannot change it.
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QVERIFY(db.open());
        QSqlQuery version(db);
        QVERIFY(version.exec("PRAGMA user_version") && version.next());
        QCOMPARE(version.value(0).toInt(), BuiltInSchemaVersion());
        // The query is finished before close, so the connection holds no open statement.
        version.finish();
        db.close();
    }

    void cliCheck_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("intact") << "" << 0 << "ok\n"
                                << "";
        QTest::newRow("damaged page") << "page" << 1 << ""
                                      << "pxa-cli: " + Msg20010 + "\n";
        QTest::newRow("credential file") << "Citys.dat" << 1 << ""
                                         << "pxa-cli: " + Msg20011 + "\n";
        QTest::newRow("no folder") << "folder" << 1 << ""
                                   << "";
    }

    void cliCheck() {
        QFETCH(QString, damage);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        if (damage == "page") QVERIFY(DamagePage(folder->file("data.db"), 2));
        if (damage == "Citys.dat") QVERIFY(WriteFile(folder->file("Citys.dat"), "x"));
        // The "folder" row points at a path that does not exist.
        const QString dir = damage == "folder" ? folder->root() + "none" : folder->dataPath();
        QProcess cli;
        // PXA_CLI is the path of the command-line tool. It is given 30 seconds to finish.
        cli.start(PXA_CLI, {"check", dir});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), status);
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()), out);
        const QString said = QString::fromUtf8(cli.readAllStandardError());
        // Where no exact error text is expected, a failure must still begin with the tool's
        // prefix.
        if (!err.isEmpty())
            QCOMPARE(said, err);
        else if (status != 0)
            QVERIFY(said.startsWith("pxa-cli: "));
    }

    // A data file that is a FIFO or a device, or far larger than the file could be, ends the
    // start like a damaged one. Nothing may wait on it or read it without end: the start runs
    // in a child process with a deadline.
    void specialFilesInDataFolder_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("Citys.dat is a FIFO") << "Citys.dat"
                                             << "fifo" << Msg20011;
        QTest::newRow("Citys.dat links to a device") << "Citys.dat"
                                                     << "device" << Msg20011;
        QTest::newRow("keys.ini is a FIFO") << "keys.ini"
                                            << "fifo" << Msg20010;
        QTest::newRow("keys.ini links to a device") << "keys.ini"
                                                    << "device" << Msg20010;
        QTest::newRow("keys.ini of 64 KiB and more") << "keys.ini"
                                                     << "huge" << Msg20010;
    }

    void specialFilesInDataFolder() {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString path = folder->file(file);
        // The content is kept before removal; only the "huge" case uses it.
        QByteArray content = ReadFile(path);
        QVERIFY(QFile::remove(path));
        if (kind == "fifo") {
            QVERIFY(MakeFifo(path));
        } else if (kind == "device") {
            // A symlink to /dev/zero, which never ends when read.
            QVERIFY(QFile::link("/dev/zero", path));
        } else {
            // Every key is there; only the size is wrong.
            while (content.size() <= 64 * 1024) content += "; " + QByteArray(78, '-') + "\n";
            QVERIFY(WriteFile(path, content));
        }

        // An answer starting with "opened" makes a start that wrongly succeeds fail the compare.
        // shown is empty when the child blocked past the deadline or crashed.
        const auto shown = RunWithDeadline([] {
            MessageRecorder messages;
            ResetTerminateRequest();
            TDM broken;
            return (broken.ok() ? QStringLiteral("opened\n") : QString()) +
                   messages.texts().join(u'\n');
        });
        QVERIFY2(shown, "the start blocked, kept reading or crashed");
        QCOMPARE(*shown, message);
    }

    // keys.ini in the plain INI form a person might edit it to.
    void keysFileForms() {
        const QString path = folder->file("keys.ini");
        // The file has a byte order mark and CRLF line ends. It also has a section other than
        // [keys], whose credential must be ignored, and blanks to trim. It holds comments with ';'
        // and '#', a quoted value with escaped quotes and backslash, a comment after a number, and
        // a value that contains '='.
        QVERIFY(WriteFile(path,
                          "\xEF\xBB\xBF; keys\r\n"
                          "[other]\r\ncredential=wrong\r\n"
                          "[keys]\r\n"
                          "  credential = abc  \r\n"
                          "# a comment\r\n"
                          "pwsafe=\"a;b \\\"c\\\" \\\\\"\r\n"
                          "autologin=65535 ; the largest\r\n"
                          "lock=0\r\nbackup=7\r\ndatabase=x=y\r\n"));
        QString why;
        const auto keys = AppKeys::load(path, &why);
        QVERIFY2(keys, qPrintable(why));
        QCOMPARE(keys->credential, QStringLiteral("abc"));
        QCOMPARE(keys->pwSafe, QStringLiteral("a;b \"c\" \\"));
        QCOMPARE(keys->autoLogin, quint16(65535));
        QCOMPARE(keys->lock, quint16(0));
        QCOMPARE(keys->backup, quint16(7));
        QCOMPARE(keys->databasePassword, QStringLiteral("x=y"));

        QVERIFY(WriteFile(
            path,
            "[keys]\ncredential=a\npwsafe=b\nautologin=65536\nlock=1\nbackup=2\ndatabase=c\n"));
        QVERIFY(!AppKeys::load(path, &why));
        QVERIFY(why.contains(path));
    }

    // Skins: a style sheet of up to 1 MiB is applied; anything else leaves the look as it is,
    // at once (the check runs in a child process with a deadline).
    void skins_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("outcome");  // LoadSkin's answer, then the length applied
        QTest::newRow("style sheet") << "sheet"
                                     << "1 25";
        // The limit is inclusive: exactly 1048576 bytes are applied, and one byte more is refused.
        QTest::newRow("exactly 1 MiB") << "limit"
                                       << "1 1048576";
        QTest::newRow("1 MiB and a byte") << "over"
                                          << "0 -1";
        QTest::newRow("missing") << "missing"
                                 << "0 -1";
        QTest::newRow("FIFO") << "fifo"
                              << "0 -1";
        QTest::newRow("link to a device") << "device"
                                          << "0 -1";
    }

    void skins() {
        QFETCH(QString, kind);
        QFETCH(QString, outcome);
        open();
        QTemporaryDir program;
        // The share path is moved to a temporary program folder. It is set back after the child
        // returns and before QVERIFY2, so a failure does not leave it changed.
        const QString savedSharePath = SharePath;
        SharePath = program.path() + u'/';
        QVERIFY(QDir(program.path()).mkdir("skin"));
        // A skin named N is read from SharePath/skin/N.pxk.
        const QString path = program.filePath("skin/蓝色.pxk");
        if (kind == "sheet")
            QVERIFY(WriteFile(path, "QWidget { color: blue; }\n"));
        else if (kind == "limit" || kind == "over")
            QVERIFY(WriteFile(path, QByteArray(1024 * 1024 + (kind == "over" ? 1 : 0), ' ')));
        else if (kind == "fifo")
            QVERIFY(MakeFifo(path));
        else if (kind == "device")
            QVERIFY(QFile::link("/dev/zero", path));

        const auto answer = RunWithDeadline([this] {
            qsizetype applied = -1;
            // Records the length of the sheet instead of styling anything; -1 means the applier
            // was never called.
            SetSkinApplier([&applied](const QString& sheet) {
                applied = sheet.size();
                return true;
            });
            const bool loaded = dm->LoadSkin(QStringLiteral("蓝色"));
            return QStringLiteral("%1 %2").arg(int(loaded)).arg(applied);
        });
        SharePath = savedSharePath;
        QVERIFY2(answer, "loading the skin blocked, kept reading or crashed");
        QCOMPARE(*answer, outcome);
    }

    void options() {
        open();
        SetCurUser(2);
        SetOption(Opt::HourWarn, true);  // another user's row must not be seen by user 1
        SetCurUser(1);
        QVERIFY(OptionText(Opt::HourWarn).isNull());
        QCOMPARE(Option(Opt::HourWarn), false);

        // Blanks around a number are ignored.
        SqlExec("Insert Into tblOptions(FOption, FValue, FUserID) Values('TimeOut', '  12 ', 1)");
        QCOMPARE(Option(Opt::TimeOut), 12);
        SqlExec("Update tblOptions Set FValue='十二' Where FOption='TimeOut'");
        // Text that is not a number gives 6 for TimeOut.
        QCOMPARE(Option(Opt::TimeOut), 6);

        // Update of an existing key changes its row only; a new key adds exactly one row.
        const int before = SqlInt("Select Count(*) From tblOptions");
        SetOption(Opt::TimeOut, 30);
        QCOMPARE(SqlInt("Select Count(*) From tblOptions"), before);
        QCOMPARE(Option(Opt::TimeOut), 30);
        SetOption(Opt::Skin, 2);
        QCOMPARE(SqlInt("Select Count(*) From tblOptions"), before + 1);
        QCOMPARE(SqlInt("Select Count(*) From tblOptions Where FOption='Skin' And FUserID=1"), 1);
        SetOption(Opt::AutoDel, true);
        QCOMPARE(OptionText(Opt::AutoDel), QStringLiteral("1"));
        SetOption(Opt::AutoDel, false);
        QCOMPARE(OptionText(Opt::AutoDel), QStringLiteral("0"));
        // A text is read without surrounding blanks.
        PutOptionText(Opt::NetSendListen, " all ");
        QCOMPARE(Option(Opt::NetSendListen), QStringLiteral("all"));

        // LoadOptions reads TimeOut only when AutoClose is on.
        TimeOut = 99;
        // AutoClose is off at this point, so TimeOut keeps 99.
        LoadOptions();
        QCOMPARE(TimeOut, 99);
        QCOMPARE(HelpID, 1);
        SetOption(Opt::AutoClose, true);
        LoadOptions();
        QVERIFY(AutoClose);
        QCOMPARE(TimeOut, 30);
    }

    void textsAreStoredExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("double quote") << "say \"hi\"";
        QTest::newRow("single quote") << "it's";
        QTest::newRow("percent and star") << "100% *done*";
        QTest::newRow("chinese") << "工作日志·会议";
        // Stored exactly, through bound values; the count at the end shows that no statement
        // inside it ran.
        QTest::newRow("sql-looking") << "x\"; Delete From tblUser; --";
    }

    void textsAreStoredExactly() {
        QFETCH(QString, text);
        open();
        MessageRecorder messages;
        SetOption(Opt::WarnLater, text);
        QCOMPARE(Option(Opt::WarnLater), text);
        const int id = AddUser(text);
        QCOMPARE(dm->GetUserName(id), text);
        SqlExec("Insert Into tblClass(FName, FType, FUserID) Values(?, 2, ?)", {text, id});
        const auto classes = dm->OpenClassList(2, id);
        QVERIFY(classes);
        QStringList names;
        // The shared groups of type 2 come first, so the user's own group is last.
        for (const TDM::ClassItem& c : *classes) names << c.name;
        QCOMPARE(names.last(), text);
        QVERIFY(names.size() >= 2);  // the shared groups come first
        QVERIFY(messages.entries.isEmpty());
        QCOMPARE(SqlInt("Select Count(*) From tblUser"), 1);
    }

    void defaultUser() {
        open();
        auto users = dm->LoadUserNames();
        QVERIFY(users);
        QCOMPARE(users->defaultIndex, -1);
        QVERIFY(users->names.isEmpty());
        // Users 2 and 4 are marked as default. defaultIndex is zero-based, so 3 is the fourth
        // user.
        for (int i = 1; i <= 6; ++i) AddUser(QStringLiteral("用户%1").arg(i), i == 2 || i == 4);
        users = dm->LoadUserNames();
        QCOMPARE(users->defaultIndex, 3);  // the last marked row wins
        QCOMPARE(users->names.size(), 6);
        SetDefaultUser(5);
        QCOMPARE(SqlInt("Select Count(*) From tblUser Where FIsDefault<>0"), 1);
        QCOMPARE(SqlInt("Select FID From tblUser Where FIsDefault<>0"), 5);
        // An ID with no user clears every mark and sets none.
        SetDefaultUser(77);
        QCOMPARE(SqlInt("Select Count(*) From tblUser Where FIsDefault<>0"), 0);
        QCOMPARE(dm->GetUserName(77), QString());
    }

    // The IDs 1 to 13 exist. Any other ID, or one whose row is missing, falls back to tip 1.
    void helpTips_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("dropSeven");
        QTest::addColumn<int>("expected");
        QTest::newRow("5") << 5 << false << 5;
        QTest::newRow("13") << 13 << false << 13;
        QTest::newRow("0 → 1") << 0 << false << 1;
        QTest::newRow("14 → 1") << 14 << false << 1;
        QTest::newRow("missing 7 → 1") << 7 << true << 1;
    }

    void helpTips() {
        QFETCH(int, id);
        QFETCH(bool, dropSeven);
        QFETCH(int, expected);
        open();
        if (dropSeven) SqlExec("Delete From tblHelp Where FID=7");
        // The expected row is read straight from the table, to compare with GetHelpTip.
        QSqlQuery q = SqlExec("Select FTitle, FText From tblHelp Where FID=?", {expected});
        QVERIFY(q.next());
        const auto tip = dm->GetHelpTip(id);
        QVERIFY(tip);
        QCOMPARE(tip->title, q.value(0).toString());
        QCOMPARE(tip->text, q.value(1).toString());
    }

    void helpTipsEmptyTable() {
        open();
        SqlExec("Delete From tblHelp");
        // An empty table still gives a tip, with empty text, rather than a failure.
        const auto tip = dm->GetHelpTip(3);
        QVERIFY(tip);
        QVERIFY(tip->text.isEmpty());
    }

    void hasRecordsAndQueryIsEmpty() {
        open();
        // Each valueOr default is the opposite of the expected value, so a failed query cannot
        // pass.
        QCOMPARE(dm->HasRecords("tblHotKey", "FUserID", 0).valueOr(false), true);
        QCOMPARE(dm->HasRecords("tblWarn", "FUserID", 1).valueOr(true), false);
        // A table name that holds a statement, or a table that does not exist, is refused with a
        // database failure rather than run.
        for (const char* bad : {"tblUser; Drop Table tblUser", "tblNothing"}) {
            const auto refused = dm->HasRecords(bad, "FID", 1);
            QVERIFY(!refused);
            QVERIFY(refused.message().startsWith("数据库操作失败："));
        }
        QVERIFY(QueryIsEmpty("Select * From tblUser"));
        QVERIFY(!QueryIsEmpty("Select * From tblHelp Where FID=?", {3}));
        // A query that fails counts as empty too.
        QVERIFY(QueryIsEmpty("Select * From tblNothing"));
    }

    void deleteAndMoveUsers() {
        open();
        const int a = AddUser("甲");
        const int b = AddUser("乙");
        for (const char* table :
             {"tblHotKey", "tblUrlClass", "tblWarn", "tblWorkLog", "tblTxl", "tblPrivate"})
            SqlExec(QStringLiteral("Insert Into %1(FUserID) Values(?)").arg(table), {a});
        SqlExec("Insert Into tblClass(FName, FType, FUserID) Values('mine', 1, ?)", {a});
        SqlExec("Insert Into tblUrl(FClassID, FUrl, FUserID) Values(1, 'x', ?)", {a});
        SqlExec("Insert Into tblOptions(FOption, FValue, FUserID) Values('Skin', '1', ?)", {a});

        // tblPrivate, tblHotKey and tblOptions stay with a; the other tables move to b.
        QVERIFY(dm->MoveUserData(QString::number(a), QString::number(b)));
        for (const char* table :
             {"tblUrl", "tblUrlClass", "tblClass", "tblTxl", "tblWorkLog", "tblWarn"})
            QCOMPARE(
                SqlInt(QStringLiteral("Select Count(*) From %1 Where FUserID=?").arg(table), {b}),
                1);
        QCOMPARE(SqlInt("Select Count(*) From tblPrivate Where FUserID=?", {a}), 1);
        QCOMPARE(SqlInt("Select Count(*) From tblHotKey Where FUserID=?", {a}), 1);
        QCOMPARE(SqlInt("Select Count(*) From tblOptions Where FUserID=?", {a}), 1);
        // The safe's entries move through the caller's step, in the same transaction: a step
        // that fails takes everything back.
        SqlExec("Insert Into tblWorkLog(FUserID) Values(?)", {a});
        // The failing step rolls back the whole move, so the new work log row stays with a.
        QVERIFY(!dm->MoveUserData(QString::number(a), QString::number(b),
                                  [] { return Status(Failure{"步骤失败"}); }));
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {a}), 1);
        // The step runs in the move's transaction, and here it carries tblPrivate across.
        QVERIFY(dm->MoveUserData(QString::number(a), QString::number(b), [a, b] {
            return Exec("Update tblPrivate Set FUserID=? Where FUserID=?", {b, a}).status();
        }));
        QCOMPARE(SqlInt("Select Count(*) From tblPrivate Where FUserID=?", {b}), 1);
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {b}), 2);
        SqlExec(
            "Insert Into tblVault(FUserID, FVersion, FOpsLimit, FMemLimit, FSalt, FKey) "
            "Values(?, 1, 1, 8192, x'00', x'00')",
            {b});

        // Deleting b drops every row of b (its reminders' actions too), the user row and its
        // credential record, without touching the file's time stamp; a's rows stay.
        SqlExec("Insert Into tblOptions(FOption, FValue, FUserID) Values('Skin', '2', ?)", {b});
        SqlExec("Insert Into tblHotKey(FName, FUserID) Values('mine', ?)", {b});
        SqlExec(
            "Insert Into tblWarnExe(FWarnID, FExeType) Select FID, 0 From tblWarn Where FUserID=?",
            {b});
        SqlExec("Insert Into tblWarn(FText, FUserID) Values('keep', ?)", {a});
        SqlExec(
            "Insert Into tblWarnExe(FWarnID, FExeType) Select FID, 3 From tblWarn Where FUserID=?",
            {a});
        // Hashing is made cheap before records are added.
        SetPasswordHashStrength(HashStrength::Minimum);
        QVERIFY(dm->AddCredential(a, "pa"));
        QVERIFY(dm->AddCredential(b, "pb"));
        // The stamp is in whole seconds. It is set through a file opened for append, which leaves
        // the content unchanged.
        const QDateTime stamp(QDate(2020, 5, 6), QTime(7, 8, 10));
        {
            QFile f(dm->credentialFile());
            QVERIFY(f.open(QIODevice::Append));
            QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        QVERIFY(dm->DeleteUser(b));
        QCOMPARE(SqlInt("Select Count(*) From tblUser"), 1);
        // b has no rows left in any table, and a's rows are still there.
        for (const char* table : {"tblUrl", "tblUrlClass", "tblClass", "tblTxl", "tblWorkLog",
                                  "tblWarn", "tblPrivate", "tblVault", "tblOptions", "tblHotKey"}) {
            QCOMPARE(
                SqlInt(QStringLiteral("Select Count(*) From %1 Where FUserID=?").arg(table), {b}),
                0);
            QVERIFY(SqlInt(QStringLiteral("Select Count(*) From %1 Where FUserID=?").arg(table),
                           {a}) <= 1);
        }
        // Only a's reminder action remains; b's were deleted with b's reminders.
        QCOMPARE(SqlInt("Select Count(*) From tblWarnExe"), 1);
        QCOMPARE(SqlInt("Select Count(*) From tblWarnExe e Join tblWarn w On w.FID=e.FWarnID "
                        "Where w.FUserID=?",
                        {a}),
                 1);
        QCOMPARE(SqlInt("Select Count(*) From tblOptions Where FUserID=?", {a}), 1);
        QCOMPARE(SqlInt("Select Count(*) From tblHotKey Where FUserID=?", {a}), 1);
        QCOMPARE(QFileInfo(dm->credentialFile()).lastModified(), stamp);
        const auto onDisk = Recordset::load(dm->credentialFile(), nullptr);
        QVERIFY(onDisk);
        // The file keeps only a's record.
        QCOMPARE(onDisk->rowCount(), 1);
        QCOMPARE(onDisk->intValue(0, 0), a);
        // The shared class rows stay.
        QCOMPARE(SqlInt("Select Count(*) From tblClass Where FUserID=0"), 9);  // shared rows stay
    }

    void deleteUserIsAllOrNothing() {
        open();
        const int a = AddUser("甲");
        SqlExec("Insert Into tblClass(FName, FType, FUserID) Values('mine', 1, ?)", {a});
        SqlExec("Insert Into tblWorkLog(FUserID, FTitle) Values(?, 'kept')", {a});
        SetPasswordHashStrength(HashStrength::Minimum);
        QVERIFY(dm->AddCredential(a, "pa"));
        const Status failed = [&] {
            // A full disk with no count, so the rewrite of the credential file fails.
            const FullDisk full;  // the credential file cannot be rewritten
            return dm->DeleteUser(a);
        }();
        QVERIFY(!failed);
        QVERIFY(failed.message().contains("Citys.dat"));
        // Because the file could not be rewritten, the user row and the user's data rows stay as
        // they were.
        QCOMPARE(SqlInt("Select Count(*) From tblUser"), 1);
        QCOMPARE(SqlInt("Select Count(*) From tblClass Where FUserID=?", {a}), 1);
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {a}), 1);
        QVERIFY(dm->CheckPassword(a, "pa"));
    }
};

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
