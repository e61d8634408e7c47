#pragma once
// The system's own writes, with the failures a test asks for: the disk filling up (or failing)
// once a number of bytes was written, a sync, a rename or a deletion that fails. Whatever is not
// made to fail is done for real. `onWrite` runs before every write and copy, on the thread that
// writes: a test's way of acting in the middle of a job.

#include "platform/FileWriter.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <vector>

class FaultyFileWriter final : public FileWriter {
public:
    // Writes and copies fail with `writeError` once `writeLimit` bytes went through this writer
    // (counted over every file); the call that reaches the limit writes up to it. -1: no limit.
    qint64 writeLimit = -1;
    int writeError = ENOSPC;
    // The error number the other calls fail with; 0: they work.
    int syncError = 0;
    int renameError = 0;
    int removeError = 0;
    std::function<void()> onWrite;

    std::atomic<qint64> written{0};

    ssize_t writev(int fd, const iovec* parts, int count, off_t offset) override {
        if (onWrite) onWrite();
        std::vector<iovec> allowed;
        qint64 asked = 0;
        for (int i = 0; i < count; ++i) asked += qint64(parts[i].iov_len);
        qint64 left = room(asked);
        if (left < 0) return -1;
        for (int i = 0; i < count && left > 0; ++i) {
            const qint64 part = std::min<qint64>(qint64(parts[i].iov_len), left);
            allowed.push_back({parts[i].iov_base, std::size_t(part)});
            left -= part;
        }
        return counted(system().writev(fd, allowed.data(), int(allowed.size()), offset));
    }
    ssize_t copy(int in, off_t inOffset, int out, off_t outOffset, std::size_t size) override {
        if (onWrite) onWrite();
        const qint64 allowed = room(qint64(size));
        if (allowed < 0) return -1;
        return counted(system().copy(in, inOffset, out, outOffset, std::size_t(allowed)));
    }
    int sync(int fd, bool dataOnly) override {
        return syncError ? failed(syncError) : system().sync(fd, dataOnly);
    }
    int rename(const char* from, const char* to, unsigned flags) override {
        return renameError ? failed(renameError) : system().rename(from, to, flags);
    }
    int remove(const char* path) override {
        return removeError ? failed(removeError) : system().remove(path);
    }

private:
    static int failed(int error) {
        errno = error;
        return -1;
    }
    // How much of `asked` bytes may still be written; -1 (with errno set) when nothing may.
    qint64 room(qint64 asked) {
        if (writeLimit < 0 || asked == 0) return asked;
        const qint64 left = writeLimit - written.load();
        if (left <= 0) return failed(writeError);
        return std::min(asked, left);
    }
    ssize_t counted(ssize_t result) {
        if (result > 0) written += result;
        return result;
    }
};
