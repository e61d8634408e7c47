/*
 * Finds, checks and names the daily copies kept under Backup/ in a data folder. ListDailyCopies
 * reads the day folders in name order, and because the names are YYYY-MM-DD that order is oldest
 * first. DatabaseFileIsIntact opens each copy's data.db on its own short-lived read-only
 * connection, runs SQLite's quick_check and then CheckSchema. NewestIntactDailyCopy walks the list
 * backwards and stops at the first copy that passes, so older copies are never opened.
 * DailyRestoreCommand turns a chosen day into a pxa-cli command line for the data module's
 * messages.
 */
#include "DailyCopies.h"

#include "SqlScript.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>

QString DailyCopiesFolder(const QString& dataPath) {
    return QDir(dataPath).filePath(QStringLiteral("Backup"));
}

bool DatabaseFileIsIntact(const QString& databaseFile) {
    if (!QFileInfo(databaseFile).isFile()) return false;
    // A counter that grows with each call gives every check its own connection name, so two checks
    // at once never share a connection or touch ACMain.
    static QAtomicInt serial;
    const QString name = QStringLiteral("intact-check-%1").arg(serial.fetchAndAddRelaxed(1));
    bool intact = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        QUrl uri = QUrl::fromLocalFile(QFileInfo(databaseFile).absoluteFilePath());
        // With immutable=1, SQLite treats the file as one that cannot change, so it creates no
        // lock, journal or WAL file beside the copy.
        uri.setQuery(QStringLiteral("immutable=1"));
        db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery check(db);
            intact = check.exec(QStringLiteral("PRAGMA quick_check")) && check.next() &&
                     check.value(0).toString() == u"ok" && !check.next();
            check.finish();
            intact = intact && CheckSchema(db, nullptr);
            db.close();
        }
    }
    // Runs after the block has destroyed db and check; Qt needs every handle to a connection gone
    // before it removes that connection.
    QSqlDatabase::removeDatabase(name);
    return intact;
}

QList<DailyCopyInfo> ListDailyCopies(const QString& dataPath, bool checkIntact) {
    static const QRegularExpression dayName(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDir backups(DailyCopiesFolder(dataPath));
    QList<DailyCopyInfo> copies;
    for (const QString& name : backups.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDate day = QDate::fromString(name, QStringLiteral("yyyy-MM-dd"));
        // The pattern rejects names of any other shape, and isValid rejects names of the right
        // shape that are no real day, such as month 13.
        if (!dayName.match(name).hasMatch() || !day.isValid()) continue;
        DailyCopyInfo copy;
        copy.day = day;
        copy.folder = backups.absoluteFilePath(name);
        const QFileInfo database(copy.folder + QStringLiteral("/data.db"));
        copy.bytes = database.isFile() ? database.size() : 0;
        // Left false when checkIntact is off, because then no database is opened.
        copy.intact = checkIntact && DatabaseFileIsIntact(database.absoluteFilePath());
        copies.append(copy);
    }
    return copies;
}

std::optional<DailyCopyInfo> NewestIntactDailyCopy(const QString& dataPath) {
    QList<DailyCopyInfo> copies = ListDailyCopies(dataPath, false);
    // Newest first: only copies newer than the first intact one are opened.
    std::reverse(copies.begin(), copies.end());
    for (DailyCopyInfo& copy : copies) {
        copy.intact = DatabaseFileIsIntact(copy.folder + QStringLiteral("/data.db"));
        if (copy.intact) return copy;
    }
    return std::nullopt;
}

QString DailyRestoreCommand(const QString& dataPath, QDate day) {
    QString folder = QDir::toNativeSeparators(QDir::cleanPath(QDir(dataPath).absolutePath()));
    // A single quote cannot appear inside single quotes, so each one becomes '\'' instead. For
    // example, /data/a'b becomes '/data/a'\''b'.
    folder.replace(u'\'', QStringLiteral("'\\''"));
    return QStringLiteral("pxa-cli daily restore %1 --data '%2'")
        .arg(day.toString(QStringLiteral("yyyy-MM-dd")), folder);
}
