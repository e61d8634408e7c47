// The worker thread the file tools run their jobs on: what the work reports reaches the owner's
// thread in order and before done(); freeing a running job stops and waits for it; a detached
// job is not stopped, reports to nobody, frees itself once its work has ended and is waited for.

#include "core/DetachableJob.h"

#include <QPointer>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <thread>

class TestDetachableJob : public QObject {
    Q_OBJECT

private slots:
    void reportsReachTheOwnerInOrder() {
        DetachableJob job([](DetachableJob& self) {
            emit self.status(QStringLiteral("开始"));
            for (int i = 1; i <= 3; ++i) emit self.progress(i, 3);
        });
        QStringList seen;
        bool onOwnerThread = true;
        const auto note = [&](const QString& what) {
            seen << what;
            onOwnerThread = onOwnerThread && QThread::currentThread() == thread();
        };
        connect(&job, &DetachableJob::status, this, note);
        connect(&job, &DetachableJob::progress, this, [&](qint64 done, qint64 total) {
            note(QStringLiteral("%1/%2").arg(done).arg(total));
        });
        connect(&job, &DetachableJob::done, this, [&] { note(QStringLiteral("done")); });
        job.start();
        QTRY_COMPARE(seen, (QStringList{"开始", "1/3", "2/3", "3/3", "done"}));
        QVERIFY(onOwnerThread);
    }

    void freeingARunningJobStopsIt() {
        QSemaphore started;
        std::atomic_bool ended{false};
        auto* job = new DetachableJob([&](DetachableJob& self) {
            started.release();
            while (!self.stopRequested()) QThread::yieldCurrentThread();
            ended = true;
        });
        job->start();
        started.acquire();
        delete job;
        QVERIFY(ended);
    }

    void detachedJobGoesOnAndIsWaitedFor() {
        QSemaphore gate;
        std::atomic_bool ended{false};
        std::atomic_bool stopSeen{true};
        auto* job = new DetachableJob(
            [&](DetachableJob& self) {
                gate.acquire();
                emit self.progress(1, 1);
                stopSeen = self.stopRequested().load();
                ended = true;
            },
            this);
        int reports = 0;
        connect(job, &DetachableJob::progress, this, [&] { ++reports; });
        connect(job, &DetachableJob::done, this, [&] { ++reports; });
        const QPointer<DetachableJob> alive(job);
        job->start();
        job->detach();
        QVERIFY(!job->parent());  // the owner going does not take it along

        std::thread opener([&] { gate.release(); });
        WaitForDetachedJobs();
        opener.join();
        QVERIFY(ended);
        QVERIFY(!stopSeen);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(reports, 0);
    }

    // A job that ended before it was let go of frees itself too.
    void detachedAfterItsEnd() {
        auto* job = new DetachableJob([](DetachableJob&) {});
        const QPointer<DetachableJob> alive(job);
        job->start();
        job->wait();
        job->detach();
        QTRY_VERIFY(alive.isNull());
    }
};

QTEST_GUILESS_MAIN(TestDetachableJob)
#include "tst_detachablejob.moc"
