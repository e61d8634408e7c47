// Times are read through QFileInfo and set with utimensat, which sets one stamp and leaves the
// other alone. Linux keeps no settable creation time: setting it is refused with ENOTSUP.

#include "platform/FileTimes.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>

namespace {

class PosixFileTimes final : public FileTimes {
public:
    QDateTime time(const QString& file, Kind kind) const override {
        const QFileInfo info(file);
        if (!info.exists() || info.isDir()) return {};
        switch (kind) {
            case Kind::Creation:
                return info.birthTime();
            case Kind::LastAccess:
                return info.lastRead();
            case Kind::LastWrite:
                return info.lastModified();
        }
        return {};
    }

    int setTime(const QString& file, Kind kind, const QDateTime& value) override {
        if (kind == Kind::Creation) return ENOTSUP;
        if (!value.isValid()) return EINVAL;
        const qint64 ms = value.toMSecsSinceEpoch();
        timespec stamp;
        stamp.tv_sec = time_t(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
        stamp.tv_nsec = long(((ms % 1000) + 1000) % 1000) * 1000000L;
        timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1] = times[0];
        times[kind == Kind::LastAccess ? 0 : 1] = stamp;
        const QByteArray path = QFile::encodeName(file);
        return utimensat(AT_FDCWD, path.constData(), times, 0) == 0 ? 0 : errno;
    }
};

}  // namespace

FileTimes& FileTimes::system() {
    static PosixFileTimes times;
    return times;
}
