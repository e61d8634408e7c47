/*
 * Works out where the program's folders are and looks after the data folder. Path helpers return
 * folders with exactly one trailing slash. The data folder comes from an override, a portable
 * Data/ folder beside the executable, or the per-user application data location. CreateDataFolder
 * copies the template's files into a staging folder and renames it into place. TightenDataFolder
 * limits the folder and everything in it to its owner. DataFolderLock puts an advisory flock on
 * pxa.lock: each program holds it shared, and an exclusive hold means the folder is being
 * restored.
 */
#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString WithTrailingSlash(const QString& folder) {
    QString f = folder;
    while (f.size() > 1 && f.endsWith(u'/')) f.chop(1);
    if (f != u"/") f += u'/';
    return f;
}

QString ExecutableFolder() {
    return WithTrailingSlash(QCoreApplication::applicationDirPath());
}

QString ResolveDataPath(const QString& appPath, const QString& override) {
    if (!override.isEmpty()) return WithTrailingSlash(QDir(override).absolutePath());
    const QString portable = WithTrailingSlash(appPath) + QStringLiteral("Data/");
    // The portable folder is used only when it already exists; it is never created here.
    if (QFileInfo(portable).isDir()) return portable;
    return WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)) +
           QStringLiteral("Data/");
}

QString ShareFolder(const QString& appPath) {
    // cleanPath resolves the "..", so "/usr/bin/" becomes "/usr/share/pxa/".
    return WithTrailingSlash(
        QDir::cleanPath(WithTrailingSlash(appPath) + QStringLiteral("../share/pxa")));
}

QString TemplatePath(const QString& appPath) {
    return ShareFolder(appPath) + QStringLiteral("template/");
}

bool CreateDataFolder(const QString& templateDir, const QString& dataDir, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QDir source(templateDir);
    const QStringList files = source.entryList(QDir::Files);
    // Only plain files are copied; subfolders of the template are ignored.
    if (!source.exists() || !files.contains(QStringLiteral("data.db")))
        return fail(
            QCoreApplication::translate("DataFolder", "找不到数据模板：%1").arg(templateDir));
    // An existing data folder is refused, never filled or overwritten.
    if (QFileInfo::exists(dataDir))
        return fail(QCoreApplication::translate("DataFolder", "数据文件夹已存在：%1").arg(dataDir));

    // Built beside its final place under a temporary name and renamed at the end, so that an
    // interrupted first run never leaves a half-filled data folder behind.
    const QString target = QDir::cleanPath(dataDir);
    const QString staging = target + QStringLiteral(".partial");
    // Clears any staging folder that an earlier interrupted run left behind.
    QDir(staging).removeRecursively();
    const auto cleanUp = [&](const QString& why) {
        QDir(staging).removeRecursively();
        return fail(why);
    };
    if (!QDir().mkpath(staging) ||
        !QFile::setPermissions(staging, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return cleanUp(
            QCoreApplication::translate("DataFolder", "无法创建数据文件夹：%1").arg(dataDir));
    for (const QString& name : files) {
        const QString to = staging + u'/' + name;
        if (!QFile::copy(source.filePath(name), to) ||
            !QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner))
            return cleanUp(
                QCoreApplication::translate("DataFolder", "无法复制数据文件：%1").arg(name));
    }
    // Only this rename makes the data folder appear, and it appears complete.
    if (!QDir().rename(staging, target))
        return cleanUp(
            QCoreApplication::translate("DataFolder", "无法创建数据文件夹：%1").arg(dataDir));
    return true;
}

void TightenDataFolder(const QString& dataDir) {
    const uint me = uint(geteuid());
    const QFileInfo folder(dataDir);
    // Symbolic links and anything owned by another user are left alone, because setPermissions on
    // a link would change the file the link points to.
    if (!folder.isDir() || folder.isSymLink() || folder.ownerId() != me) return;
    constexpr QFile::Permissions Folder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    constexpr QFile::Permissions File = QFile::ReadOwner | QFile::WriteOwner;
    QFile::setPermissions(folder.absoluteFilePath(), Folder);
    QDirIterator it(folder.absoluteFilePath(),
                    QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.isSymLink() || entry.ownerId() != me) continue;
        QFile::setPermissions(entry.absoluteFilePath(), entry.isDir() ? Folder : File);
    }
}

DataFolderLock::DataFolderLock(const QString& dataPath) {
    const QByteArray path = QFile::encodeName(QDir(dataPath).filePath(QStringLiteral("pxa.lock")));
    // O_NOFOLLOW refuses a link named pxa.lock. O_CLOEXEC keeps started programs from inheriting
    // the descriptor, and with it the lock.
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A folder this user may read but not write: a lock file made earlier still serves.
    if (fd_ < 0) fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool DataFolderLock::tryLock(Mode mode) {
    if (fd_ < 0) return false;
    // LOCK_NB makes this return at once instead of waiting for another holder to let go.
    if (::flock(fd_, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) {
        held_ = mode;
        return true;
    }
    // A failed change of mode may have dropped the lock held before: take it back.
    if (held_ && ::flock(fd_, (*held_ == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0)
        held_.reset();
    return false;
}

void DataFolderLock::unlock() {
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
    held_.reset();
}

bool DataFolderLock::heldElsewhere() {
    if (fd_ < 0) return false;
    const std::optional<Mode> before = held_;
    // Exclusive succeeds only when no other open descriptor of pxa.lock holds any lock. This
    // process's own hold is converted in place, so it does not count.
    if (!tryLock(Mode::Exclusive)) return true;
    // Puts this process back in the mode it held before the probe.
    if (before)
        tryLock(*before);
    else
        unlock();
    return false;
}
