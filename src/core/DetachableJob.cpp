/*
 * Jobs that were let go are kept in a set guarded by a mutex, so that WaitForDetachedJobs can wait
 * for them. Each job takes itself out of the set when it is destroyed, which happens only after
 * its thread has ended.
 */
#include "DetachableJob.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QSet>

namespace {

QMutex detachedLock;
QSet<DetachableJob*> detached;

}  // namespace

DetachableJob::DetachableJob(Work work, QObject* parent)
    : QThread(parent), work_(std::move(work)) {}

// Sets the stop flag before waiting, so that work which checks stopRequested() ends early instead
// of holding the destructor for its whole run.
DetachableJob::~DetachableJob() {
    stop_ = true;
    wait();
    const QMutexLocker lock(&detachedLock);
    detached.remove(this);
}

void DetachableJob::run() {
    work_(*this);
    emit done();
}

// The three signals are disconnected first, so nothing sent after this point reaches the former
// watcher. Dropping the parent keeps the parent's destruction from deleting a thread that is still
// running.
void DetachableJob::detach() {
    disconnect(this, &DetachableJob::progress, nullptr, nullptr);
    disconnect(this, &DetachableJob::status, nullptr, nullptr);
    disconnect(this, &DetachableJob::done, nullptr, nullptr);
    setParent(nullptr);
    {
        const QMutexLocker lock(&detachedLock);
        detached.insert(this);
    }
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { wait(); });
    // Ended before the connection above was made: its finished() has gone by.
    if (isFinished()) deleteLater();
}

void WaitForDetachedJobs() {
    QList<DetachableJob*> jobs;
    {
        const QMutexLocker lock(&detachedLock);
        jobs = detached.values();
    }
    for (DetachableJob* job : jobs) job->wait();
}
