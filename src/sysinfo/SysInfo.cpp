#include "SysInfo.h"

#include <QCoreApplication>

#include <cmath>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("SysInfo", text);
}

SysInfoNode Leaf(const QString& label, const QString& value) {
    return {label + value, PicLeaf, {}};
}

QString Firmware(const std::optional<QString>& text) {
    return text.value_or(BiosFallbackText());
}

// "Debian GNU/Linux 12, Build: 6.1.0-18-amd64": the system's name and version, and the kernel
// it runs, as the build.
QString VersionText(const SystemFacts::Info& f) {
    QString name = f.osName.isEmpty() ? QStringLiteral("Linux") : f.osName;
    if (!f.osVersion.isEmpty()) name += u' ' + f.osVersion;
    return name + QStringLiteral(", Build: ") + f.kernelRelease;
}

QString ProcessorText(const SystemFacts::Info& f) {
    if (f.processorModel.isEmpty() || f.processorCount <= 0) return {};
    return QString::number(f.processorCount) + f.processorModel;
}

// In whole MHz: the last digits of a measured speed are noise.
QString SpeedText(const std::optional<double>& mhz) {
    if (!mhz || *mhz < 0.5) return {};
    return QString::number(std::llround(*mhz)) + QStringLiteral("MHz");
}

QString Bytes(quint64 n) {
    return QString::number(n) + QStringLiteral("Bytes");
}

// The share of the physical memory in use, as a whole percentage.
quint64 MemoryLoad(const SystemMemory::Status& m) {
    if (m.totalPhysical == 0 || m.freePhysical > m.totalPhysical) return 0;
    const quint64 used = m.totalPhysical - m.freePhysical;
    // In floating point, so that no product overflows whatever the figures are.
    return quint64(double(used) / double(m.totalPhysical) * 100.0);
}

void AppendTree(QString& out, const SysInfoNode& node, int depth) {
    out += QString(depth * 2, u' ') + node.text + u'\n';
    for (const SysInfoNode& child : node.children) AppendTree(out, child, depth + 1);
}

}  // namespace

QString BiosFallbackText() {
    return QStringLiteral("sadgf00net");
}

SysInfoSources GatherSysInfo() {
    SysInfoSources s;
    SystemFacts& facts = Service<SystemFacts>::get();
    s.facts = facts.info();
    s.processorMHz = facts.processorMHz();
    s.memory = Service<SystemMemory>::get().status();
    return s;
}

SysInfoNode BuildSysInfoTree(const SysInfoSources& s) {
    const SystemFacts::Info& f = s.facts;
    const SystemMemory::Status& m = s.memory;

    SysInfoNode system{tr("系统信息"), PicSystem, {}};
    system.children = {
        Leaf(tr("主机名称："), f.hostName),
        Leaf(tr("系统版本："), VersionText(f)),
        Leaf(tr("产品系列号:"), f.machineAppId),
        Leaf(tr("产品名称："), f.osPrettyName),
        Leaf(tr("注册名称："), QString()),
        Leaf(tr("当前用户："), f.userName),
        Leaf(tr("Windows路径："), QStringLiteral("/usr")),
        Leaf(tr("Windows系统路径："), QStringLiteral("/usr/bin")),
        Leaf(tr("临时文件路径："), f.tempFolder),
        Leaf(tr("CPU类型："), ProcessorText(f)),
        Leaf(tr("CPU速度："), SpeedText(s.processorMHz)),
        Leaf(tr("BIOS序列号："), Firmware(f.firmware.serial)),
        Leaf(tr("BIOS日期："), Firmware(f.firmware.date)),
        Leaf(tr("BIOS版本："), Firmware(f.firmware.version)),
        Leaf(tr("BIOS版权："), Firmware(f.firmware.vendor)),
        Leaf(tr("BIOS名称："), Firmware(f.firmware.name)),
        Leaf(tr("显卡类型："), f.displayAdapter),
        Leaf(tr("显示器刷新频率："), s.refreshRate && *s.refreshRate > 0
                                         ? QString::number(*s.refreshRate) + QStringLiteral("Hz")
                                         : QString()),
    };

    SysInfoNode memory{tr("内存"), PicMemory, {}};
    memory.children = {
        Leaf(tr("物理内存总计："), Bytes(m.totalPhysical)),
        Leaf(tr("系统内存占用："), QString::number(MemoryLoad(m)) + u'%'),
        Leaf(tr("剩余物理内存："), Bytes(m.freePhysical)),
        Leaf(tr("交换文件大小:"), Bytes(m.totalPageFile)),
        Leaf(tr("交换文件剩余："), Bytes(m.freePageFile)),
        // Virtual memory as users know it: the memory and the swap space together, not the
        // address space of a process (128 TiB on x86-64, which says nothing of the machine).
        Leaf(tr("虚拟内存剩余："), Bytes(m.freePhysical + m.freePageFile)),
        Leaf(tr("虚拟内存大小："), Bytes(m.totalPhysical + m.totalPageFile)),
    };

    SysInfoNode drives{tr("驱动器"), PicDrives, {}};
    drives.children = {
        Leaf(tr("硬盘型号："), f.disk.model),
        Leaf(tr("硬盘版本："), f.disk.revision),
        Leaf(tr("硬盘序号："), f.disk.serial),
    };

    SysInfoNode root{tr("我的电脑"), PicComputer, {}};
    root.children = {
        system, memory, drives, {tr("网络"), PicNetwork, {}}, {tr("其它"), PicOther, {}}};
    return root;
}

QString SysInfoTreeText(const SysInfoNode& root) {
    QString out;
    AppendTree(out, root, 0);
    return out;
}
