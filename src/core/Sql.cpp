/*
 * Runs prepared statements on the ACMain connection, turns SQLite errors into Chinese messages for
 * the user, and wraps BEGIN, COMMIT and ROLLBACK in a scoped Transaction. FaultOf classifies an
 * error by its SQLite result code, and UnusableDatabaseMessage, DamagedDatabaseMessage and
 * DatabaseFailure build their text from that class. A Damaged fault found while the program runs
 * also triggers ShowErrorAndEnd. Exec, ExecOn and TryExec share one prepare-bind-exec path, and
 * ContainsText builds a LIKE condition whose pattern is bound.
 */
#include "Sql.h"

#include "DMUnit.h"
#include "DailyCopies.h"
#include "ErrorText.h"
#include "Globals.h"
#include "MessageSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSqlError>

QSqlDatabase ACMain() {
    // `false`: the named connection is fetched without opening it, so a closed connection stays
    // closed.
    return QSqlDatabase::database(QLatin1String(ACMainName), false);
}

bool TryExec(QSqlQuery& query, const QString& sql, std::initializer_list<QVariant> values) {
    // A failed prepare returns before anything is bound, and query.lastError() then describes the
    // prepare.
    if (!query.prepare(sql)) return false;
    // Values bind by position, in list order, to the "?" placeholders.
    for (const QVariant& v : values) query.addBindValue(v);
    return query.exec();
}

Result<QSqlQuery> Exec(const QString& sql, std::initializer_list<QVariant> values) {
    return ExecOn(ACMain(), sql, values);
}

Result<QSqlQuery> ExecOn(QSqlDatabase db, const QString& sql,
                         std::initializer_list<QVariant> values) {
    QSqlQuery query(db);
    // The failure is turned into the user's message here, which for a damaged database also starts
    // the program's end.
    if (!TryExec(query, sql, values)) return DatabaseFailure(query);
    return query;
}

namespace {

// This file's messages are looked up under the translation context "Sql".
QString tr(const char* text) {
    return QCoreApplication::translate("Sql", text);
}

// SQLite's result codes (the low byte of an extended code).
enum : int {
    SqlitePerm = 3,
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteIoErr = 10,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteCantOpen = 14,
    SqliteAuth = 23,
    SqliteNotADb = 26,
};

// A short Chinese reason for each known fault, with SqlErrorText(error) for Other.
QString ReasonText(DatabaseFault fault, const QSqlError& error) {
    switch (fault) {
        case DatabaseFault::Damaged:
            return tr("数据文件已被破坏");
        case DatabaseFault::NoPermission:
            return tr("没有写入数据文件的权限");
        case DatabaseFault::DiskFull:
            return tr("磁盘空间已满");
        case DatabaseFault::InUse:
            return tr("数据文件正被其他程序占用");
        case DatabaseFault::Other:
            break;
    }
    return SqlErrorText(error);
}

}  // namespace

DatabaseFault FaultOf(const QSqlError& error) {
    switch (SqliteCode(error)) {
        case SqliteCorrupt:
        case SqliteNotADb:
            return DatabaseFault::Damaged;
        case SqlitePerm:
        case SqliteReadOnly:
        case SqliteCantOpen:
        case SqliteAuth:
            return DatabaseFault::NoPermission;
        case SqliteFull:
            return DatabaseFault::DiskFull;
        case SqliteBusy:
        case SqliteLocked:
            return DatabaseFault::InUse;
        case SqliteIoErr:
            // A generic I/O error counts as DiskFull when DiskAlmostFull reports so for the data
            // folder, or for the temp folder while DataPath is unset; otherwise it stays Other.
            return DiskAlmostFull(DataPath.isEmpty() ? QDir::tempPath() : DataPath)
                       ? DatabaseFault::DiskFull
                       : DatabaseFault::Other;
        default:
            return DatabaseFault::Other;
    }
}

QString DamagedDatabaseMessage() {
    // Reinstalling brings back an empty database; a daily copy brings back the user's data.
    const auto copy = DataPath.isEmpty() ? std::nullopt : NewestIntactDailyCopy(DataPath);
    if (!copy) return tr("错误号：20010 数据文件已被破坏，请重新安装本软件以解决此问题！");
    return tr("错误号：20010 数据文件已被破坏。\n"
              "数据文件夹中有完好的每日备份，最近的一份是 %1 的（%2）。请退出本软件，在终端中运行\n"
              "%3\n"
              "恢复它（当前的数据文件会先移到备份文件夹中保存，不会删除），然后重新启动本软件。")
        .arg(copy->day.toString(QStringLiteral("yyyy-MM-dd")),
             QDir::toNativeSeparators(copy->folder), DailyRestoreCommand(DataPath, copy->day));
}

QString UnusableDatabaseMessage(const QSqlError& error, const QString& file) {
    const DatabaseFault fault = FaultOf(error);
    // Damaged is handled first, so it gets the same text as a damage found later, daily-copy
    // advice included.
    if (fault == DatabaseFault::Damaged) return DamagedDatabaseMessage();
    const QString shown = QDir::toNativeSeparators(file);
    switch (fault) {
        case DatabaseFault::NoPermission:
            return tr("错误号：20010 无法写入数据文件 %1：没有写入权限。\n"
                      "数据本身没有损坏：请检查数据文件夹及其中文件的权限，然后重新启动本软件。")
                .arg(shown);
        case DatabaseFault::DiskFull:
            return tr("错误号：20010 无法写入数据文件 %1：磁盘空间已满。\n"
                      "数据本身没有损坏：请腾出磁盘空间，然后重新启动本软件。")
                .arg(shown);
        case DatabaseFault::InUse:
            return tr("错误号：20010 数据文件 %1 正被其他程序占用。\n"
                      "数据本身没有损坏：请关闭占用它的程序，然后重新启动本软件。")
                .arg(shown);
        default:
            // Other lands here and takes its raw reason from SqlErrorText through ReasonText.
            return tr("错误号：20010 无法使用数据文件 %1：%2").arg(shown, ReasonText(fault, error));
    }
}

namespace {

Failure FailureOf(const QSqlError& error) {
    const DatabaseFault fault = FaultOf(error);
    if (fault == DatabaseFault::Damaged) {
        // Found while the program runs: the same message as at start, once, and the end.
        if (!TerminateRequested()) ShowErrorAndEnd(DamagedDatabaseMessage());
        return Failure{DamagedDatabaseMessage()};
    }
    return Failure{tr("数据库操作失败：%1").arg(ReasonText(fault, error))};
}

}  // namespace

Failure DatabaseFailure(const QSqlQuery& query) {
    return FailureOf(query.lastError());
}
Failure DatabaseFailure(const QSqlDatabase& db) {
    return FailureOf(db.lastError());
}

Transaction::Transaction(Kind kind) : Transaction(ACMain(), kind) {}

Transaction::Transaction(QSqlDatabase db, Kind kind) : db_(std::move(db)) {
    if (kind == Kind::Write) {
        // If CheckDatabaseFile fails, began_ keeps that failure, open_ stays false and no BEGIN is
        // sent, so commit() returns the same failure.
        if (Status there = CheckDatabaseFile(); !there) {
            began_ = std::move(there);
            return;
        }
    }
    // A writer takes the write lock at once. Begun deferred, it would read first and then find
    // that another connection wrote meanwhile; SQLite then fails at once ("database is
    // locked") instead of waiting out the busy timeout, since waiting could never help.
    // A reader's snapshot starts with its first statement and holds until the end.
    if (db_.isValid() && db_.isOpen()) {
        QSqlQuery begin(db_);
        open_ = begin.exec(kind == Kind::Write ? QStringLiteral("BEGIN IMMEDIATE")
                                               : QStringLiteral("BEGIN DEFERRED"));
        // A failed BEGIN leaves no transaction open, so the destructor sends no ROLLBACK.
        if (!open_) began_ = DatabaseFailure(begin);
    } else {
        // An invalid or closed connection is reported through the connection's own last error.
        began_ = DatabaseFailure(db_);
    }
}

Transaction::~Transaction() {
    // Only a transaction that is still open is rolled back here; a failed commit has already
    // cleared open_.
    if (open_) rollback();
}

void Transaction::rollback() {
    // open_ is cleared even when ROLLBACK fails, so it is never sent twice.
    QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    open_ = false;
}

Status Transaction::commit() {
    // Without an open transaction, the reason it could not begin is returned; this is ok when none
    // was recorded.
    if (!open_) return began_;
    // Through a statement of our own rather than QSqlDatabase::commit(), which drops SQLite's
    // result code and leaves only the driver's English words.
    QSqlQuery done(db_);
    if (!done.exec(QStringLiteral("COMMIT"))) {
        // The failure is taken before rollback() runs its own statement, so the message describes
        // the COMMIT.
        const Failure failed = DatabaseFailure(done);
        rollback();
        return failed;
    }
    open_ = false;
    return {};
}

LikeClause ContainsText(const QString& column, const QString& text) {
    // Column names are pasted into the SQL, so only plain, optionally dotted identifiers pass:
    // "t.FName" does, and "FName; Drop" does not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    // The fallback still has one placeholder, so callers bind the same single value, and "AND 0"
    // makes it false for every row.
    if (!plain.match(column).hasMatch()) return {QStringLiteral("(? IS NULL AND 0)"), QVariant()};
    QString pattern;
    pattern.reserve(text.size() + 2);
    pattern += u'%';
    for (QChar c : text) {
        // Backslash, % and _ get the backslash that ESCAPE declares, so "50%" becomes the pattern
        // "%50\%%".
        if (c == u'\\' || c == u'%' || c == u'_') pattern += u'\\';
        pattern += c;
    }
    pattern += u'%';
    return {column + QStringLiteral(" LIKE ? ESCAPE '\\'"), pattern};
}
