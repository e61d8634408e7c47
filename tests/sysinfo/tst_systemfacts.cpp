// The Linux facts back end: what it reads on this machine, compared with what the system's own
// tools say, and what it makes of fake /sys, /proc and /etc trees (missing and unreadable
// firmware texts, processor lists, disks of several kinds, display cards).

#include "platform/SystemFacts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The trimmed standard output of a command; a null string when it cannot run or fails.
QString Command(const QString& program, const QStringList& args) {
    // Waits up to 20 s; a timeout, a crash or a nonzero exit gives a null string, which callers
    // tell apart from empty output with isNull so they can skip checks where a tool is missing.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Lets the shell read /etc/os-release, so its quoting rules apply, and prints the variable without
// a newline; for NAME the script is `. /etc/os-release && printf %s "$NAME"`.
QString OsRelease(const char* key) {
    return Command(
        QStringLiteral("sh"),
        {QStringLiteral("-c"),
         QStringLiteral(". /etc/os-release && printf %s \"$%1\"").arg(QLatin1String(key))});
}

// A fake root: files written below it, folders made as needed.
class FakeTree {
public:
    QString root() const { return dir_.path(); }
    // Makes the missing parent folders first, then writes the bytes as given, adding no newline.
    void write(const QString& path, const QByteArray& bytes) {
        const QString full = dir_.filePath(path);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void mkdir(const QString& path) { QDir().mkpath(dir_.filePath(path)); }
    // The three roots in the order sys, proc, etc, each under the temporary folder.
    SystemFacts::Roots roots() const {
        return {root() + QStringLiteral("/sys"), root() + QStringLiteral("/proc"),
                root() + QStringLiteral("/etc")};
    }
    // Builds a new back end on the fake roots for each call, so a file written after an earlier
    // call is seen by the next one.
    SystemFacts::Info info() const { return makeSystemFacts(roots())->info(); }

private:
    QTemporaryDir dir_;
};

using Text = std::optional<QString>;

}  // namespace

class TestSystemFacts : public QObject {
    Q_OBJECT

private slots:
    void thisMachine() {
        // Each fact is checked against the system's own tool, and a null result from Command means
        // that tool was unavailable.
        const SystemFacts::Info info = SystemFacts::system().info();
        QCOMPARE(info.hostName, Command(QStringLiteral("hostname"), {}));
        QCOMPARE(info.kernelRelease, Command(QStringLiteral("uname"), {QStringLiteral("-r")}));
        QCOMPARE(info.userName, Command(QStringLiteral("id"), {QStringLiteral("-un")}));
        // getconf reports the processors online, which is the same count the back end must give.
        QCOMPARE(info.processorCount,
                 Command(QStringLiteral("getconf"), {QStringLiteral("_NPROCESSORS_ONLN")}).toInt());
        QCOMPARE(info.tempFolder, QDir::tempPath());
        // os-release is optional, so its three values are checked only where the file exists.
        if (QFile::exists(QStringLiteral("/etc/os-release"))) {
            QCOMPARE(info.osName, OsRelease("NAME"));
            QCOMPARE(info.osVersion, OsRelease("VERSION_ID"));
            QCOMPARE(info.osPrettyName, OsRelease("PRETTY_NAME"));
        }
        // The machine ID itself never comes out, only the hash systemd makes for an
        // application key.
        const QString machineId =
            Command(QStringLiteral("dbus-uuidgen"), {QStringLiteral("--get")});
        // dbus-uuidgen --get prints the machine ID; the fact must have 32 characters and differ
        // from it.
        if (!machineId.isNull()) {
            QCOMPARE(info.machineAppId.size(), 32);
            QVERIFY(info.machineAppId != machineId);
        }
        const QString appId =
            Command(QStringLiteral("systemd-id128"),
                    {QStringLiteral("machine-id"), QStringLiteral("--app-specific=") +
                                                       QLatin1String(SystemFacts::MachineAppKey)});
        // Where systemd-id128 is available it computes the application-specific ID from
        // MachineAppKey, and the two must match exactly.
        if (!appId.isNull()) QCOMPARE(info.machineAppId, appId);
        const QString lscpu = Command(QStringLiteral("lscpu"), {});
        // lscpu's "Model name:" label is 11 characters long; what follows it, trimmed, is the
        // model.
        for (const QString& line : lscpu.split(u'\n'))
            if (line.startsWith(u"Model name:"))
                QCOMPARE(info.processorModel, line.mid(11).trimmed());
        const QString model =
            Command(QStringLiteral("lsblk"), {QStringLiteral("-dno"), QStringLiteral("MODEL"),
                                              QStringLiteral("/dev/") + firstDiskName()});
        // An empty disk name would point lsblk at /dev/ itself, so the check also needs a disk;
        // the model is trimmed because Command trims lsblk's output too.
        if (!firstDiskName().isEmpty() && !model.isNull())
            QCOMPARE(info.disk.model.trimmed(), model);
    }

    // Each firmware text is what the kernel's file holds, or nothing when it cannot be read.
    void thisMachineFirmware() {
        const SystemFacts::Info info = SystemFacts::system().info();
        // Pairs each file under /sys/class/dmi/id with the optional text the back end gave for it.
        const std::pair<const char*, Text> texts[] = {{"product_serial", info.firmware.serial},
                                                      {"bios_date", info.firmware.date},
                                                      {"bios_version", info.firmware.version},
                                                      {"bios_vendor", info.firmware.vendor},
                                                      {"product_name", info.firmware.name}};
        for (const auto& [file, text] : texts) {
            QFile f(QStringLiteral("/sys/class/dmi/id/") + QLatin1String(file));
            // A readable file must give its trimmed contents, possibly an empty text; a file that
            // cannot be opened, for example for lack of rights, must give no text at all.
            if (f.open(QIODevice::ReadOnly))
                QCOMPARE(text, Text(QString::fromUtf8(f.readAll()).trimmed()));
            else
                QCOMPARE(text, Text());
        }
    }

    // Measured against the figure the kernel gives: the same order of magnitude (the counter
    // runs at the nominal clock, the kernel's figure may be a momentary one).
    void thisMachineSpeed() {
        const std::optional<double> mhz = SystemFacts::system().processorMHz();
#if defined(__x86_64__) || defined(__i386__)
        QVERIFY(mhz.has_value());  // the time-stamp counter is always there
#else
        if (!mhz) QSKIP("the kernel gives no clock figure");
#endif
        // The highest "cpu MHz" over all cores is taken, since cores can run at different
        // momentary clocks.
        double kernel = 0;
        QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
        QVERIFY(cpuinfo.open(QIODevice::ReadOnly));
        for (const QByteArray& line : cpuinfo.readAll().split('\n'))
            if (line.startsWith("cpu MHz"))
                kernel = std::max(kernel, line.split(':').last().trimmed().toDouble());
        if (kernel == 0) QSKIP("the kernel gives no clock figure");
        // With the kernel at 3600 MHz, any value strictly between 1800 and 7200 passes.
        QVERIFY2(*mhz > kernel / 2 && *mhz < kernel * 2,
                 qPrintable(QStringLiteral("%1 against %2").arg(*mhz).arg(kernel)));
    }

    void fakeRoot() {
        FakeTree t;
        // Hostname and kernel release come from the fake proc tree, not from this machine.
        t.write("proc/sys/kernel/hostname", "rechner\n");
        t.write("proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
        // PRETTY_NAME and VERSION_ID are in double quotes and NAME in single ones, so both kinds
        // must be stripped; NAME_LIKE must not be taken for NAME even though it starts with the
        // same letters.
        t.write("etc/os-release",
                "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                "NAME='Debian GNU/Linux'\nVERSION_ID=\"12\"\n"
                "NAME_LIKE=x\n");
        t.write("etc/machine-id", "0123456789abcdef0123456789abcdef\n");
        // No cpu/online file is written, so the two processor entries here give the count 2.
        t.write("proc/cpuinfo",
                "processor\t: 0\nmodel name\t: Intel(R) Core(TM) i5\n\n"
                "processor\t: 1\nmodel name\t: Intel(R) Core(TM) i5\n");
        // Only the date is written, so the version comes back as no text at all.
        t.write("sys/class/dmi/id/bios_date", "03/14/2019\n");
        // A connected connector of card0, plus that card's driver and PCI id, give the adapter
        // text "i915 (8086:3E92)".
        t.write("sys/class/drm/card0-HDMI-A-1/status", "connected\n");
        t.write("sys/class/drm/card0/device/uevent", "DRIVER=i915\nPCI_ID=8086:3E92\n");
        const SystemFacts::Info info = t.info();
        QCOMPARE(info.hostName, QStringLiteral("rechner"));
        QCOMPARE(info.kernelRelease, QStringLiteral("6.1.0-18-amd64"));
        QCOMPARE(info.osName, QStringLiteral("Debian GNU/Linux"));
        QCOMPARE(info.osVersion, QStringLiteral("12"));
        QCOMPARE(info.osPrettyName, QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
        // HMAC-SHA256 keyed with the ID over the application key, as a version 4 UUID.
        QCOMPARE(info.machineAppId, QStringLiteral("d2a5022a35bd407ba0eede58e65ef70d"));
        QCOMPARE(info.processorCount, 2);
        QCOMPARE(info.processorModel, QStringLiteral("Intel(R) Core(TM) i5"));
        QCOMPARE(info.firmware.date, Text(QStringLiteral("03/14/2019")));
        QCOMPARE(info.firmware.version, Text());
        QCOMPARE(info.displayAdapter, QStringLiteral("i915 (8086:3E92)"));
    }

    void emptyRoot() {
        // With nothing under the roots, every text is empty, the count is 0 and the firmware texts
        // are absent, instead of any value of this machine.
        FakeTree t;
        const SystemFacts::Info info = t.info();
        QCOMPARE(info.hostName, QString());
        QCOMPARE(info.processorCount, 0);
        QCOMPARE(info.processorModel, QString());
        QCOMPARE(info.firmware.serial, Text());
        QCOMPARE(info.firmware.name, Text());
        QCOMPARE(info.displayAdapter, QString());
        QCOMPARE(info.disk.model, QString());
        QCOMPARE(info.disk.serial, QString());
        QCOMPARE(info.machineAppId, QString());
        // What systemd writes there before the first boot has finished is no ID.
        t.write("etc/machine-id", "uninitialized\n");
        // The same FakeTree gives a fresh back end on each info(), so the new file is read.
        QCOMPARE(t.info().machineAppId, QString());
    }

    void firmwareText_data() {
        QTest::addColumn<QString>("kind");  // what stands at the file's place
        QTest::addColumn<Text>("expected");
        QTest::newRow("text") << "text" << Text(QStringLiteral("American Megatrends Inc."));
        // An empty file counts as read: it gives an empty text, not the absent one of a missing
        // file.
        QTest::newRow("empty file") << "empty" << Text(QString());
        QTest::newRow("missing") << "missing" << Text();
        QTest::newRow("folder in its place") << "folder" << Text();
        // A fifo with no writer blocks a plain open for reading; the expected result is no text,
        // and the test ends only if the back end does not wait on it.
        QTest::newRow("fifo in its place") << "fifo" << Text();
    }
    void firmwareText() {
        QFETCH(QString, kind);
        QFETCH(Text, expected);
        FakeTree t;
        const QString file = QStringLiteral("sys/class/dmi/id/bios_vendor");
        // The folder is made in every case, so the missing row differs from the others only by the
        // file itself.
        t.mkdir(QStringLiteral("sys/class/dmi/id"));
        if (kind == u"text") t.write(file, "American Megatrends Inc.\n");
        if (kind == u"empty") t.write(file, "");
        if (kind == u"folder") t.mkdir(file);
        if (kind == u"fifo")
            QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {t.root() + u'/' + file}), 0);
        QCOMPARE(t.info().firmware.vendor, expected);
    }

    // The file lists online processors by ranges and singles, as in 0-3,6,8-9.
    void processorCount_data() {
        QTest::addColumn<QByteArray>("online");  // "-": no such file
        QTest::addColumn<int>("expected");
        QTest::newRow("one") << QByteArray("0\n") << 1;
        QTest::newRow("range") << QByteArray("0-3\n") << 4;
        // 0-3 counts 4, 6 counts 1 and 8-9 counts 2, giving 7 processors.
        QTest::newRow("ranges and singles") << QByteArray("0-3,6,8-9\n") << 7;
        QTest::newRow("no file: cpuinfo entries") << QByteArray("-") << 3;
        // A reversed range is not a valid list, so the count falls back to the three entries in
        // cpuinfo.
        QTest::newRow("garbage: cpuinfo entries") << QByteArray("5-2\n") << 3;
    }
    void processorCount() {
        QFETCH(QByteArray, online);
        QFETCH(int, expected);
        FakeTree t;
        if (online != "-") t.write("sys/devices/system/cpu/online", online);
        // Three processor entries, the count expected whenever the online file is missing or
        // cannot be read as a list.
        t.write("proc/cpuinfo", "processor\t: 0\n\nprocessor\t: 1\n\nprocessor\t: 2\n");
        QCOMPARE(t.info().processorCount, expected);
    }

    void firstDisk_data() {
        QTest::addColumn<QStringList>("files");  // "path=content", content \n-terminated
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("revision");
        QTest::addColumn<QString>("serial");
        // Loop and zram devices are passed over; the SATA serial comes from vpd_pg80, whose four
        // leading bytes are not part of it.
        QTest::newRow("SATA disk behind loops")
            << QStringList{"loop0/device/model=LOOP", "zram0/device/model=ZRAM",
                           "sda/device/model=Samsung SSD 860 ", "sda/device/rev=RVT0",
                           QStringLiteral("sda/device/vpd_pg80=") +
                               QString::fromLatin1("\0\x80\0\x08", 4) + "S3Z9NB0K"}
            << "Samsung SSD 860 "
            << "RVT0"
            << "S3Z9NB0K";
        // NVMe disks give the revision in firmware_rev and the serial in a file of its own.
        QTest::newRow("NVMe disk") << QStringList{"nvme0n1/device/model=WDC PC SN530",
                                                  "nvme0n1/device/firmware_rev=21160001",
                                                  "nvme0n1/device/serial=20325D800123"}
                                   << "WDC PC SN530"
                                   << "21160001"
                                   << "20325D800123";
        // A virtual disk with only a vendor file and a serial directly under its block folder, so
        // model and revision stay empty.
        QTest::newRow("virtual disk: serial only")
            << QStringList{"vda/device/vendor=0x1af4", "vda/serial=1006631556106114"} << ""
            << ""
            << "1006631556106114";
        // sda wins over sdb even though it is written second, because disks are taken in name
        // order.
        QTest::newRow("first by name")
            << QStringList{"sdb/device/model=B", "sda/device/model=A"} << "A"
            << ""
            << "";
        // Only loop and device-mapper entries, so there is no disk and every field is empty.
        QTest::newRow("no real disk")
            << QStringList{"loop0/device/model=LOOP", "dm-0/device/model=DM"} << ""
            << ""
            << "";
    }
    void firstDisk() {
        QFETCH(QStringList, files);
        QFETCH(QString, model);
        QFETCH(QString, revision);
        QFETCH(QString, serial);
        FakeTree t;
        for (const QString& f : files) {
            const qsizetype eq = f.indexOf(u'=');
            // Everything before the first '=' is the path below sys/block and the rest is the
            // content plus a newline; toLatin1 keeps the bytes 0x00 and 0x80 as single bytes,
            // where UTF-8 would turn 0x80 into two.
            t.write(QStringLiteral("sys/block/") + f.left(eq), f.mid(eq + 1).toLatin1() + '\n');
        }
        const SystemFacts::Disk disk = t.info().disk;
        QCOMPARE(disk.model, model);
        QCOMPARE(disk.revision, revision);
        QCOMPARE(disk.serial, serial);
    }

private:
    // Mirrors the disk choice on this machine: the first folder of /sys/block in name order whose
    // name starts with none of the listed prefixes and that has a device entry; empty when there
    // is none.
    static QString firstDiskName() {
        const QStringList names = QDir(QStringLiteral("/sys/block"))
                                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& n : names)
            if (!QRegularExpression(QStringLiteral("^(loop|ram|zram|dm-|md|sr|fd|nbd|zd)"))
                     .match(n)
                     .hasMatch() &&
                QFileInfo::exists(QStringLiteral("/sys/block/") + n + QStringLiteral("/device")))
                return n;
        return {};
    }
};

QTEST_GUILESS_MAIN(TestSystemFacts)
#include "tst_systemfacts.moc"
