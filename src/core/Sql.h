#pragma once
// Statements on the connection ACMain. Values are always bound, never pasted into the text.
// Failures come back as values (Result, Status): nothing here throws.

#include "Result.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <initializer_list>

inline constexpr char ACMainName[] = "ACMain";

QSqlDatabase ACMain();

// Prepares `sql` on ACMain, binds `values` to its "?" placeholders in order and runs it.
// Returns false on failure; `query` keeps the error.
bool TryExec(QSqlQuery& query, const QString& sql, std::initializer_list<QVariant> values = {});
// The same, answering the query positioned before its first row, or the failure.
Result<QSqlQuery> Exec(const QString& sql, std::initializer_list<QVariant> values = {});
// The same on another connection (or ACMain handed over explicitly).
Result<QSqlQuery> ExecOn(QSqlDatabase db, const QString& sql,
                         std::initializer_list<QVariant> values = {});

// What kind of trouble a database error is. Only Damaged means the data itself is broken; the
// others leave every row intact and go away once their cause does.
enum class DatabaseFault { Damaged, NoPermission, DiskFull, InUse, Other };
DatabaseFault FaultOf(const QSqlError& error);

// Message 20010 as the program shows it for a damaged database (reinstall).
QString DamagedDatabaseMessage();
// Message 20010 for a database that cannot be used at start: the damaged-data text for
// Damaged, else the number with the real reason and the assurance that the data is intact,
// so that nobody throws a good data folder away.
QString UnusableDatabaseMessage(const QSqlError& error, const QString& file);

// A failed statement or connection as the user is told it: "数据库操作失败：" with the reason
// in Chinese. A damaged database is a different matter: it shows message 20010 once and asks
// the program to end, and the failure carries that message.
Failure DatabaseFailure(const QSqlQuery& query);
Failure DatabaseFailure(const QSqlDatabase& db);

// A transaction on ACMain that is rolled back unless commit() succeeds; for routines that must
// change several rows (or rows and a file) all together or not at all (Write: the write lock
// is taken at the start, waiting for other programs as long as the busy timeout allows), or
// read several tables as one snapshot while other programs write (Read).
class Transaction {
public:
    enum class Kind { Write, Read };
    explicit Transaction(Kind kind = Kind::Write);
    // The same on the connection `db`.
    explicit Transaction(QSqlDatabase db, Kind kind = Kind::Write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether the transaction could be begun; began().message() says why not.
    const Status& began() const { return began_; }
    Status commit();

private:
    void rollback();

    QSqlDatabase db_;
    Status began_;
    bool open_ = false;
};

// A condition that finds `text` anywhere in `column`, every character taken literally ("50%",
// "a_b", a backslash; letters A-Z in either case, as LIKE compares them), with the value to
// bind to its one placeholder:
//   const LikeClause like = ContainsText(QStringLiteral("FTitle"), keyword);
//   Exec("Select FID From tblWorkLog Where " + like.sql, {like.value});
// `column` is a name of the program's own, possibly with its table ("t.FName"); anything but
// letters, digits, "_" and "." gives a condition that matches nothing.
struct LikeClause {
    QString sql;     // "FTitle LIKE ? ESCAPE '\'"
    QVariant value;  // the pattern
};
LikeClause ContainsText(const QString& column, const QString& text);
