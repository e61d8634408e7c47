// The defragmenter's run against scripted memory: its progress, its stop in either phase, a
// block the system refuses, a start while busy, and the limits of its size.

#include "memdefrag/MaxMem.h"
#include "platform/dummy/DummySystemMemory.h"

#include <QTest>

#include <functional>
#include <optional>

namespace {

constexpr quint64 MiB = SystemMemory::BlockSize;

// What a run told its listeners, in order: "before", the percentages, "after".
struct Listener {
    explicit Listener(TMaxMem& maxMem) {
        QObject::connect(&maxMem, &TMaxMem::OnBeforeDefrag, [this] { events << "before"; });
        QObject::connect(&maxMem, &TMaxMem::OnProgress, [this, &maxMem](int progress) {
            progresses << progress;
            busyThroughout = busyThroughout && maxMem.busy();
            if (onProgress) onProgress(int(progresses.size()));
        });
        QObject::connect(&maxMem, &TMaxMem::OnAfterDefrag, [this] { events << "after"; });
    }
    QStringList events;
    QList<int> progresses;
    bool busyThroughout = true;
    // Runs after the n-th progress report (from 1).
    std::function<void(int n)> onProgress;
};

QList<int> Percentages(int count) {
    QList<int> out;
    for (int done = 1; done <= 2 * count; ++done) out << TMaxMem::percent(done, 2 * count);
    return out;
}

}  // namespace

class TestMaxMem : public QObject {
    Q_OBJECT

    DummySystemMemory memory;
    std::optional<Service<SystemMemory>::Override> use;

    // Every block taken came back, once (a second return would be a stray one).
    void checkAllGivenBack() {
        QVERIFY(memory.held.isEmpty());
        QVERIFY(memory.strayReleases.isEmpty());
    }

private slots:
    void init() {
        memory = DummySystemMemory();
        memory.figures.totalPhysical = 512 * MiB;
        use.emplace(memory);
    }
    void cleanup() { use.reset(); }

    void progress_data() {
        QTest::addColumn<int>("megabytes");
        QTest::addColumn<QList<int>>("progress");
        QTest::newRow("1") << 1 << QList<int>{50, 100};
        QTest::newRow("3") << 3 << QList<int>{17, 33, 50, 67, 83, 100};
        // 12.5 and 62.5 go down, 37.5 and 87.5 up: halves go to the even neighbour.
        QTest::newRow("4") << 4 << QList<int>{12, 25, 38, 50, 62, 75, 88, 100};
    }
    void progress() {
        QFETCH(int, megabytes);
        TMaxMem maxMem;
        Listener listener(maxMem);
        maxMem.defrag(megabytes);
        QTEST(listener.progresses, "progress");
        QCOMPARE(listener.events, (QStringList{"before", "after"}));
        QVERIFY(listener.busyThroughout);
        QVERIFY(!maxMem.busy());
        QCOMPARE(memory.mostHeld, megabytes);
        QCOMPARE(memory.requests, megabytes);
        checkAllGivenBack();
    }

    void halvesOfLongRuns() {
        // 100 blocks, 200 steps: 0.5 % → 0, 1.5 % → 2, 2.5 % → 2.
        const QList<int> p = Percentages(100);
        QCOMPARE(p.mid(0, 5), (QList<int>{0, 1, 2, 2, 2}));
        QCOMPARE(p[99], 50);
        QCOMPARE(p.last(), 100);
    }

    // The run's size follows the physical memory, a megabyte per block, at most 1024.
    void sizeOfTheRun_data() {
        QTest::addColumn<quint64>("total");
        QTest::addColumn<int>("blocks");
        QTest::newRow("512 MB") << 512 * MiB << 512;
        QTest::newRow("a byte under 512 MB") << 512 * MiB - 1 << 511;
        QTest::newRow("1 GB") << 1024 * MiB << 1024;
        QTest::newRow("3 GB") << 3072 * MiB << 1024;
        // Beyond what 32 bits can count: the figure stays whole.
        QTest::newRow("6 GB") << 6144 * MiB << 1024;
    }
    void sizeOfTheRun() {
        QFETCH(quint64, total);
        QFETCH(int, blocks);
        memory.figures.totalPhysical = total;
        TMaxMem maxMem;
        QCOMPARE(maxMem.totalMemory(), total);
        QCOMPARE(maxMem.property("TotalMemory").toULongLong(), total);
        Listener listener(maxMem);
        maxMem.defrag();
        QCOMPARE(memory.mostHeld, blocks);
        QCOMPARE(listener.progresses.size(), 2 * blocks);
        QCOMPARE(listener.progresses[blocks - 1], 50);
        QCOMPARE(listener.progresses.last(), 100);
        checkAllGivenBack();
    }

    void megabytesAreLimited_data() {
        QTest::addColumn<int>("megabytes");
        QTest::addColumn<int>("blocks");
        QTest::newRow("more than 1024") << 5000 << 1024;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("negative") << -3 << 0;
    }
    void megabytesAreLimited() {
        QFETCH(int, megabytes);
        QFETCH(int, blocks);
        TMaxMem maxMem;
        Listener listener(maxMem);
        maxMem.defrag(megabytes);
        QCOMPARE(memory.requests, blocks);
        QCOMPARE(listener.progresses.size(), 2 * blocks);
        QCOMPARE(listener.events, (QStringList{"before", "after"}));
        QVERIFY(!maxMem.busy());
    }

    // A stop is seen after the step that was going on; everything taken comes back.
    void stop_data() {
        QTest::addColumn<int>("stopAfter");  // progress reports before the stop
        QTest::addColumn<int>("taken");
        // 10 blocks: steps 1 to 10 take, 11 to 20 give back.
        QTest::newRow("first step") << 1 << 1;
        QTest::newRow("taking") << 4 << 4;
        QTest::newRow("last block taken") << 10 << 10;
        QTest::newRow("giving back") << 13 << 10;
        QTest::newRow("last step") << 20 << 10;
    }
    void stop() {
        QFETCH(int, stopAfter);
        QFETCH(int, taken);
        TMaxMem maxMem;
        Listener listener(maxMem);
        listener.onProgress = [&](int n) {
            if (n == stopAfter) maxMem.stop();
        };
        maxMem.defrag(10);
        QCOMPARE(listener.progresses, Percentages(10).mid(0, stopAfter));
        QCOMPARE(listener.events, (QStringList{"before", "after"}));
        QCOMPARE(memory.requests, taken);
        QCOMPARE(memory.mostHeld, taken);
        checkAllGivenBack();
        QVERIFY(!maxMem.busy());

        // The next run starts afresh, not stopped.
        listener.onProgress = nullptr;
        listener.progresses.clear();
        maxMem.defrag(2);
        QCOMPARE(listener.progresses, Percentages(2));
    }

    // The system gives no more: the taking phase ends there, what was taken comes back, and
    // the progress still ends at 100.
    void refusedBlock_data() {
        QTest::addColumn<int>("refused");
        QTest::addColumn<bool>("afterwards");
        QTest::addColumn<QList<int>>("progress");
        // Three of ten taken (3 of 20 steps), then the three given back (4 to 6 of 6).
        QTest::newRow("fourth") << 4 << true << QList<int>{5, 10, 15, 67, 83, 100};
        // A refusal that passes is not asked about again.
        QTest::newRow("fourth, once") << 4 << false << QList<int>{5, 10, 15, 67, 83, 100};
        QTest::newRow("first") << 1 << true << QList<int>{};
    }
    void refusedBlock() {
        QFETCH(int, refused);
        QFETCH(bool, afterwards);
        memory.refuseBlock = refused;
        memory.refuseAfterwards = afterwards;
        TMaxMem maxMem;
        Listener listener(maxMem);
        maxMem.defrag(10);
        QTEST(listener.progresses, "progress");
        QCOMPARE(listener.events, (QStringList{"before", "after"}));
        QCOMPARE(memory.requests, refused);
        QCOMPARE(memory.mostHeld, refused - 1);
        checkAllGivenBack();
        QVERIFY(!maxMem.busy());
    }

    void startWhileBusyIsIgnored() {
        TMaxMem maxMem;
        Listener listener(maxMem);
        listener.onProgress = [&](int n) {
            if (n == 2) maxMem.defrag(50);
        };
        maxMem.defrag(3);
        QCOMPARE(listener.progresses, Percentages(3));
        QCOMPARE(listener.events, (QStringList{"before", "after"}));
        QCOMPARE(memory.requests, 3);

        // Nor does it take back a stop asked for just before.
        listener.progresses.clear();
        listener.onProgress = [&](int n) {
            if (n == 2) {
                maxMem.stop();
                maxMem.defrag(50);
            }
        };
        maxMem.defrag(3);
        QCOMPARE(listener.progresses.size(), 2);
        checkAllGivenBack();
    }

    // A window that goes in the middle of a run takes its component along.
    void freedDuringTheRun() {
        auto* maxMem = new TMaxMem;
        int reports = 0;
        connect(maxMem, &TMaxMem::OnProgress, [&](int) {
            if (++reports == 3) delete maxMem;
        });
        maxMem->defrag(10);
        QCOMPARE(reports, 3);
        QCOMPARE(memory.requests, 3);
        checkAllGivenBack();
    }

    void freeMemoryIsReadEachTime() {
        memory.figures.freePhysical = 100 * MiB;
        TMaxMem maxMem;
        QCOMPARE(maxMem.freeMemory(), 100 * MiB);
        memory.figures.freePhysical = 5000 * MiB;
        memory.figures.totalPhysical = 8192 * MiB;
        QCOMPARE(maxMem.freeMemory(), 5000 * MiB);
        QCOMPARE(maxMem.property("FreeMemory").toULongLong(), 5000 * MiB);
        QCOMPARE(maxMem.totalMemory(), 512 * MiB);  // as it was when made
    }
};

QTEST_GUILESS_MAIN(TestMaxMem)
#include "tst_maxmem.moc"
