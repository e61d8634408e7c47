#include "AtomicFile.h"

#include "ErrorText.h"

#include "platform/FileWriter.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cerrno>

namespace {

// Writes all of `data` to the open file; 0, or the error number of the failure. The bytes go
// to the file's descriptor through the file-writer service; as nothing goes through QSaveFile's
// own write, nothing of it waits in a buffer for the commit.
int WriteAll(int fd, const QByteArray& data) {
    FileWriter& writer = Service<FileWriter>::get();
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n =
            writer.write(fd, data.constData() + done, std::size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += n;
    }
    return 0;
}

}  // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error) {
    QSaveFile file(path);
    const auto fail = [&](const QString& why) {
        file.cancelWriting();
        if (error)
            *error =
                QCoreApplication::translate("AtomicFile", "无法保存文件 %1：%2").arg(path, why);
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return fail(FileErrorText(file));
    if (const int written = WriteAll(file.handle(), data)) {
        // A volume without room may report the failed write as an I/O error.
        return fail(ErrnoText(written == EIO && DiskAlmostFull(path) ? ENOSPC : written));
    }
    if (!file.commit()) {
        if (error)
            *error = QCoreApplication::translate("AtomicFile", "无法保存文件 %1：%2")
                         .arg(path, FileErrorText(file));
        return false;
    }
    return true;
}
