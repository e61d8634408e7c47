// The system-information tree: its exact shape and texts from known facts, the fallback texts
// when a source gives nothing, the figures of this machine against /proc/meminfo, and pxa-cli.

#include "platform/dummy/DummySystemFacts.h"
#include "platform/dummy/DummySystemMemory.h"
#include "sysinfo/SysInfo.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// 2^30 bytes; every figure below is a multiple of it, so 16 * GiB is the 17179869184 the tree is
// expected to print.
constexpr quint64 GiB = quint64(1) << 30;

// Every source is filled with a fixed value so the whole tree text can be compared exactly; the
// other tests copy it and empty or change one source at a time.
SysInfoSources Known() {
    SysInfoSources s;
    SystemFacts::Info& f = s.facts;
    f.hostName = QStringLiteral("rechner");
    f.osName = QStringLiteral("Debian GNU/Linux");
    f.osVersion = QStringLiteral("12");
    f.osPrettyName = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    f.kernelRelease = QStringLiteral("6.1.0-18-amd64");
    f.machineAppId = QStringLiteral("d2a5022a35bd407ba0eede58e65ef70d");
    f.userName = QStringLiteral("zhang");
    f.tempFolder = QStringLiteral("/tmp");
    // The count is printed in front of the model with no gap, which gives the expected leaf
    // 2Intel(R) Core(TM) i5.
    f.processorCount = 2;
    f.processorModel = QStringLiteral("Intel(R) Core(TM) i5");
    f.firmware = {QStringLiteral("SN1"), QStringLiteral("03/14/2019"), QStringLiteral("1.2"),
                  QStringLiteral("AMI"), QStringLiteral("X570")};
    f.displayAdapter = QStringLiteral("i915 (8086:3E92)");
    // The model's trailing space is kept in the expected leaf, so the tree prints it as given.
    f.disk = {QStringLiteral("Samsung SSD 860 "), QStringLiteral("RVT0"), QStringLiteral("S3Z9")};
    // 2893.5 MHz shows as 2894MHz because half a MHz rounds up.
    s.processorMHz = 2893.5;
    s.refreshRate = 60;
    // Beyond 32 bits, where the old figures wrapped.
    s.memory.totalPhysical = 16 * GiB;
    // With 16 GiB total and 4 GiB free, 12 of 16 GiB are in use, which is the 75% the tree expects
    // for the load.
    s.memory.freePhysical = 4 * GiB;
    s.memory.totalPageFile = 8 * GiB;
    s.memory.freePageFile = 8 * GiB - 1;
    // The expected virtual rows do not use these 2^47 figures: 25769803776 is 16 GiB physical plus
    // 8 GiB of page file, and 12884901887 is 4 GiB free physical plus 8 GiB − 1 of free page file.
    s.memory.totalVirtual = quint64(1) << 47;
    s.memory.freeVirtual = (quint64(1) << 47) - GiB;
    return s;
}

// Looks only at the leaves two levels down, under each group, and takes the first whose text
// starts with the label; what follows the label is the value. A label that matches nothing gives a
// text no leaf has, so the comparison fails and shows it.
QString Leaf(const SysInfoNode& root, const QString& label) {
    for (const SysInfoNode& group : root.children)
        for (const SysInfoNode& leaf : group.children)
            if (leaf.text.startsWith(label)) return leaf.text.mid(label.size());
    return QStringLiteral("<no such leaf>");
}

}  // namespace

class TestSysInfo : public QObject {
    Q_OBJECT

private slots:
    // The Windows path leaves, the registered name and the empty network and other groups come
    // from none of the fields Known() sets, so their texts stay the same whatever it holds.
    void wholeTree() {
        const QString expected = QStringLiteral(
            "我的电脑\n"
            "  系统信息\n"
            "    主机名称：rechner\n"
            "    系统版本：Debian GNU/Linux 12, Build: 6.1.0-18-amd64\n"
            "    产品系列号:d2a5022a35bd407ba0eede58e65ef70d\n"
            "    产品名称：Debian GNU/Linux 12 (bookworm)\n"
            "    注册名称：\n"
            "    当前用户：zhang\n"
            "    Windows路径：/usr\n"
            "    Windows系统路径：/usr/bin\n"
            "    临时文件路径：/tmp\n"
            "    CPU类型：2Intel(R) Core(TM) i5\n"
            "    CPU速度：2894MHz\n"
            "    BIOS序列号：SN1\n"
            "    BIOS日期：03/14/2019\n"
            "    BIOS版本：1.2\n"
            "    BIOS版权：AMI\n"
            "    BIOS名称：X570\n"
            "    显卡类型：i915 (8086:3E92)\n"
            "    显示器刷新频率：60Hz\n"
            "  内存\n"
            "    物理内存总计：17179869184Bytes\n"
            "    系统内存占用：75%\n"
            "    剩余物理内存：4294967296Bytes\n"
            "    交换文件大小:8589934592Bytes\n"
            "    交换文件剩余：8589934591Bytes\n"
            "    虚拟内存剩余：12884901887Bytes\n"
            "    虚拟内存大小：25769803776Bytes\n"
            "  驱动器\n"
            "    硬盘型号：Samsung SSD 860 \n"
            "    硬盘版本：RVT0\n"
            "    硬盘序号：S3Z9\n"
            "  网络\n"
            "  其它\n");
        // Line by line, so that a failure names the line.
        QCOMPARE(SysInfoTreeText(BuildSysInfoTree(Known())).split(u'\n'), expected.split(u'\n'));
    }

    // A measured speed in whole MHz: its last digits are noise.
    void speed_data() {
        QTest::addColumn<double>("mhz");
        QTest::addColumn<QString>("shown");
        QTest::newRow("measured") << 2095.9975068245403 << "2096MHz";
        QTest::newRow("half rounds up") << 999.5 << "1000MHz";
        QTest::newRow("kernel's whole figure") << 3600.0 << "3600MHz";
        // 0.4 rounds to no whole MHz, and the leaf then shows nothing at all rather than 0MHz.
        QTest::newRow("below one MHz: none") << 0.4 << "";
    }
    void speed() {
        QFETCH(double, mhz);
        QFETCH(QString, shown);
        // Only the speed differs from Known(), so the leaf depends on processorMHz alone.
        SysInfoSources s = Known();
        s.processorMHz = mhz;
        QCOMPARE(Leaf(BuildSysInfoTree(s), QStringLiteral("CPU速度：")), shown);
    }

    void pictures() {
        // Pictures are compared as ints: the root takes PicComputer, each group its own in tree
        // order, and every leaf PicLeaf.
        const SysInfoNode root = BuildSysInfoTree(Known());
        QCOMPARE(root.picture, int(PicComputer));
        QList<int> groups;
        for (const SysInfoNode& g : root.children) {
            groups << g.picture;
            for (const SysInfoNode& leaf : g.children) QCOMPARE(leaf.picture, int(PicLeaf));
        }
        QCOMPARE(groups, (QList<int>{PicSystem, PicMemory, PicDrives, PicNetwork, PicOther}));
    }

    // What a source that gives nothing leaves in the tree.
    void missingValues_data() {
        QTest::addColumn<int>("what");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        // Clearing the whole firmware record (case 0) leaves serial, date and name unread, and
        // each of them shows the fixed fallback text instead of nothing.
        QTest::newRow("firmware serial unreadable") << 0 << "BIOS序列号："
                                                    << "sadgf00net";
        QTest::newRow("firmware date unreadable") << 0 << "BIOS日期："
                                                  << "sadgf00net";
        QTest::newRow("firmware name unreadable") << 0 << "BIOS名称："
                                                  << "sadgf00net";
        // Case 1 sets the version to an empty but present text: something was read, so the leaf is
        // empty, unlike the unread fields above.
        QTest::newRow("firmware text empty, but read") << 1 << "BIOS版本："
                                                       << "";
        QTest::newRow("unknown processor") << 2 << "CPU类型："
                                           << "";
        QTest::newRow("no speed") << 3 << "CPU速度："
                                  << "";
        QTest::newRow("no refresh rate") << 4 << "显示器刷新频率："
                                         << "";
        // With all memory figures at zero, the load shows 0%.
        QTest::newRow("no memory figures: no load") << 5 << "系统内存占用："
                                                    << "0%";
        // Without a name and a version, the system leaf falls back to Linux, still followed by the
        // kernel build.
        QTest::newRow("no distribution") << 6 << "系统版本："
                                         << "Linux, Build: 6.1.0-18-amd64";
    }
    void missingValues() {
        QFETCH(int, what);
        QFETCH(QString, label);
        QFETCH(QString, value);
        SysInfoSources s = Known();
        switch (what) {
            case 0:
                s.facts.firmware = {};
                break;
            case 1:
                // Assigning QString() keeps the optional engaged with a null text, which the tree
                // treats as read.
                s.facts.firmware.version = QString();
                break;
            case 2:
                s.facts.processorModel.clear();
                break;
            case 3:
                s.processorMHz.reset();
                break;
            case 4:
                s.refreshRate.reset();
                break;
            case 5:
                // Resets every memory figure to zero.
                s.memory = {};
                break;
            case 6:
                s.facts.osName.clear();
                s.facts.osVersion.clear();
                break;
        }
        QCOMPARE(Leaf(BuildSysInfoTree(s), label), value);
    }

    // Gathering asks the services in use, the speed once.
    void gathersFromServices() {
        // The dummies answer in place of the real services while the two Override objects live,
        // that is, to the end of this function.
        DummySystemFacts facts;
        facts.facts = Known().facts;
        facts.mhz = 1000.25;
        DummySystemMemory memory;
        memory.figures.totalPhysical = 5 * GiB;
        Service<SystemFacts>::Override useFacts(facts);
        Service<SystemMemory>::Override useMemory(memory);
        const SysInfoNode root = BuildSysInfoTree(GatherSysInfo());
        // GatherSysInfo asks for the speed exactly once; 1000.25 then rounds to 1000MHz, and 5 GiB
        // prints as 5368709120.
        QCOMPARE(facts.speedMeasurements, 1);
        QCOMPARE(Leaf(root, QStringLiteral("CPU速度：")), QStringLiteral("1000MHz"));
        QCOMPARE(Leaf(root, QStringLiteral("物理内存总计：")), QStringLiteral("5368709120Bytes"));
        QCOMPARE(Leaf(root, QStringLiteral("主机名称：")), QStringLiteral("rechner"));
    }

    void thisMachineMemory() {
        // MemTotal is given in kB, as in "MemTotal:  16333572 kB": the text after the 9-character
        // label, trimmed and cut at the first space, is the number, and times 1024 it must equal
        // the byte total in the tree.
        QFile meminfo(QStringLiteral("/proc/meminfo"));
        QVERIFY(meminfo.open(QIODevice::ReadOnly));
        quint64 totalKb = 0;
        for (const QByteArray& line : meminfo.readAll().split('\n'))
            if (line.startsWith("MemTotal:"))
                totalKb = line.mid(9).trimmed().split(' ').first().toULongLong();
        // A missing MemTotal line leaves 0 and fails here instead of comparing against 0Bytes.
        QVERIFY(totalKb > 0);
        const SysInfoNode root = BuildSysInfoTree(GatherSysInfo());
        QCOMPARE(Leaf(root, QStringLiteral("物理内存总计：")),
                 QString::number(totalKb * 1024) + QStringLiteral("Bytes"));
    }

    void cli() {
        QProcess cli;
        // PXA_CLI is the program's path as defined for this test; the run may take up to 60 s.
        cli.start(QStringLiteral(PXA_CLI), {QStringLiteral("sysinfo")});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n');
        QProcess host;
        host.start(QStringLiteral("hostname"), {});
        QVERIFY(host.waitForFinished());
        // 18 system leaves, 7 memory leaves, 3 drive leaves, 5 groups and the root make 34 lines,
        // each ended by a newline, so splitting leaves an empty 35th.
        QCOMPARE(lines.size(), 35);  // 34 nodes and the last line end
        QCOMPARE(lines.mid(0, 3),
                 (QStringList{QStringLiteral("我的电脑"), QStringLiteral("  系统信息"),
                              QStringLiteral("    主机名称：") +
                                  QString::fromUtf8(host.readAllStandardOutput()).trimmed()}));
        // Exactly two spaces followed by a non-space picks out the groups, since the root has no
        // indent and the leaves have four spaces.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^  \\S"))),
                 (QStringList{QStringLiteral("  系统信息"), QStringLiteral("  内存"),
                              QStringLiteral("  驱动器"), QStringLiteral("  网络"),
                              QStringLiteral("  其它")}));

        // The machine ID is confidential and this output gets pasted into forums.
        QFile machineId(QStringLiteral("/etc/machine-id"));
        // Without a readable machine-id file the check is skipped; the search ignores case, so
        // neither spelling of the ID may appear.
        if (machineId.open(QIODevice::ReadOnly)) {
            const QString id = QString::fromLatin1(machineId.readAll()).trimmed();
            QVERIFY(!id.isEmpty());
            QVERIFY(!lines.join(u'\n').contains(id, Qt::CaseInsensitive));
        }

        QProcess extra;
        extra.start(QStringLiteral(PXA_CLI), {QStringLiteral("sysinfo"), QStringLiteral("now")});
        QVERIFY(extra.waitForFinished());
        // An extra argument after sysinfo is refused with exit code 2.
        QCOMPARE(extra.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSysInfo)
#include "tst_sysinfo.moc"
