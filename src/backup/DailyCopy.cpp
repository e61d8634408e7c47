#include "DailyCopy.h"

#include "core/DMUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("DailyCopy", text); }

const QString DayFormat = QStringLiteral("yyyy-MM-dd");

Failure CopyFailure(const QString& why) {
    return Failure{Tr("每日自动备份失败：%1").arg(why)};
}

// The day folders, oldest first; other entries of Backup/ are never touched.
QStringList DayFolders(const QDir& backups) {
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    QStringList days;
    for (const QString& name : backups.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (day.match(name).hasMatch() && QDate::fromString(name, DayFormat).isValid()) days << name;
    return days;
}

// Writes a snapshot of `database` to `target` in one read transaction: rows other connections
// are writing are either wholly in it or not at all. A connection of its own, so that the copy
// can be made on any thread while the program goes on writing (the database is in WAL mode, so
// neither waits for the other).
Status Snapshot(const QString& database, const QString& target) {
    const QString name = QStringLiteral("dailycopy-%1")
                             .arg(reinterpret_cast<quintptr>(QThread::currentThread()));
    Status made;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            made = Failure{db.lastError().text()};
        } else {
            QSqlQuery vacuum(db);
            if (!vacuum.prepare(QStringLiteral("VACUUM INTO ?"))) {
                made = Failure{vacuum.lastError().text()};
            } else {
                vacuum.addBindValue(target);
                if (!vacuum.exec()) made = Failure{vacuum.lastError().text()};
            }
            vacuum.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return made;
}

}  // namespace

bool DailyCopyEnabled() { return GetOption(QLatin1String(DailyCopyOption)) != u"0"; }

Status MakeDailyCopy(const QString& dataPath, QDate day) {
    QDir data(dataPath);
    const QString name = day.toString(DayFormat);
    if (!data.mkpath(QStringLiteral("Backup")))
        return CopyFailure(Tr("无法创建文件夹 %1").arg(data.filePath(QStringLiteral("Backup"))));
    QDir backups(data.filePath(QStringLiteral("Backup")));
    if (!backups.exists(name)) {
        // Made under a scratch name and renamed when whole.
        const QString partial = QStringLiteral(".%1.partial").arg(name);
        QDir(backups.filePath(partial)).removeRecursively();
        if (!backups.mkdir(partial))
            return CopyFailure(Tr("无法创建文件夹 %1").arg(backups.filePath(partial)));
        QDir target(backups.filePath(partial));
        const auto abandon = [&](const QString& why) {
            target.removeRecursively();
            return CopyFailure(why);
        };
        const Status snapshot = Snapshot(data.filePath(QStringLiteral("data.db")),
                                         target.filePath(QStringLiteral("data.db")));
        if (!snapshot) return abandon(snapshot.message());
        for (const char* file : {"Citys.dat", "keys.ini"}) {
            const QString from = data.filePath(QLatin1String(file));
            if (QFile::exists(from) && !QFile::copy(from, target.filePath(QLatin1String(file))))
                return abandon(Tr("无法复制 %1").arg(from));
        }
        if (!backups.rename(partial, name))
            return abandon(Tr("无法创建文件夹 %1").arg(backups.filePath(name)));
    }
    QStringList days = DayFolders(backups);
    while (days.size() > DailyCopiesKept)
        if (!QDir(backups.filePath(days.takeFirst())).removeRecursively())
            return CopyFailure(Tr("无法删除旧的备份 %1").arg(backups.path()));
    return {};
}
