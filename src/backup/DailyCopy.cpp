/*
 * Makes, prunes and restores the daily copies of the data folder. MakeDailyCopy builds a day's
 * copy in a hidden scratch folder, snapshotting data.db over its own read-only connection and
 * copying the other files with fsync, renames the folder into place, then prunes old copies.
 * RestoreDailyCopy takes the folder lock exclusively, moves the current files and their SQLite
 * companions into a before-restore folder, copies the day's files in under scratch names, and
 * undoes every step if one fails. RestoreDailyCopyAtExit arranges that restore to run after the
 * program has closed, then starts the program again.
 */
#include "DailyCopy.h"

#include "core/Clock.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/ErrorText.h"
#include "core/Options.h"
#include "platform/Launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("DailyCopy", text);
}

const QString DayFormat = QStringLiteral("yyyy-MM-dd");
constexpr QFile::Permissions PrivateFile = QFile::ReadOwner | QFile::WriteOwner;
// Execute is added for folders so their owner can enter them.
constexpr QFile::Permissions PrivateFolder = PrivateFile | QFile::ExeOwner;

// The files of a data folder a copy holds; the database comes first.
const char* const CopiedFiles[] = {"data.db", "Citys.dat", "keys.ini"};
// SQLite's files beside a database: they belong to the database they were written for.
const char* const DatabaseCompanions[] = {"data.db-wal", "data.db-shm", "data.db-journal"};

Failure CopyFailure(const QString& why) {
    return Failure{Tr("每日自动备份失败：%1").arg(why)};
}

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString CannotRead(const QString& path, int errnum) {
    return Tr("无法读取 %1：%2").arg(Shown(path), ErrnoText(errnum));
}
QString CannotWrite(const QString& path, int errnum) {
    return Tr("无法写入 %1：%2").arg(Shown(path), ErrnoText(errnum));
}

bool Rename(const QString& from, const QString& to) {
    // The rename system call is used directly, so errno after a failure is what callers report.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Copies `from` to the new file `to` (readable by its owner only), on disk before it answers.
Status CopyPrivately(const QString& from, const QString& to) {
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Failure{CannotRead(from, errno)};
    const int out =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int errnum = errno;
        ::close(in);
        return Failure{CannotWrite(to, errnum)};
    }
    Status copied;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            // A read interrupted by a signal is retried, not reported.
            if (errno == EINTR) continue;
            copied = Failure{CannotRead(from, errno)};
            break;
        }
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                // A write that stores nothing is reported as a full disk.
                copied = Failure{CannotWrite(to, put < 0 ? errno : ENOSPC)};
                break;
            }
            done += put;
        }
        // The inner break leaves only the write loop; this one ends the copy.
        if (!copied) break;
    }
    // fsync runs only after a whole copy, and its failure fails the copy.
    if (copied && ::fsync(out) != 0) copied = Failure{CannotWrite(to, errno)};
    ::close(out);
    ::close(in);
    // A partial target is removed, so a later attempt can create it again despite O_EXCL.
    if (!copied) QFile::remove(to);
    return copied;
}

// Makes a folder readable by its owner only (also one an older version made more open).
Status PrivateFolderAt(const QString& path) {
    if (const Status made = MakeFolder(path, FolderAccess::OwnerOnly); !made) return made;
    // MakeFolder leaves an existing folder as it is, so this narrows one made earlier with wider
    // permissions.
    QFile::setPermissions(path, PrivateFolder);
    return {};
}

// Writes a snapshot of `database` to `target` in one read transaction: rows other connections
// are writing are either wholly in it or not at all. A connection of its own, so that the copy
// can be made on any thread while the program goes on writing (the database is in WAL mode, so
// neither waits for the other). Read only: a database that is gone is not made anew.
Status Snapshot(const QString& database, const QString& target) {
    const QString name =
        QStringLiteral("dailycopy-%1").arg(reinterpret_cast<quintptr>(QThread::currentThread()));
    Status made;
    {
        // Scoped so that db and vacuum are destroyed before removeDatabase runs, as Qt requires of
        // a connection being removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        // A locked database is waited on for up to 5000 ms instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY"));
        // Checked first so a missing database gives a plain not-found message.
        if (!QFileInfo(database).isFile()) {
            made = Failure{CannotRead(database, ENOENT)};
        } else if (!db.open()) {
            made = Failure{SqlErrorText(db.lastError())};
        } else {
            QSqlQuery vacuum(db);
            // VACUUM INTO writes a compacted copy to a new file; MakeDailyCopy empties the scratch
            // folder beforehand so the target does not exist.
            if (!vacuum.prepare(QStringLiteral("VACUUM INTO ?"))) {
                made = Failure{SqlErrorText(vacuum.lastError())};
            } else {
                vacuum.addBindValue(target);
                if (!vacuum.exec()) made = Failure{SqlErrorText(vacuum.lastError())};
            }
            vacuum.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (made) QFile::setPermissions(target, PrivateFile);
    return made;
}

// The day a copy is of for pruning: its folder's name, or the day its database was written
// when that is later.
QDate CopyDay(const DailyCopyInfo& copy) {
    const QFileInfo database(copy.folder + QStringLiteral("/data.db"));
    const QDate written = database.exists() ? database.lastModified().date() : QDate();
    // A folder named for day D whose data.db was written on D+1 counts as D+1, so it is not pruned
    // while D+1 is today.
    return written.isValid() && written > copy.day ? written : copy.day;
}

Status Prune(const QString& dataPath, QDate today) {
    QList<DailyCopyInfo> past;
    for (const DailyCopyInfo& copy : ListDailyCopies(dataPath, false))
        if (copy.day < today && CopyDay(copy) < today) past.append(copy);
    const bool todayKept =
        QFileInfo(QDir(DailyCopiesFolder(dataPath)).filePath(today.toString(DayFormat))).isDir();
    // Today's copy counts against DailyCopiesKept: if that were 7 and today's folder existed,
    // keepPast is 6, and of 10 past copies the first 4 are removed.
    const qsizetype keepPast = DailyCopiesKept - (todayKept ? 1 : 0);
    // Oldest first: the ones before the newest `keepPast` go.
    for (qsizetype i = 0; i + keepPast < past.size(); ++i)
        if (!QDir(past[i].folder).removeRecursively())
            return CopyFailure(Tr("无法删除旧的备份 %1").arg(Shown(past[i].folder)));
    return {};
}

}  // namespace

bool DailyCopyEnabled() {
    return Option(Opt::DailyBackup);
}

Status MakeDailyCopy(const QString& dataPath, QDate day) {
    const QDir data(dataPath);
    const QString name = day.toString(DayFormat);
    const QString backupsPath = DailyCopiesFolder(dataPath);
    // The copies folder is made private before anything is written into it.
    if (const Status made = PrivateFolderAt(backupsPath); !made) return CopyFailure(made.message());
    QDir backups(backupsPath);
    // A folder already there for the day is kept as it is; only pruning runs, so later checks on
    // the same day cost little.
    if (!backups.exists(name)) {
        // Made under a scratch name and renamed when whole.
        const QString partial = backups.filePath(QStringLiteral(".%1.partial").arg(name));
        // Scratch left by an interrupted earlier run is cleared first.
        QDir(partial).removeRecursively();
        if (const Status made = PrivateFolderAt(partial); !made) return CopyFailure(made.message());
        const auto abandon = [&](const QString& why) {
            QDir(partial).removeRecursively();
            return CopyFailure(why);
        };
        const QDir target(partial);
        const Status snapshot = Snapshot(data.filePath(QStringLiteral("data.db")),
                                         target.filePath(QStringLiteral("data.db")));
        if (!snapshot) return abandon(snapshot.message());
        for (const char* file : {"Citys.dat", "keys.ini"}) {
            const QString from = data.filePath(QLatin1String(file));
            // These two files are optional, while data.db is required through Snapshot.
            if (!QFileInfo::exists(from)) continue;
            if (const Status copied = CopyPrivately(from, target.filePath(QLatin1String(file)));
                !copied)
                return abandon(copied.message());
        }
        const QString whole = backups.filePath(name);
        // The rename is the one step that makes the copy appear, so a folder named for the day
        // holds all its files or is absent.
        if (!Rename(partial, whole))
            return abandon(Tr("无法创建文件夹 %1：%2").arg(Shown(whole), ErrnoText(errno)));
    }
    // Pruning runs even when the day's copy already existed.
    return Prune(dataPath, day);
}

namespace {

// Moves by renaming; the undo list puts every moved file back.
class Mover {
public:
    bool move(const QString& from, const QString& to) {
        if (!Rename(from, to)) {
            // errno and the path are kept for failure() before any other call can change them.
            error_ = errno;
            failed_ = from;
            return false;
        }
        moved_.append({from, to});
        return true;
    }
    void undo() {
        // Moves are put back newest first, and the list is cleared so undo cannot repeat them.
        for (auto it = moved_.crbegin(); it != moved_.crend(); ++it) Rename(it->second, it->first);
        moved_.clear();
    }
    QString failure() const { return Tr("无法移动 %1：%2").arg(Shown(failed_), ErrnoText(error_)); }

private:
    QList<std::pair<QString, QString>> moved_;
    QString failed_;
    int error_ = 0;
};

}  // namespace

Result<QString> RestoreDailyCopy(const QString& dataPath, QDate day) {
    const QDir data(dataPath);
    const QDir backups(DailyCopiesFolder(dataPath));
    const QString dayName = day.toString(DayFormat);
    const QDir copy(backups.filePath(dayName));
    // Both checks come before the lock or any move, so a missing or damaged copy changes nothing.
    if (!QFileInfo(copy.filePath(QStringLiteral("data.db"))).isFile())
        return Failure{Tr("没有 %1 的每日备份。").arg(dayName)};
    if (!DatabaseFileIsIntact(copy.filePath(QStringLiteral("data.db"))))
        return Failure{Tr("%1 的每日备份已损坏，不能用它恢复。").arg(dayName)};

    // The lock is a local, held through the rest of the restore, and refused while another process
    // holds the folder.
    DataFolderLock lock(dataPath);
    if (!lock.usable())
        return Failure{Tr("无法恢复每日备份：没有写入数据文件夹 %1 的权限。").arg(Shown(dataPath))};
    if (!lock.tryLock(DataFolderLock::Mode::Exclusive))
        return Failure{Tr("deve正在使用数据文件夹 %1（托盘程序、工具窗口或 pxa-cli）。\n"
                          "请先退出它们，再恢复每日备份。")
                           .arg(Shown(dataPath))};

    const QString asideBase = backups.filePath(
        QStringLiteral("before-restore-%1").arg(Now().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    QString aside = asideBase;
    // Suffixes -2, -3 are added until the name is free; isSymLink also catches a link whose target
    // is gone, which exists() misses.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = asideBase + QStringLiteral("-%1").arg(n);
    if (const Status made = PrivateFolderAt(aside); !made) return Failure{made.message()};

    QStringList replaced;
    for (const char* file : CopiedFiles)
        if (QFileInfo::exists(copy.filePath(QLatin1String(file)))) replaced << QLatin1String(file);
    QStringList moving = replaced;
    // Companions are always moved aside, so none written for the old database is left beside the
    // restored one.
    for (const char* file : DatabaseCompanions) moving << QLatin1String(file);

    Mover mover;
    QStringList placed;
    // putBack removes the placed files, moves the originals back and deletes the aside folder, so
    // a failure leaves the data folder as it was.
    const auto putBack = [&](const QString& why) -> Failure {
        for (const QString& file : placed) QFile::remove(data.filePath(file));
        mover.undo();
        QDir(aside).removeRecursively();
        return Failure{Tr("恢复每日备份失败：%1\n数据文件夹没有改变。").arg(why)};
    };
    for (const QString& file : moving) {
        const QString from = data.filePath(file);
        // A dangling link is moved too, so it cannot stand in the way of the restored file.
        if (!QFileInfo::exists(from) && !QFileInfo(from).isSymLink()) continue;
        if (!mover.move(from, QDir(aside).filePath(file))) return putBack(mover.failure());
    }
    for (const QString& file : replaced) {
        // Each file is copied under a scratch name and renamed, so no half-written file ever bears
        // the real name.
        const QString scratch = data.filePath(QStringLiteral(".%1.restoring").arg(file));
        QFile::remove(scratch);
        if (const Status copied = CopyPrivately(copy.filePath(file), scratch); !copied)
            return putBack(copied.message());
        if (!Rename(scratch, data.filePath(file))) {
            const int errnum = errno;
            QFile::remove(scratch);
            return putBack(CannotWrite(data.filePath(file), errnum));
        }
        placed << file;
    }
    // The renames themselves on disk before anyone opens the folder again.
    if (const int folder =
            ::open(QFile::encodeName(dataPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    // The aside folder is returned so the caller can say where the replaced files went.
    return aside;
}

void RestoreDailyCopyAtExit(QDate day) {
    // With no DM nothing is scheduled and the program is not closed.
    if (!DM) return;
    const QString program = QCoreApplication::applicationFilePath();
    // The program's own path is dropped, leaving the arguments it was started with for the
    // restart.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // The restore runs after closing, when the program no longer has data.db open, and the restart
    // happens whether it succeeded or not.
    DM->runWhenClosed([path = DataPath, day, program, arguments] {
        const auto aside = RestoreDailyCopy(path, day);
        if (aside)
            ShowInfo(Tr("已恢复到 %1 的每日备份。原来的数据文件已移到：\n%2\n本软件将重新启动。")
                         .arg(day.toString(DayFormat), Shown(*aside)));
        else
            ShowError(aside.message() + Tr("\n本软件将重新启动。"));
        StartProgram(program, arguments);
    });
    // Ends the program as its menu's "退出" does.
    if (MainHandle) QMetaObject::invokeMethod(MainHandle, "close", Qt::QueuedConnection);
}
