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
