/*
 * Exercises the SQL helpers, the Chinese error texts and folder creation, each slot against a
 * fresh test database. Every slot opens an OpenDataModule and checks ok() before SqlExec, Exec,
 * SqlInt or Transaction touch it. OtherProgram opens a second named QSQLITE connection to the same
 * data.db so that it acts as a concurrent program. The lock and snapshot tests depend on a fixed
 * order: the Transaction begins, then the other connection acts, then the Transaction commits. The
 * error tests feed hand-built QSqlError values or real file failures into FaultOf, SqlErrorText,
 * ErrnoText and FileErrorText and compare the texts exactly.
 */
#include "core/DMUnit.h"
#include "core/ErrorText.h"
#include "core/Sql.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// No driver's English words: a message may name files and numbers, never "database is locked".
bool HasEnglishWords(const QString& text) {
    // Three or more ASCII letters in a row count as an English word. For example, "数据库错误（代码 99）"
    // has no match, while "database is locked" matches at "database". The pattern is static, so it
    // is built only once.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    return word.match(text).hasMatch();
}

// Runs `work` on a connection of its own to the data folder's database, as another program.
template <class Work>
void OtherProgram(Work work, const QString& options = QString()) {
    {
        // The inner block ends `other`'s lifetime before removeDatabase runs; Qt warns about
        // removing a connection that a live QSqlDatabase still refers to.
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(DataPath + QStringLiteral("data.db"));
        // The options are empty by default. Callers pass QSQLITE_BUSY_TIMEOUT=0 so that a locked
        // database is refused at once instead of waited for.
        other.setConnectOptions(options);
        // A failing QVERIFY here marks the test failed and returns from OtherProgram only; the
        // calling slot goes on.
        QVERIFY(other.open());
        work(other);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

}  // namespace

class TestSql : public QObject {
    Q_OBJECT

private slots:
    void containsTextIsLiteral_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("percent") << "50%" << QStringList{"50%"};
        QTest::newRow("underscore") << "a_b" << QStringList{"a_b"};
        QTest::newRow("backslash") << "\\" << QStringList{"a\\b"};
        QTest::newRow("quote") << "O'B" << QStringList{"O'Brien"};
        QTest::newRow("letters in either case") << "AXB" << QStringList{"axb"};
        // The order follows byte values: '%' sorts before '0', so "50%" comes before "500". 'O'
        // sorts before 'a', and '\' before '_' before 'x'.
        QTest::newRow("empty finds all")
            << "" << QStringList{"50%", "500", "O'Brien", "a\\b", "a_b", "axb"};
    }

    void containsTextIsLiteral() {
        QFETCH(QString, keyword);
        QFETCH(QStringList, found);
        OpenDataModule data;
        QVERIFY(data.ok());
        // Each wildcard name sits beside one it would wrongly match if read as a pattern: "500"
        // for "50%" and "axb" for "a_b".
        for (const char* name : {"50%", "500", "a_b", "axb", "a\\b", "O'Brien"})
            SqlExec("Insert Into tblUser(FName) Values(?)", {QString::fromUtf8(name)});
        // The clause's sql goes into the query text, and its value is bound as the single
        // parameter.
        const LikeClause like = ContainsText("FName", keyword);
        auto q =
            Exec("Select FName From tblUser Where " + like.sql + " Order By FName", {like.value});
        // q tests false on failure and carries a message, which is shown with the failed check.
        QVERIFY2(q, qPrintable(q.message()));
        QStringList names;
        while (q->next()) names << q->value(0).toString();
        QCOMPARE(names, found);
    }

    void foreignColumnMatchesNothing() {
        OpenDataModule data;
        QVERIFY(data.ok());
        SqlExec("Insert Into tblUser(FName) Values('x')");
        // A column name that carries SQL of its own must yield a clause that matches no row. If it
        // were pasted in, "Or (1=1)" would make the count 1.
        const LikeClause like = ContainsText("FName) Or (1=1", "x");
        auto q = Exec("Select Count(*) From tblUser Where " + like.sql, {like.value});
        QVERIFY2(q, qPrintable(q.message()));
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toInt(), 0);
    }

    // A writer holds the write lock from its start: another program that wants to write waits
    // for it (and is refused here, where it does not wait at all), instead of the writer
    // failing at its first write when the other one got in between.
    void writerLocksAtItsStart() {
        OpenDataModule data;
        QVERIFY(data.ok());
        // A Transaction without a kind is the writing one. began() must succeed before the other
        // connection tries, so the lock is already held.
        Transaction writing;
        QVERIFY(writing.began());
        OtherProgram(
            [](QSqlDatabase& other) {
                QSqlQuery q(other);
                // With a zero busy timeout the insert fails at once, and its error must be classed
                // as InUse.
                QVERIFY(!q.exec(QStringLiteral("Insert Into tblUser(FName) Values('other')")));
                QCOMPARE(FaultOf(q.lastError()), DatabaseFault::InUse);
            },
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        // The own insert still works after the refusal, and the final count of 1 shows that the
        // other row never landed.
        SqlExec("Insert Into tblUser(FName) Values('mine')");
        QVERIFY(writing.commit());
        QCOMPARE(SqlInt("Select Count(*) From tblUser"), 1);
    }

    // A reader sees one state of the database however long it reads.
    void readerSeesOneSnapshot() {
        OpenDataModule data;
        QVERIFY(data.ok());
        // The count taken before the other program writes fixes the state this reader sees.
        Transaction reading(Transaction::Kind::Read);
        QVERIFY(reading.began());
        QCOMPARE(SqlInt("Select Count(*) From tblUser"), 0);
        OtherProgram([](QSqlDatabase& other) {
            QVERIFY(
                QSqlQuery(other).exec(QStringLiteral("Insert Into tblUser(FName) Values('x')")));
        });
        // The count is still 0 although the other connection has stored its row. Only after the
        // commit does the count reach 1.
        QCOMPARE(SqlInt("Select Count(*) From tblUser"), 0);
        QVERIFY(reading.commit());
        QCOMPARE(SqlInt("Select Count(*) From tblUser"), 1);
    }

    // A commit that fails says why in Chinese (Qt's own commit keeps only "Unable to commit
    // transaction" and the driver's words).
    void failedCommitIsToldInChinese() {
        OpenDataModule data;
        QVERIFY(data.ok());
        SqlExec("PRAGMA foreign_keys = ON");
        SqlExec("Create Temp Table parent(id Integer Primary Key)");
        // Because the check is deferred, inserting an orphan row succeeds and the failure comes
        // only at commit, which is the case under test.
        SqlExec(
            "Create Temp Table child(pid Integer References parent(id) Deferrable Initially "
            "Deferred)");
        Transaction t;
        QVERIFY(t.began());
        SqlExec("Insert Into child(pid) Values(5)");
        // Status tests false on failure and carries the user's message.
        const Status committed = t.commit();
        QVERIFY(!committed);
        // The expected text is the general failure prefix followed by the same constraint reason
        // that databaseReasons expects.
        QCOMPARE(committed.message(), "数据库操作失败：数据与已有的记录冲突（如名称重复）");
        // The failed commit leaves nothing behind: the orphan row is gone.
        QCOMPARE(SqlInt("Select Count(*) From child"), 0);
    }

    // Database errors, with or without SQLite's code, as the user reads them.
    void databaseReasons_data() {
        // Each row pairs a driver code (empty when lost) and the driver text with a fault class
        // and a reason. The "code lost" rows show that the text alone must be enough.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("databaseText");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("reason");
        const int other = int(DatabaseFault::Other);
        QTest::newRow("full, with its code")
            << "13"
            << "database or disk is full" << int(DatabaseFault::DiskFull) << "磁盘空间已满";
        QTest::newRow("full, code lost")
            << ""
            << "database or disk is full" << int(DatabaseFault::DiskFull) << "磁盘空间已满";
        QTest::newRow("busy, extended code")
            << "517"
            << "database is locked" << int(DatabaseFault::InUse) << "数据文件正被其他程序占用";
        QTest::newRow("malformed, code lost") << ""
                                              << "database disk image is malformed"
                                              << int(DatabaseFault::Damaged) << "数据文件已被破坏";
        QTest::newRow("constraint") << "2067"
                                    << "UNIQUE constraint failed: tblUser.FName" << other
                                    << "数据与已有的记录冲突（如名称重复）";
        QTest::newRow("constraint, code lost")
            << ""
            << "FOREIGN KEY constraint failed" << other << "数据与已有的记录冲突（如名称重复）";
        // An unknown code falls to Other, and the reason quotes it: "99" becomes "数据库错误（代码 99）".
        QTest::newRow("unknown code") << "99"
                                      << "something new" << other << "数据库错误（代码 99）";
        // With no code and no known text, the row expects the generic "unavailable" reason.
        QTest::newRow("nothing known") << ""
                                       << "Unable to fetch row" << other << "数据库不可用";
    }
    void databaseReasons() {
        QFETCH(QString, code);
        QFETCH(QString, databaseText);
        QFETCH(int, fault);
        QFETCH(QString, reason);
        // The first argument is Qt's own commit text. It plays no part in any expected result;
        // only databaseText and code decide the outcome.
        const QSqlError error(QStringLiteral("Unable to commit transaction"), databaseText,
                              QSqlError::TransactionError, code);
        QCOMPARE(int(FaultOf(error)), fault);
        QCOMPARE(SqlErrorText(error), reason);
    }

    // The system's error numbers and file failures in Chinese.
    void systemReasons() {
        QCOMPARE(ErrnoText(EPERM), "操作不被允许");
        QCOMPARE(ErrnoText(EINVAL), "参数无效");
        QCOMPARE(ErrnoText(ENOSPC), "磁盘空间已满");
        QCOMPARE(ErrnoText(99999), "系统错误（错误号 99999）");
        // Every error number from 1 to 133 must give a text with no English word. On failure the
        // offending text is printed.
        for (int e = 1; e < 134; ++e)
            QVERIFY2(!HasEnglishWords(ErrnoText(e)), qPrintable(ErrnoText(e)));

        QTemporaryDir dir;
        // The parent folder "no" does not exist, so the open fails.
        QFile missing(dir.filePath("no/such.txt"));
        QVERIFY(!missing.open(QIODevice::WriteOnly));
        QCOMPARE(FileErrorText(missing), "文件或文件夹不存在");
        // Opening a folder for writing fails with its own reason.
        QFile folder(dir.path());
        QVERIFY(!folder.open(QIODevice::WriteOnly));
        QCOMPARE(FileErrorText(folder), "这是一个文件夹");
        // /dev/full opens but refuses every write for lack of space. Unbuffered makes write()
        // itself fail instead of a later flush. The check is skipped where the device cannot be
        // opened.
        QFile full(QStringLiteral("/dev/full"));
        if (full.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            QCOMPARE(full.write("x", 1), -1);
            QCOMPARE(FileErrorText(full), "磁盘空间已满");
        }
    }

    void makeFolder() {
        QTemporaryDir dir;
        // Missing parents are created too; the OwnerOnly result is checked on the middle folder.
        QVERIFY(MakeFolder(dir.filePath("a/b/c"), FolderAccess::OwnerOnly));
        // These are the group and other bits; the mask must come out empty.
        constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup |
                                              QFile::ExeGroup | QFile::ReadOther |
                                              QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFileInfo(dir.filePath("a/b")).permissions() & others, QFile::Permissions());
        // A folder that already exists counts as success.
        QVERIFY(MakeFolder(dir.filePath("a/b/c")));  // already there
        QVERIFY(WriteFile(dir.filePath("file"), "x"));
        // A file partway along the path gives one reason, and a file at the path itself gives
        // another. Both come after "无法创建文件夹 <path>：".
        QCOMPARE(MakeFolder(dir.filePath("file/sub")).message(),
                 "无法创建文件夹 " + dir.filePath("file/sub") + "：路径中有一部分不是文件夹");
        QCOMPARE(MakeFolder(dir.filePath("file")).message(),
                 "无法创建文件夹 " + dir.filePath("file") + "：已有同名的文件");
    }
};

QTEST_GUILESS_MAIN(TestSql)
#include "tst_sql.moc"
