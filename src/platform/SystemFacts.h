#pragma once
// Facts about the computer for the system-information tree: names, the operating system, the
// processor, the firmware texts, the display adapter and the first disk. The Linux back end
// reads them from /proc, /sys and /etc; the folders it reads are given as roots, so that a test
// can point it at a fake tree. Memory figures come from SystemMemory.

#include "platform/Service.h"

#include <QString>

#include <memory>
#include <optional>

class SystemFacts {
public:
    struct Roots {
        QString sys = QStringLiteral("/sys");
        QString proc = QStringLiteral("/proc");
        QString etc = QStringLiteral("/etc");
    };

    // A firmware text that could not be read at all is nullopt; one that was read may be "".
    struct Firmware {
        std::optional<QString> serial;   // the system's serial number
        std::optional<QString> date;     // the BIOS release date
        std::optional<QString> version;  // the BIOS version
        std::optional<QString> vendor;   // who made the BIOS
        std::optional<QString> name;     // the product the firmware belongs to
    };

    struct Disk {
        QString model;
        QString revision;  // the firmware revision
        QString serial;
    };

    // Every text is "" when the system does not give it.
    struct Info {
        QString hostName;
        QString osName;         // "Debian GNU/Linux"
        QString osVersion;      // "12"
        QString osPrettyName;   // "Debian GNU/Linux 12 (bookworm)"
        QString kernelRelease;  // "6.1.0-18-amd64"
        // This program's own ID of the machine: derived from the machine ID (/etc/machine-id)
        // with a keyed hash, so that it tells machines apart without giving the machine ID
        // away (that one must stay confidential, and what is shown here gets pasted into
        // forums). The same as `systemd-id128 machine-id --app-specific=` MachineAppKey.
        QString machineAppId;
        QString userName;
        QString tempFolder;
        int processorCount = 0;  // 0 when unknown
        QString processorModel;
        Firmware firmware;
        QString displayAdapter;
        Disk disk;
    };

    // The application key of machineAppId.
    static constexpr char MachineAppKey[] = "74a4c1944081418e8e786f21f0e579ea";

    virtual ~SystemFacts() = default;
    virtual Info info() = 0;
    // The processor's clock in MHz: on x86 counted with the time-stamp counter over half a
    // second (the caller waits that long), elsewhere the figure the kernel reports. nullopt
    // when there is none.
    virtual std::optional<double> processorMHz() = 0;

    static SystemFacts& system();
};

// The Linux back end reading below the given roots (the platform's own reads the real ones).
std::unique_ptr<SystemFacts> makeSystemFacts(const SystemFacts::Roots& roots);
