#pragma once
// Statements on the connection ACMain. Values are always bound, never pasted into the text.
// Failures come back as values (Result, Status): nothing here throws.

#include "Result.h"

#include <QSqlDatabase>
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

// "数据库操作失败：" and the driver's reason, for a query or a connection that failed.
Failure DatabaseFailure(const QSqlQuery& query);
Failure DatabaseFailure(const QSqlDatabase& db);

// A transaction on ACMain that is rolled back unless commit() succeeds; for routines that must
// change several rows (or rows and a file) all together or not at all.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether the transaction could be begun; began().message() says why not.
    const Status& began() const { return began_; }
    Status commit();

private:
    QSqlDatabase db_;
    Status began_;
    bool open_ = false;
};

// LIKE pattern that matches `text` literally (with "ESCAPE '\'").
QString LikeLiteral(const QString& text);
