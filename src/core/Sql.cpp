#include "Sql.h"

#include <QSqlError>

QSqlDatabase ACMain() { return QSqlDatabase::database(QLatin1String(ACMainName), false); }

bool TryExec(QSqlQuery& query, const QString& sql, std::initializer_list<QVariant> values) {
    if (!query.prepare(sql)) return false;
    for (const QVariant& v : values) query.addBindValue(v);
    return query.exec();
}

QSqlQuery Exec(const QString& sql, std::initializer_list<QVariant> values) {
    QSqlQuery query(ACMain());
    if (!TryExec(query, sql, values)) throw DataError(query.lastError().text());
    return query;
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
