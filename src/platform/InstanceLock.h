#pragma once
// One tray program per desktop session: a lock file named "TkmwPXAMainForm" in the session's
// runtime folder, held for the life of the tray program. A lock left by a crashed process is
// taken over (the lock records its owner's process id).
// A concrete class rather than a service with back ends: QLockFile behaves the same on every
// platform, and tests point it at a folder of their own.

#include <QString>

#include <memory>

class QLockFile;

class InstanceLock {
public:
    // `folder` defaults to the per-session runtime folder.
    explicit InstanceLock(const QString& folder = QString());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another live process holds the lock.
    bool tryAcquire();
    void release();
    QString path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};
