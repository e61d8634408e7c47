#include "SqlScript.h"

#include <QFile>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

QStringList SplitSqlScript(const QString& script) {
    QStringList out;
    QString current;
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!quote.isNull()) {
            current += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            current += c;
        } else if (c == u'-' && i + 1 < script.size() && script[i + 1] == u'-') {
            while (i < script.size() && script[i] != u'\n') ++i;
            current += u'\n';
        } else if (c == u';') {
            if (!current.trimmed().isEmpty()) out << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

bool RunSqlScript(QSqlDatabase db, const QString& script, QString* error) {
    if (!db.transaction()) {
        if (error) *error = db.lastError().text();
        return false;
    }
    for (const QString& statement : SplitSqlScript(script)) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            if (error) *error = q.lastError().text() + QStringLiteral(" — ") + statement.left(80);
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        if (error) *error = db.lastError().text();
        return false;
    }
    return true;
}

QString BuiltInSchema() {
    QFile f(QStringLiteral(":/pxa/schema.sql"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

namespace {

using TableColumns = QMap<QString, QStringList>;

// Table names (lower-case) and their column names (lower-case) as SQLite reports them.
bool ReadLayout(QSqlDatabase db, TableColumns& layout, QString* error) {
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        if (error) *error = tables.lastError().text();
        return false;
    }
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        QSqlQuery cols(db);
        // A table name cannot be bound; it comes from sqlite_master and is quoted as such.
        if (!cols.exec(QStringLiteral("PRAGMA table_info(\"%1\")")
                           .arg(QString(table).replace(u'"', QStringLiteral("\"\""))))) {
            if (error) *error = cols.lastError().text();
            return false;
        }
        QStringList names;
        while (cols.next()) names << cols.value(1).toString().toLower();
        layout.insert(table.toLower(), names);
    }
    return true;
}

const TableColumns& ExpectedLayout() {
    static const TableColumns layout = [] {
        TableColumns result;
        const QString name = QStringLiteral("pxa-schema-") + QUuid::createUuid().toString();
        {
            QSqlDatabase mem = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            mem.setDatabaseName(QStringLiteral(":memory:"));
            if (mem.open() && RunSqlScript(mem, BuiltInSchema(), nullptr))
                ReadLayout(mem, result, nullptr);
            mem.close();
        }
        QSqlDatabase::removeDatabase(name);
        return result;
    }();
    return layout;
}

}  // namespace

bool CheckSchema(QSqlDatabase db, QString* error) {
    TableColumns actual;
    if (!ReadLayout(db, actual, error)) return false;
    const TableColumns& expected = ExpectedLayout();
    if (expected.isEmpty()) {
        if (error) *error = QStringLiteral("the built-in schema cannot be read");
        return false;
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const auto found = actual.constFind(it.key());
        if (found == actual.cend()) {
            if (error) *error = QStringLiteral("table %1 is missing").arg(it.key());
            return false;
        }
        for (const QString& col : it.value()) {
            if (!found->contains(col)) {
                if (error) *error = QStringLiteral("column %1.%2 is missing").arg(it.key(), col);
                return false;
            }
        }
    }
    return true;
}

bool UpgradeDatabase(QSqlDatabase db, QSqlError* error) {
    QSqlQuery q(db);
    const auto run = [&](const char* sql) {
        if (q.exec(QString::fromLatin1(sql))) return true;
        if (error) *error = q.lastError();
        return false;
    };
    if (!run("Select Count(*) From sqlite_master Where type='index' And "
             "name In ('uxUserName','uxOptionsUserOption')") ||
        !q.next())
        return false;
    if (q.value(0).toInt() == 2) return true;
    q.finish();
    if (!db.transaction()) {
        if (error) *error = db.lastError();
        return false;
    }
    const bool done =
        run("Delete From tblOptions Where rowid Not In "
            "(Select Max(rowid) From tblOptions Group By FUserID, FOption)") &&
        run("Update tblUser Set FName = FName || '(' || FID || ')' Where Exists "
            "(Select 1 From tblUser o Where o.FName = tblUser.FName COLLATE NOCASE "
            "And o.FID < tblUser.FID)") &&
        run("Create Unique Index If Not Exists uxUserName On tblUser (FName COLLATE NOCASE)") &&
        run("Create Unique Index If Not Exists uxOptionsUserOption On tblOptions (FUserID, FOption)") &&
        run("Drop Index If Exists ixOptionsUser");
    if (done && db.commit()) return true;
    if (done && error) *error = db.lastError();
    db.rollback();
    return false;
}
