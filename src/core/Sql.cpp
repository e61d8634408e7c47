#include "Sql.h"

#include <QCoreApplication>
#include <QSqlError>

QSqlDatabase ACMain() {
    return QSqlDatabase::database(QLatin1String(ACMainName), false);
}

bool TryExec(QSqlQuery& query, const QString& sql, std::initializer_list<QVariant> values) {
    if (!query.prepare(sql)) return false;
    for (const QVariant& v : values) query.addBindValue(v);
    return query.exec();
}

Result<QSqlQuery> Exec(const QString& sql, std::initializer_list<QVariant> values) {
    QSqlQuery query(ACMain());
    if (!TryExec(query, sql, values)) return DatabaseFailure(query);
    return query;
}

namespace {

Failure FailureOf(const QSqlError& error) {
    QString reason = error.text().trimmed();
    if (reason.isEmpty()) reason = QCoreApplication::translate("Sql", "数据库不可用");
    return Failure{QCoreApplication::translate("Sql", "数据库操作失败：%1").arg(reason)};
}

}  // namespace

Failure DatabaseFailure(const QSqlQuery& query) {
    return FailureOf(query.lastError());
}
Failure DatabaseFailure(const QSqlDatabase& db) {
    return FailureOf(db.lastError());
}

Transaction::Transaction() : db_(ACMain()) {
    open_ = db_.isValid() && db_.transaction();
    if (!open_) began_ = DatabaseFailure(db_);
}

Transaction::~Transaction() {
    if (open_) db_.rollback();
}

Status Transaction::commit() {
    if (!open_) return began_;
    if (!db_.commit()) {
        const Failure failed = DatabaseFailure(db_);
        db_.rollback();
        open_ = false;
        return failed;
    }
    open_ = false;
    return {};
}

QString LikeLiteral(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
        out += c;
    }
    return out;
}
