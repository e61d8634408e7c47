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

// The schema version of the built-in schema (PRAGMA user_version of a new data.db).
int BuiltInSchemaVersion();

// True when `db` is readable and holds every table of the built-in schema with at least its
// columns, leaving out what the upgrade steps after the database's own version bring. `error`
// says what is missing.
bool CheckSchema(QSqlDatabase db, QString* error);

// Brings a data.db of an earlier version up to the built-in schema: every step after its
// version, then the new version, in one transaction (nothing changes when a step fails). A
// database of this version or a later one is left alone. False with `error` on failure.
bool UpgradeDatabase(QSqlDatabase db, QSqlError* error);
