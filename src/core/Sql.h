#pragma once
// Statements on the connection ACMain. Values are always bound, never pasted into the text.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <initializer_list>
#include <stdexcept>

inline constexpr char ACMainName[] = "ACMain";

// A failure of the database or of a data file that the routine does not handle itself. It
// travels to the caller; the application's event dispatch shows it in an error box and the
// program goes on.
class DataError : public std::runtime_error {
public:
    explicit DataError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

QSqlDatabase ACMain();

// Prepares `sql` on ACMain, binds `values` to its "?" placeholders in order and runs it.
// Returns false on failure (nothing thrown); `query` keeps the error.
bool TryExec(QSqlQuery& query, const QString& sql, std::initializer_list<QVariant> values = {});
// The same, but throws DataError on failure.
QSqlQuery Exec(const QString& sql, std::initializer_list<QVariant> values = {});

// LIKE pattern that matches `text` literally (with "ESCAPE '\'").
QString LikeLiteral(const QString& text);
