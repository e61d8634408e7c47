// Build step: makes the data template that every new data folder is copied from.
//   pxa-mktemplate OUT_DIR SCHEMA.sql ROWS.sql KEYS.ini LOOKUP_DIR
// Writes OUT_DIR/data.db (schema and shipped rows), an empty OUT_DIR/Citys.dat,
// OUT_DIR/keys.ini, and the six look-up files OUT_DIR/<name>.dat converted from
// LOOKUP_DIR/<name>.csv.

#include "core/Recordset.h"
#include "core/SqlScript.h"
#include "lookups/LookupCsv.h"
#include "lookups/LookupFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>

#include <cstdio>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "pxa-mktemplate: %s\n", qUtf8Printable(message));
    return 1;
}

// Reads a whole file as UTF-8 and returns false only when the file cannot be opened.
bool readText(const QString& path, QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    text = QString::fromUtf8(f.readAll());
    return true;
}

// Any old file is removed first so that the scripts run on an empty database, schema before rows,
// and stop at the first failure with its reason in why. The connection lives in an inner block so
// that it is destroyed before removeDatabase releases the named connection.
bool makeDatabase(const QString& file, const QString& schema, const QString& rows, QString* why) {
    QFile::remove(file);
    bool ok = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("template"));
        db.setDatabaseName(file);
        ok = db.open() && RunSqlScript(db, schema, why) && RunSqlScript(db, rows, why);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("template"));
    return ok;
}

// Converts each table that LookupFiles lists, in that order, and stops at the first CSV that
// cannot be read, parsed or saved. A parse error is given with the CSV path in front of it.
bool convertLookupTables(const QDir& from, const QDir& out, QString* why) {
    for (const LookupFile& file : LookupFiles()) {
        const QString csv = from.filePath(file.name + QStringLiteral(".csv"));
        QFile f(csv);
        if (!f.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("cannot read ") + csv;
            return false;
        }
        const auto table = CsvToRecordset(f.readAll(), file.fields, why);
        if (!table) {
            *why = csv + QStringLiteral(": ") + *why;
            return false;
        }
        if (!table->save(out.filePath(file.name + QStringLiteral(".dat")), why)) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Exactly five arguments are accepted; any other count prints the usage and exits with 2.
    if (args.size() != 5) {
        std::fputs("usage: pxa-mktemplate OUT_DIR SCHEMA.sql ROWS.sql KEYS.ini LOOKUP_DIR\n",
                   stderr);
        return 2;
    }
    const QDir out(args[0]);
    if (!QDir().mkpath(out.path())) return fail(QStringLiteral("cannot create ") + out.path());

    QString schema, rows, why;
    if (!readText(args[1], schema) || !readText(args[2], rows))
        return fail(QStringLiteral("cannot read the SQL scripts"));
    if (!makeDatabase(out.filePath(QStringLiteral("data.db")), schema, rows, &why))
        return fail(QStringLiteral("data.db: ") + why);

    // The credential file starts with the FID, F1 and F2 columns the credential code reads, and no
    // rows.
    const Recordset credentials({{QStringLiteral("FID"), Recordset::Type::Integer},
                                 {QStringLiteral("F1"), Recordset::Type::Text},
                                 {QStringLiteral("F2"), Recordset::Type::Text}});
    if (!credentials.save(out.filePath(QStringLiteral("Citys.dat")), &why)) return fail(why);

    const QString keys = out.filePath(QStringLiteral("keys.ini"));
    // An existing copy is removed first because QFile::copy does not overwrite. The copy is then
    // limited to owner read and write.
    QFile::remove(keys);
    if (!QFile::copy(args[3], keys)) return fail(QStringLiteral("cannot copy keys.ini"));
    QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);

    if (!convertLookupTables(QDir(args[4]), out, &why)) return fail(why);
    return 0;
}
