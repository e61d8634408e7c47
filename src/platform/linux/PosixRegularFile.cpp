#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("RegularFile", text);
}

FileContents failed(FileContents::Error error, const QString& message) {
    FileContents out;
    out.error = error;
    out.message = message;
    return out;
}

FileContents notRegular(const QString& path) {
    return failed(FileContents::Error::NotRegular,
                  tr("%1 不是普通文件（可能是文件夹、设备或管道），不能读取。").arg(path));
}

FileContents tooLarge(const QString& path, qint64 maxBytes) {
    return failed(FileContents::Error::TooLarge,
                  tr("文件 %1 太大（超过 %2 字节），不能读取。").arg(path).arg(maxBytes));
}

FileContents unreadable(const QString& path, int error) {
    if (error == ENOENT || error == ENOTDIR)
        return failed(FileContents::Error::Missing, tr("文件 %1 不存在。").arg(path));
    return failed(
        FileContents::Error::Unreadable,
        tr("无法读取文件 %1：%2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

FileContents readRegularFile(const QString& path, qint64 maxBytes) {
    maxBytes = qMax<qint64>(0, maxBytes);
    const QByteArray native = QFile::encodeName(path);
    // A name holding a NUL would name a different file once it reaches the system.
    if (native.isEmpty() || native.contains('\0')) return unreadable(path, ENOENT);

    // The kind of file is looked at before opening it: opening a device can have effects of its
    // own. A FIFO swapped in after this check still does not block the open (O_NONBLOCK) and is
    // caught by the check of the opened file.
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) return unreadable(path, errno);
    if (!S_ISREG(info.st_mode)) return notRegular(path);
    if (info.st_size > maxBytes) return tooLarge(path, maxBytes);

    int fd;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return unreadable(path, errno);
    const Descriptor file(fd);
    if (::fstat(file.get(), &info) != 0) return unreadable(path, errno);
    if (!S_ISREG(info.st_mode)) return notRegular(path);

    // The size is only a first guess: the file may grow while it is read, and files of the
    // kernel's own folders report 0. Reading stops one byte past the limit, which is enough to
    // tell a file that is too large.
    FileContents out;
    qint64 have = 0;
    out.data.resize(qsizetype(qMin<qint64>(info.st_size, maxBytes) + 1));
    for (;;) {
        if (have == out.data.size()) {
            if (have > maxBytes) break;
            out.data.resize(qsizetype(qMin<qint64>(maxBytes + 1, qMax<qint64>(have * 2, 4096))));
        }
        const ssize_t n =
            ::read(file.get(), out.data.data() + have, size_t(out.data.size() - have));
        if (n < 0) {
            if (errno == EINTR) continue;
            return unreadable(path, errno);
        }
        if (n == 0) break;
        have += n;
    }
    if (have > maxBytes) return tooLarge(path, maxBytes);
    out.data.resize(qsizetype(have));
    return out;
}
