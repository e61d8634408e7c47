#include "core/kmwThreadTimer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <thread>

namespace {

// Blocks the main thread without running its event loop until the worker has handed a tick
// over, which then stays queued. False when that never happens.
bool BlockUntilATickWaits(const TkmwThreadTimer& timer) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!timer.tickWaiting()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Counts ticks and remembers where and for whom they ran.
struct TickLog {
    int count = 0;
    bool offMainThread = false;
    TkmwThreadTimer* wrongSender = nullptr;

    TkmwThreadTimer::Handler handler(TkmwThreadTimer* expected) {
        return [this, expected](TkmwThreadTimer* sender) {
            ++count;
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                offMainThread = true;
            if (sender != expected) wrongSender = sender;
        };
    }
};

}  // namespace

class TestThreadTimer : public QObject {
    Q_OBJECT

private slots:
    void defaults() {
        TkmwThreadTimer timer;
        QVERIFY(!timer.active());
        QCOMPARE(timer.delay(), 100);
        int calls = 0;
        timer.setOnTimer([&](TkmwThreadTimer*) { ++calls; });
        QTest::qWait(250);  // inactive: the worker idles
        QCOMPARE(calls, 0);
    }

    void ticksOnTheMainThreadWithItselfAsSender() {
        TkmwThreadTimer timer;
        TickLog log;
        timer.setOnTimer(log.handler(&timer));
        timer.setDelay(20);
        timer.setActive(true);
        QTRY_VERIFY(log.count >= 3);
        QVERIFY(!log.offMainThread);
        QCOMPARE(log.wrongSender, nullptr);
    }

    void noHandlerIsHarmless() {
        TkmwThreadTimer timer;
        timer.setDelay(10);
        timer.setActive(true);
        QTest::qWait(100);
        int calls = 0;
        timer.setOnTimer([&](TkmwThreadTimer*) { ++calls; });
        QTRY_VERIFY(calls >= 1);
    }

    // On twice, then off once, must stop the ticks; on again continues.
    void activeTwiceThenOffThenOn() {
        TkmwThreadTimer timer;
        TickLog log;
        timer.setOnTimer(log.handler(&timer));
        timer.setDelay(20);
        timer.setActive(true);
        timer.setActive(true);
        QVERIFY(timer.active());
        QTRY_VERIFY(log.count >= 2);

        timer.setActive(false);
        QVERIFY(!timer.active());
        const int stopped = log.count;
        QTest::qWait(200);
        QCOMPARE(log.count, stopped);  // not even a tick that was already on its way

        timer.setActive(true);
        QTRY_VERIFY(log.count >= stopped + 3);
    }

    // The sleep in progress keeps its old length; the ticks after it use the new one.
    void delayChangeTakesEffectAfterTheCurrentSleep() {
        TkmwThreadTimer timer;
        int calls = 0;
        qint64 firstTickAfter = -1;  // ms from the change of delay
        QElapsedTimer sinceChange;
        timer.setOnTimer([&](TkmwThreadTimer*) {
            if (++calls == 1) firstTickAfter = sinceChange.elapsed();
        });
        timer.setDelay(2000);
        timer.setActive(true);
        QTRY_COMPARE_WITH_TIMEOUT(timer.sleepsBegun(), 1, 60000);  // inside its 2 s sleep
        sinceChange.start();
        timer.setDelay(20);
        QCOMPARE(timer.delay(), 20);
        // A slow machine only delays the first tick; a sleep cut short by the change would
        // tick about 20 ms after it.
        QTRY_VERIFY_WITH_TIMEOUT(calls >= 1, 60000);
        QVERIFY2(firstTickAfter >= 1000, qPrintable(QString::number(firstTickAfter)));
        // Ten ticks at the old interval would take 20 s; at the new one they come well within
        // the wait.
        QTRY_VERIFY_WITH_TIMEOUT(calls >= 10, 8000);
    }

    // Turned off while a tick waits in the main thread's queue: the tick is held back, not
    // lost, and runs as soon as the timer is on again (not one interval later).
    void suspendWithAWaitingTick() {
        TkmwThreadTimer timer;
        int calls = 0;
        timer.setOnTimer([&](TkmwThreadTimer*) { ++calls; });
        timer.setDelay(20);
        timer.setActive(true);
        QVERIFY(BlockUntilATickWaits(timer));
        timer.setActive(false);
        timer.setDelay(60000);  // the next interval, once the held-back tick has run
        QTest::qWait(200);
        QCOMPARE(calls, 0);

        timer.setActive(true);
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
        QTest::qWait(100);
        QCOMPARE(calls, 1);
    }

    // Off and on again inside the handler must not run the same tick a second time.
    void offAndOnInsideTheHandler() {
        TkmwThreadTimer timer;
        int calls = 0;
        int nested = 0;
        int depth = 0;
        timer.setOnTimer([&](TkmwThreadTimer* t) {
            ++calls;
            if (++depth > 1) ++nested;
            if (calls == 1) {
                t->setActive(false);
                t->setActive(true);
                QTest::qWait(100);  // a nested event loop in which a re-run could happen
            }
            --depth;
        });
        timer.setDelay(20);
        timer.setActive(true);
        QTRY_VERIFY(calls >= 3);
        QCOMPARE(nested, 0);
    }

    // A handler that runs a modal loop holds the worker: no tick until the loop ends.
    void handlerWithNestedEventLoopDelaysTheNextTick() {
        TkmwThreadTimer timer;
        int calls = 0;
        int ticksDuringLoop = -1;
        timer.setOnTimer([&](TkmwThreadTimer*) {
            ++calls;
            if (calls != 1) return;
            QEventLoop loop;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
            loop.exec();
            ticksDuringLoop = calls - 1;
        });
        timer.setDelay(20);
        timer.setActive(true);
        QTRY_VERIFY(calls >= 3);
        QCOMPARE(ticksDuringLoop, 0);
    }

    void destroyedWhileInactive() {
        { TkmwThreadTimer never; }
        auto timer = std::make_unique<TkmwThreadTimer>();
        int calls = 0;
        timer->setOnTimer([&](TkmwThreadTimer*) { ++calls; });
        timer->setDelay(20);
        timer->setActive(true);
        QTRY_VERIFY(calls >= 1);
        timer->setActive(false);
        timer.reset();
        const int atDestruction = calls;
        QTest::qWait(100);
        QCOMPARE(calls, atDestruction);
    }

    // The destructor wakes the worker instead of waiting out its sleep: with an hour-long
    // delay, a destructor that waited would run into the test's time-out.
    void destroyedWhileSleeping() {
        auto timer = std::make_unique<TkmwThreadTimer>();
        int calls = 0;
        timer->setOnTimer([&](TkmwThreadTimer*) { ++calls; });
        timer->setDelay(3600 * 1000);
        timer->setActive(true);
        QTest::qWait(50);
        timer.reset();
        QCOMPARE(calls, 0);
    }

    // The worker has handed a tick over and waits for the main thread; the main thread
    // destroys the timer before running it. No hang, and the queued tick never runs.
    void destroyedWhileATickWaits() {
        auto calls = std::make_shared<int>(0);
        auto* timer = new TkmwThreadTimer;
        timer->setOnTimer([calls](TkmwThreadTimer*) { ++*calls; });
        timer->setDelay(10);
        timer->setActive(true);
        QVERIFY(BlockUntilATickWaits(*timer));
        delete timer;
        QTest::qWait(150);
        QCOMPARE(*calls, 0);
    }

    // The handler may destroy its own timer, also from inside a nested event loop.
    void handlerDestroysItsTimer_data() {
        QTest::addColumn<bool>("fromNestedLoop");
        QTest::newRow("directly") << false;
        QTest::newRow("from a nested loop") << true;
    }
    void handlerDestroysItsTimer() {
        QFETCH(bool, fromNestedLoop);
        auto calls = std::make_shared<int>(0);
        auto afterDelete = std::make_shared<QString>();
        QPointer<TkmwThreadTimer> timer = new TkmwThreadTimer;
        const QString marker = QStringLiteral("handler state that outlives the timer");
        timer->setOnTimer([calls, afterDelete, marker, fromNestedLoop](TkmwThreadTimer* t) {
            ++*calls;
            if (fromNestedLoop) {
                QEventLoop loop;
                QTimer::singleShot(50, &loop, [t, &loop] {
                    delete t;
                    loop.quit();
                });
                loop.exec();
            } else {
                delete t;
            }
            // The handler's captures must survive the timer that held them.
            *afterDelete = marker;
        });
        timer->setDelay(20);
        timer->setActive(true);
        QTRY_VERIFY(timer.isNull());
        QTest::qWait(100);
        QCOMPARE(*calls, 1);
        QCOMPARE(*afterDelete, marker);
    }
};

QTEST_GUILESS_MAIN(TestThreadTimer)
#include "tst_threadtimer.moc"
