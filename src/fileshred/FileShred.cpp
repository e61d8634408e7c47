#include "FileShred.h"

#include "platform/FileWriter.h"

#include <QCoreApplication>
#ifdef PXA_HAVE_FILEVERBS
#include "fileverbs/FileVerbs.h"
#endif
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

QString tr(const char* text, const char* disambiguation = nullptr, int n = -1) {
    return QCoreApplication::translate("FileShred", text, disambiguation, n);
}

QString Reason(int error) {
    return QString::fromStdString(std::generic_category().message(error));
}

constexpr qint64 BlockSize = 4096;
// Blocks handed to the kernel in one call: all of them point at the one zero block.
constexpr int BlocksPerCall = 256;

alignas(4096) const char zeros[BlockSize] = {};

// True when nothing at all has the name (also no dangling link).
bool NameIsFree(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT;
}

int Unlink(FileWriter& writer, const QByteArray& path) {
    return writer.remove(path.constData()) == 0 ? 0 : errno;
}

// Makes the rename and the deletion durable; a failure here changes nothing the user can act
// on, so it is not reported.
void SyncFolder(FileWriter& writer, const QString& filePath) {
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    writer.sync(fd, false);
    ::close(fd);
}

}  // namespace

QString ShredRenameTarget(const QString& filePath) {
    QString folder = QFileInfo(filePath).absolutePath();
    if (!folder.endsWith(u'/')) folder += u'/';
    for (const char* suffix : {".~pa", ".~p~"}) {
        for (int digit = 0; digit <= 9; ++digit) {
            const QString name = folder + QString::number(digit) + QLatin1String(suffix);
            if (NameIsFree(name)) return name;
        }
    }
    return {};
}

Status ClearReadOnly(const QString& filePath) {
    const QByteArray path = QFile::encodeName(filePath);
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return Status();  // the shredding itself says what is wrong with it
    if (info.st_mode & S_IWUSR) return Status();
    if (::chmod(path.constData(), (info.st_mode & 07777) | S_IWUSR) != 0)
        return Failure{tr("无法去掉文件 %1 的只读属性：%2").arg(filePath, Reason(errno))};
    return Status();
}

QString ShredLinkWarning(const QString& filePath) {
    struct stat info {};
    if (::lstat(QFile::encodeName(filePath).constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_nlink < 2)
        return {};
    return tr("此文件还有 %n 个其他文件名（硬链接），它们的内容也会被清零，但不会被删除。", nullptr,
              int(info.st_nlink - 1));
}

bool ShredderVerbAvailable() {
#ifdef PXA_HAVE_FILEVERBS
    return true;
#else
    return false;
#endif
}

bool RegisterShredderVerb(bool queryOnly, bool enable) {
#ifdef PXA_HAVE_FILEVERBS
    return RegisterFileVerb(queryOnly, enable, tr("用文件删除助手彻底删除(&D)"),
                            QStringLiteral("/FileClr"), QCoreApplication::applicationFilePath());
#else
    (void)queryOnly;
    (void)enable;
    return false;
#endif
}

ShredOutcome ShredFile(const ShredJob& job, const ShredProgress& progress) {
    ShredOutcome outcome;
    const auto fail = [&](const QString& message) {
        outcome.status = Failure{message};
        return outcome;
    };
    FileWriter& writer = Service<FileWriter>::get();
    const QByteArray path = QFile::encodeName(job.file);
    // Not following a link: zeroing its target and deleting only the link would leave the
    // zeroed target behind. O_NONBLOCK: a FIFO must not hang the worker.
    const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            return fail(tr("%1 是一个符号链接，请选择它指向的文件。").arg(job.file));
        return fail(tr("无法打开文件 %1：%2").arg(job.file, Reason(errno)));
    }
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fail(tr("无法打开文件 %1：%2").arg(job.file, Reason(errno)));
    if (!S_ISREG(info.st_mode))
        return fail(tr("%1 不是一个普通文件，不能彻底删除。").arg(job.file));
    // The exclusive use the job needs: a program that holds a lock on the file keeps it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(tr("文件 %1 正被其他程序使用，没有删除。").arg(job.file));
    const int flags = ::fcntl(fd, F_GETFL);
    // Straight to the disk where the file system allows it: the zeros need not pass through
    // the page cache, and the sync at the end has little left to do.
    bool direct = flags >= 0 && ::fcntl(fd, F_SETFL, (flags & ~O_NONBLOCK) | O_DIRECT) == 0;
    if (flags >= 0 && !direct) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    const qint64 length = info.st_size;
    const auto stopDirect = [&] {
        direct = false;
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    };
    qint64 reported = 0;
    const auto report = [&](qint64 done) {
        if (done <= reported) return;
        reported = done;
        if (progress) progress(done, length);
    };
    iovec blocks[BlocksPerCall];
    for (iovec& block : blocks) block = {const_cast<char*>(zeros), size_t(BlockSize)};
    // Only the stretches that hold data are overwritten: a hole has no old contents, and
    // filling it would take disk space the file never had (a sparse image of 100 GB with a few
    // MB in it would fill the disk and end the job before the delete).
    bool seekable = true;
    qint64 offset = 0;
    while (offset < length) {
        qint64 end = length;
        if (seekable) {
            const off_t data = ::lseek(fd, offset, SEEK_DATA);
            if (data < 0 && errno == ENXIO) break;  // only a hole is left
            if (data < 0) {
                seekable = false;  // the file system cannot tell: everything is data
            } else {
                offset = std::min<qint64>(data, length);
                const off_t hole = ::lseek(fd, offset, SEEK_HOLE);
                end = hole < 0 ? length : std::min<qint64>(hole, length);
                report(offset);
            }
        }
        while (offset < end) {
            const qint64 left = end - offset;
            // Direct writes take whole blocks only: a short or unaligned stretch goes through
            // the cache.
            if (direct && (offset % BlockSize != 0 ||
                           (left < BlocksPerCall * BlockSize && left % BlockSize != 0)))
                stopDirect();
            const int count =
                int(std::min<qint64>(BlocksPerCall, (left + BlockSize - 1) / BlockSize));
            // The last block covers only what is left of the stretch.
            blocks[count - 1].iov_len = size_t(std::min(BlockSize, left - (count - 1) * BlockSize));
            ssize_t written = writer.writev(fd, blocks, count, offset);
            if (written < 0 && errno == EINVAL && direct) {
                stopDirect();  // refused by the device after all
                written = writer.writev(fd, blocks, count, offset);
            }
            blocks[count - 1].iov_len = size_t(BlockSize);
            if (written < 0) {
                if (errno == EINTR) continue;
                return fail(tr("写入文件 %1 失败，文件没有删除：%2").arg(job.file, Reason(errno)));
            }
            if (written == 0)
                return fail(tr("写入文件 %1 失败，文件没有删除：%2").arg(job.file, Reason(EIO)));
            offset += written;
            report(offset);
        }
    }
    report(length);
    if (writer.sync(fd, true) != 0)
        return fail(
            tr("无法把文件 %1 的数据写入磁盘，文件没有删除：%2").arg(job.file, Reason(errno)));
    closer.fd = -1;
    if (::close(fd) != 0)
        return fail(
            tr("无法把文件 %1 的数据写入磁盘，文件没有删除：%2").arg(job.file, Reason(errno)));

    if (!job.renameTarget.isEmpty()) {
        const QByteArray target = QFile::encodeName(job.renameTarget);
        // Never over a name that appeared since the target was chosen.
        if (writer.rename(path.constData(), target.constData(), RENAME_NOREPLACE) == 0) {
            outcome.renamed = true;
            if (const int error = Unlink(writer, target)) {
                SyncFolder(writer, job.file);
                return fail(tr("文件已清零并改名为 %1，但无法删除：%2")
                                .arg(job.renameTarget, Reason(error)));
            }
            outcome.deleted = true;
            SyncFolder(writer, job.file);
            return outcome;
        }
    }
    if (const int error = Unlink(writer, path))
        return fail(tr("文件 %1 已清零，但无法删除：%2").arg(job.file, Reason(error)));
    outcome.deleted = true;
    SyncFolder(writer, job.file);
    return outcome;
}
