// The Linux memory service: its figures against the kernel's own, blocks that are really in
// memory once taken and gone once given back, and the address-space limit, which both sets
// the virtual figures and makes the system refuse blocks. A few megabytes at most.

#include "platform/SystemMemory.h"
#include "support/Deadline.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstring>

#include <sys/resource.h>

namespace {

constexpr quint64 MiB = SystemMemory::BlockSize;

// A "Key:  1234 kB" figure of a /proc file in bytes; 0 when it is not there.
quint64 ProcFigure(const QString& file, const QByteArray& key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toULongLong() * 1024;
    return 0;
}

quint64 Resident() {
    return ProcFigure("/proc/self/status", "VmRSS");
}

}  // namespace

class TestSystemMemory : public QObject {
    Q_OBJECT

    SystemMemory& memory = SystemMemory::system();

private slots:
    void figures() {
        const SystemMemory::Status s = memory.status();
        QCOMPARE(s.totalPhysical, ProcFigure("/proc/meminfo", "MemTotal"));
        QVERIFY(s.freePhysical > 0);
        QVERIFY(s.freePhysical <= s.totalPhysical);
        QCOMPARE(s.totalPageFile, ProcFigure("/proc/meminfo", "SwapTotal"));
        QVERIFY(s.freePageFile <= s.totalPageFile);
        // What is not free of the address space is what this process has mapped.
        const quint64 mapped = ProcFigure("/proc/self/status", "VmSize");
        QVERIFY(mapped > 0);
        QVERIFY(s.totalVirtual > mapped);
        const qint64 off = qint64(s.totalVirtual - s.freeVirtual) - qint64(mapped);
        QVERIFY2(qAbs(off) < qint64(64 * MiB), qPrintable(QString::number(off)));
    }

    void blocksAreCommitted() {
        constexpr int count = 16;
        SystemMemory::Block blocks[count];
        const quint64 before = Resident();
        for (SystemMemory::Block& block : blocks) {
            block = memory.takeBlock();
            QVERIFY(block != 0);
        }
        const quint64 holding = Resident();
        QVERIFY2(holding >= before + (count - 1) * MiB,
                 qPrintable(QString("%1 → %2").arg(before).arg(holding)));
        // Zero-filled and writable, all of it.
        auto* bytes = reinterpret_cast<unsigned char*>(blocks[0]);
        QVERIFY(std::all_of(bytes, bytes + MiB, [](unsigned char c) { return c == 0; }));
        std::memset(bytes, 0xA5, MiB);
        QCOMPARE(bytes[MiB - 1], 0xA5);

        for (SystemMemory::Block block : blocks) memory.releaseBlock(block);
        QVERIFY(Resident() + (count - 1) * MiB <= holding);
    }

    // With the address space limited to what is mapped plus 16 MB, the virtual figures show
    // the limit and the system refuses the block that would go beyond it. In a child process,
    // so that the limit binds nothing else.
    void addressSpaceLimit() {
        memory.status();  // the service is made before the limit, as in the program
        const auto answer = RunWithDeadline([this] {
            rlimit previous{};
            ::getrlimit(RLIMIT_AS, &previous);
            const quint64 limit = ProcFigure("/proc/self/status", "VmSize") + 16 * MiB;
            rlimit tight = previous;
            tight.rlim_cur = limit;
            if (::setrlimit(RLIMIT_AS, &tight) != 0) return QString("setrlimit failed");
            // Nothing here may allocate while the limit holds.
            const SystemMemory::Status s = memory.status();
            SystemMemory::Block blocks[64] = {};
            int taken = 0;
            while (taken < 64 && (blocks[taken] = memory.takeBlock()) != 0) ++taken;
            for (int i = 0; i < taken; ++i) memory.releaseBlock(blocks[i]);
            ::setrlimit(RLIMIT_AS, &previous);
            return QString("%1 %2 %3")
                .arg(s.totalVirtual == limit)
                .arg(s.freeVirtual <= 16 * MiB && s.freeVirtual > 8 * MiB)
                .arg(taken);
        });
        QVERIFY(answer);
        const QStringList parts = answer->split(' ');
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0], "1");  // the limit is the total
        QCOMPARE(parts[1], "1");  // less what is mapped
        const int taken = parts[2].toInt();
        QVERIFY2(taken >= 1 && taken <= 16, qPrintable(*answer));
    }
};

QTEST_GUILESS_MAIN(TestSystemMemory)
#include "tst_systemmemory.moc"
