/*
 * Picks the lock file's folder once in the constructor; tryAcquire takes the lock without waiting,
 * and release or the destructor gives it back.
 */
#include "InstanceLock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

InstanceLock::InstanceLock(const QString& folder) {
    QString dir = folder;
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    QDir().mkpath(dir);
    path_ = QDir(dir).filePath(QStringLiteral("TkmwPXAMainForm.lock"));
}

InstanceLock::~InstanceLock() {
    release();
}

bool InstanceLock::tryAcquire() {
    // Already held by this object: no new lock object is made.
    if (lock_ && lock_->isLocked()) return true;
    lock_ = std::make_unique<QLockFile>(path_);
    lock_->setStaleLockTime(0);  // stale only when its owner process is gone
    return lock_->tryLock(0);
}

void InstanceLock::release() {
    if (lock_) lock_->unlock();
    lock_.reset();
}
