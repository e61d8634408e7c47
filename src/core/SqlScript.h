#pragma once
// Running the schema and row scripts of resources/, and checking a database against the
// schema the program was built with.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Splits a script into statements at ";" outside quotes; "--" comments are dropped.
QStringList SplitSqlScript(const QString& script);

// Runs every statement of `script` on `db` in one transaction; false (with the reason) on the
// first failure, after which nothing of the script is kept.
bool RunSqlScript(QSqlDatabase db, const QString& script, QString* error);

// The schema script compiled into the program.
QString BuiltInSchema();

// True when `db` is readable and holds every table of the built-in schema with at least its
// columns. `error` says what is missing.
bool CheckSchema(QSqlDatabase db, QString* error);

// Brings a data.db of an earlier version up to the built-in schema, in one transaction:
// the unique indexes on user names (NOCASE) and on each user's options. Rows that would break
// them are settled first: of several option rows of one user and key the newest stays, and a
// user whose name repeats an older user's gets its id appended ("张三(7)") so that both can
// still sign in. Nothing is done when the indexes exist. False with `error` on failure.
bool UpgradeDatabase(QSqlDatabase db, QSqlError* error);
