#include "SqlScript.h"

#include <QFile>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <optional>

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

namespace {

// How data.db changes from one version of the program to the next. PRAGMA user_version holds
// the version a database is at; each step brings it from the version before to its own, and
// every pending step runs when the data module opens the file. A step is history: once
// released it never changes (the built-in schema says what a new database gets); a change of
// the schema adds a step at the end, and the same change to schema.sql with its version.
struct SchemaStep {
    int version;
    // The tables ("tblVault") and columns ("tblUser.FNew") the step brings, which a database of
    // an earlier version lacks without being damaged.
    QStringList adds;
    QStringList statements;
};

const QList<SchemaStep>& SchemaSteps() {
    static const QList<SchemaStep> steps = {
        // One user per name (letter case of A-Z aside) and one option row per user and key.
        // Rows that would break them are settled first: of several option rows of one user and
        // key the newest stays, and a user whose name repeats an older user's gets its id
        // appended ("张三(7)") so that both can still sign in.
        {1,
         {},
         {QStringLiteral("Delete From tblOptions Where rowid Not In "
                         "(Select Max(rowid) From tblOptions Group By FUserID, FOption)"),
          QStringLiteral("Update tblUser Set FName = FName || '(' || FID || ')' Where Exists "
                         "(Select 1 From tblUser o Where o.FName = tblUser.FName COLLATE NOCASE "
                         "And o.FID < tblUser.FID)"),
          QStringLiteral("Create Unique Index If Not Exists uxUserName On tblUser "
                         "(FName COLLATE NOCASE)"),
          QStringLiteral("Create Unique Index If Not Exists uxOptionsUserOption On tblOptions "
                         "(FUserID, FOption)"),
          QStringLiteral("Drop Index If Exists ixOptionsUser")}},
        // The password safe's wrapped keys.
        {2,
         {QStringLiteral("tblVault")},
         {QStringLiteral("Create Table If Not Exists tblVault (FUserID INTEGER PRIMARY KEY, "
                         "FVersion INTEGER NOT NULL, FOpsLimit INTEGER NOT NULL, "
                         "FMemLimit INTEGER NOT NULL, FSalt BLOB NOT NULL, "
                         "FKey BLOB NOT NULL)")}},
    };
    return steps;
}

std::optional<int> UserVersion(QSqlDatabase db, QSqlError* error) {
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next()) return q.value(0).toInt();
    if (error) *error = q.lastError();
    return std::nullopt;
}

}  // namespace

int BuiltInSchemaVersion() {
    return SchemaSteps().last().version;
}

bool CheckSchema(QSqlDatabase db, QString* error) {
    TableColumns actual;
    if (!ReadLayout(db, actual, error)) return false;
    QSqlError why;
    const std::optional<int> version = UserVersion(db, &why);
    if (!version) {
        if (error) *error = why.text();
        return false;
    }
    // What later steps bring is not missing yet: the data module adds it when it opens the file.
    QStringList pending;
    for (const SchemaStep& step : SchemaSteps())
        if (step.version > *version) pending += step.adds;
    const TableColumns& expected = ExpectedLayout();
    if (expected.isEmpty()) {
        if (error) *error = QStringLiteral("the built-in schema cannot be read");
        return false;
    }
    const auto isPending = [&pending](const QString& name) {
        return std::any_of(pending.cbegin(), pending.cend(), [&name](const QString& p) {
            return p.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const auto found = actual.constFind(it.key());
        if (found == actual.cend()) {
            if (isPending(it.key())) continue;
            if (error) *error = QStringLiteral("table %1 is missing").arg(it.key());
            return false;
        }
        for (const QString& col : it.value()) {
            if (!found->contains(col) && !isPending(it.key() + u'.' + col)) {
                if (error) *error = QStringLiteral("column %1.%2 is missing").arg(it.key(), col);
                return false;
            }
        }
    }
    return true;
}

bool UpgradeDatabase(QSqlDatabase db, QSqlError* error) {
    const std::optional<int> version = UserVersion(db, error);
    if (!version) return false;
    // A database of a later version is left as it is: what this program knows of it is there.
    if (*version >= BuiltInSchemaVersion()) return true;
    QSqlQuery q(db);
    const auto run = [&](const QString& sql) {
        if (q.exec(sql)) return true;
        if (error) *error = q.lastError();
        return false;
    };
    if (!run(QStringLiteral("BEGIN IMMEDIATE"))) return false;
    bool done = true;
    for (const SchemaStep& step : SchemaSteps()) {
        if (step.version <= *version) continue;
        for (const QString& statement : step.statements) done = done && run(statement);
    }
    done = done && run(QStringLiteral("PRAGMA user_version = %1").arg(BuiltInSchemaVersion())) &&
           run(QStringLiteral("COMMIT"));
    if (!done) q.exec(QStringLiteral("ROLLBACK"));
    return done;
}
