// The facts come from small text files of the kernel and the distribution:
//   host name            <proc>/sys/kernel/hostname
//   kernel release       <proc>/sys/kernel/osrelease
//   distribution         <etc>/os-release (NAME, VERSION_ID, PRETTY_NAME)
//   machine id           <etc>/machine-id, of which only a keyed hash leaves this file
//   processors           <sys>/devices/system/cpu/online, else the entries of <proc>/cpuinfo
//   firmware texts       <sys>/class/dmi/id (the SMBIOS tables the kernel copied at boot)
//   display adapter      the first <sys>/class/drm/cardN: its driver and PCI id
//   first disk           the first entry of <sys>/block that is a device (not a loop, RAM or
//                        mapper device): model, firmware revision and serial from its device
// Every file goes through readRegularFile, so a fake tree holding a FIFO or a huge file cannot
// hang or flood the reader.

#include "platform/SystemFacts.h"

#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

#include <chrono>
#include <thread>

#include <pwd.h>
#include <time.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define PXA_HAVE_TSC 1
#endif

namespace {

// sysfs reports 4096 bytes for every attribute; /proc/cpuinfo grows with the processors.
constexpr qint64 SmallFile = 65536;
constexpr qint64 CpuinfoLimit = 8 * 1024 * 1024;

std::optional<QByteArray> readBytes(const QString& path, qint64 limit = SmallFile) {
    FileContents file = readRegularFile(path, limit);
    if (!file.ok()) return std::nullopt;
    return std::move(file.data);
}

// A one-line attribute without its line end and surrounding blanks.
std::optional<QString> readLine(const QString& path) {
    const auto bytes = readBytes(path);
    if (!bytes) return std::nullopt;
    return QString::fromUtf8(*bytes).trimmed();
}

QString readLineOr(const QString& path) {
    return readLine(path).value_or(QString());
}

// A value exactly as the device reports it, only the line end taken off: disk identity fields
// are padded with blanks to their fixed length.
QString readPadded(const QString& path) {
    const auto bytes = readBytes(path);
    if (!bytes) return {};
    QByteArray text = *bytes;
    while (text.endsWith('\n') || text.endsWith('\0')) text.chop(1);
    return QString::fromUtf8(text);
}

// The value of KEY=value in an os-release file, its quotes and backslash escapes undone.
QString osReleaseValue(const QString& text, QStringView key) {
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (!line.startsWith(key) || line.size() <= key.size() || line[key.size()] != u'=')
            continue;
        QStringView value = line.mid(key.size() + 1);
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        QString out;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] == u'\\' && i + 1 < value.size()) ++i;
            out += value[i];
        }
        return out;
    }
    return {};
}

// "0-3,6,8-9" → 7; 0 when the text is not such a list.
int countCpuList(const QString& list) {
    int count = 0;
    for (const QString& part : list.split(u',', Qt::SkipEmptyParts)) {
        const QStringList range = part.split(u'-');
        bool ok1 = false, ok2 = true;
        const int first = range[0].toInt(&ok1);
        const int last = range.size() == 2 ? range[1].toInt(&ok2) : first;
        if (range.size() > 2 || !ok1 || !ok2 || last < first) return 0;
        count += last - first + 1;
    }
    return count;
}

// The value of the first "key : value" line of /proc/cpuinfo with one of the keys.
QString cpuinfoValue(const QString& cpuinfo, std::initializer_list<const char*> keys) {
    const QStringList lines = cpuinfo.split(u'\n');
    for (const char* key : keys) {
        for (const QString& line : lines) {
            const qsizetype colon = line.indexOf(u':');
            if (colon < 0) continue;
            if (line.left(colon).trimmed() == QLatin1String(key))
                return line.mid(colon + 1).trimmed();
        }
    }
    return {};
}

int cpuinfoProcessors(const QString& cpuinfo) {
    int count = 0;
    for (const QString& line : cpuinfo.split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        if (colon >= 0 && line.left(colon).trimmed() == u"processor") ++count;
    }
    return count;
}

// The machine ID hashed for this program as systemd hashes it for an application: HMAC-SHA256
// keyed with the ID's 16 bytes over the application key's 16 bytes, the first 16 bytes of it
// marked as a random (version 4) UUID. "" when the file holds no machine ID.
QString machineAppId(const QString& machineIdText) {
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    if (!form.match(machineIdText).hasMatch()) return {};
    QByteArray id = QMessageAuthenticationCode::hash(
                        QByteArray::fromHex(QByteArray(SystemFacts::MachineAppKey)),
                        QByteArray::fromHex(machineIdText.toLatin1()), QCryptographicHash::Sha256)
                        .left(16);
    id[6] = char((quint8(id[6]) & 0x0F) | 0x40);
    id[8] = char((quint8(id[8]) & 0x3F) | 0x80);
    return QString::fromLatin1(id.toHex());
}

QString userName() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray buffer(size > 0 ? size : 16384, Qt::Uninitialized);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), size_t(buffer.size()), &found) == 0 &&
        found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

// Devices in /sys/block that are no disk of their own.
bool isVirtualBlock(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^(loop|ram|zram|dm-|md|sr|fd|nbd|zd|mmcblk\\d+boot|mmcblk\\d+rpmb)"));
    return pattern.match(name).hasMatch();
}

double elapsedSeconds(const timespec& from, const timespec& to) {
    return double(to.tv_sec - from.tv_sec) + double(to.tv_nsec - from.tv_nsec) / 1e9;
}

class ProcSystemFacts final : public SystemFacts {
public:
    explicit ProcSystemFacts(Roots roots) : roots_(std::move(roots)) {}

    Info info() override {
        Info i;
        i.hostName = readLineOr(proc("sys/kernel/hostname"));
        i.kernelRelease = readLineOr(proc("sys/kernel/osrelease"));
        const QString osRelease = QString::fromUtf8(readBytes(etc("os-release")).value_or(""));
        i.osName = osReleaseValue(osRelease, u"NAME");
        i.osVersion = osReleaseValue(osRelease, u"VERSION_ID");
        i.osPrettyName = osReleaseValue(osRelease, u"PRETTY_NAME");
        i.machineAppId = machineAppId(readLineOr(etc("machine-id")));
        i.userName = userName();
        i.tempFolder = QDir::tempPath();

        const QString cpuinfo =
            QString::fromUtf8(readBytes(proc("cpuinfo"), CpuinfoLimit).value_or(""));
        i.processorCount = countCpuList(readLineOr(sys("devices/system/cpu/online")));
        if (i.processorCount == 0) i.processorCount = cpuinfoProcessors(cpuinfo);
        i.processorModel = cpuinfoValue(
            cpuinfo, {"model name", "Model", "cpu model", "Processor", "cpu", "uarch"});

        const QString dmi = sys("class/dmi/id/");
        i.firmware.serial = readLine(dmi + QStringLiteral("product_serial"));
        i.firmware.date = readLine(dmi + QStringLiteral("bios_date"));
        i.firmware.version = readLine(dmi + QStringLiteral("bios_version"));
        i.firmware.vendor = readLine(dmi + QStringLiteral("bios_vendor"));
        i.firmware.name = readLine(dmi + QStringLiteral("product_name"));

        i.displayAdapter = displayAdapter();
        i.disk = firstDisk();
        return i;
    }

    std::optional<double> processorMHz() override {
#ifdef PXA_HAVE_TSC
        // Counted against the monotonic clock over the same stretch, so that a late wake-up
        // from the sleep does not count as speed.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        timespec start{}, end{};
        ::clock_gettime(CLOCK_MONOTONIC_RAW, &start);
        const quint64 first = __rdtsc();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const quint64 last = __rdtsc();
        ::clock_gettime(CLOCK_MONOTONIC_RAW, &end);
        const double seconds = elapsedSeconds(start, end);
        if (last > first && seconds > 0) return double(last - first) / seconds / 1e6;
#endif
        bool ok = false;
        const double khz =
            readLineOr(sys("devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")).toDouble(&ok);
        if (ok && khz > 0) return khz / 1000;
        const QString cpuinfo =
            QString::fromUtf8(readBytes(proc("cpuinfo"), CpuinfoLimit).value_or(""));
        const double mhz =
            cpuinfoValue(cpuinfo, {"cpu MHz", "clock"}).remove(QStringLiteral("MHz")).toDouble(&ok);
        if (ok && mhz > 0) return mhz;
        return std::nullopt;
    }

private:
    QString sys(const QString& rest) const {
        return roots_.sys + u'/' + rest;
    }
    QString proc(const QString& rest) const {
        return roots_.proc + u'/' + rest;
    }
    QString etc(const QString& rest) const {
        return roots_.etc + u'/' + rest;
    }

    QString displayAdapter() const {
        static const QRegularExpression cardName(QStringLiteral("^card(\\d+)$"));
        const QDir drm(sys(QStringLiteral("class/drm")));
        int best = -1;
        for (const QString& name : drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const auto match = cardName.match(name);
            if (!match.hasMatch()) continue;
            const int number = match.captured(1).toInt();
            if (best < 0 || number < best) best = number;
        }
        if (best < 0) return {};
        const QString uevent = QString::fromUtf8(
            readBytes(drm.filePath(QStringLiteral("card%1/device/uevent").arg(best))).value_or(""));
        QString driver, pciId;
        for (const QString& line : uevent.split(u'\n')) {
            if (line.startsWith(u"DRIVER=")) driver = line.mid(7).trimmed();
            if (line.startsWith(u"PCI_ID=")) pciId = line.mid(7).trimmed();
        }
        if (driver.isEmpty()) return pciId;
        return pciId.isEmpty() ? driver : driver + QStringLiteral(" (") + pciId + u')';
    }

    Disk firstDisk() const {
        const QDir block(sys(QStringLiteral("block")));
        for (const QString& name : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (isVirtualBlock(name)) continue;
            const QString dir = block.filePath(name) + u'/';
            if (!QFileInfo::exists(dir + QStringLiteral("device"))) continue;
            Disk disk;
            disk.model = readPadded(dir + QStringLiteral("device/model"));
            disk.revision = readPadded(dir + QStringLiteral("device/rev"));
            if (disk.revision.isEmpty())
                disk.revision = readPadded(dir + QStringLiteral("device/firmware_rev"));
            disk.serial = readPadded(dir + QStringLiteral("device/serial"));
            if (disk.serial.isEmpty()) disk.serial = readPadded(dir + QStringLiteral("serial"));
            if (disk.serial.isEmpty())
                disk.serial = vpdSerial(dir + QStringLiteral("device/vpd_pg80"));
            return disk;
        }
        return {};
    }

    // The unit serial number page of a SCSI device: a four-byte header, the length in its
    // last byte, then the serial.
    static QString vpdSerial(const QString& path) {
        const auto page = readBytes(path);
        if (!page || page->size() < 4) return {};
        const int length = quint8(page->at(3));
        return QString::fromLatin1(page->mid(4, length)).trimmed();
    }

    Roots roots_;
};

}  // namespace

std::unique_ptr<SystemFacts> makeSystemFacts(const SystemFacts::Roots& roots) {
    return std::make_unique<ProcSystemFacts>(roots);
}

SystemFacts& SystemFacts::system() {
    static ProcSystemFacts facts{SystemFacts::Roots{}};
    return facts;
}
