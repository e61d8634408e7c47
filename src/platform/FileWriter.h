#pragma once
// The system calls that change what is on the disk: writing into an open file, copying
// between files inside the kernel, forcing a file to the disk, renaming and deleting. The file
// tools and the atomic save call them here, so that a test can have the disk fill up, a sync
// fail or a rename be refused (dummy/FaultyFileWriter.h) where a real disk does not fail on
// demand.
//
// Each call answers as the system call it stands for: a count of bytes (fewer than asked is
// no error) or 0, and -1 with errno set on a failure. EINTR is passed on to the caller.
//
// Unlike the other services this one is also used from worker threads (the file tools' jobs).
// The system back end keeps no state; a test installs its override before it starts a job and
// ends it after the job has ended.

#include "platform/Service.h"

#include <cstddef>

#include <sys/types.h>
#include <sys/uio.h>

class FileWriter {
public:
    virtual ~FileWriter() = default;

    // pwritev at `offset`; writev at the file's position (which moves on) when `offset` is -1.
    virtual ssize_t writev(int fd, const iovec* parts, int count, off_t offset) = 0;
    // copy_file_range: `size` bytes of `in` at `inOffset` to `out` at `outOffset`.
    virtual ssize_t copy(int in, off_t inOffset, int out, off_t outOffset, std::size_t size) = 0;
    // fdatasync when `dataOnly`, else fsync.
    virtual int sync(int fd, bool dataOnly) = 0;
    // renameat2 between two paths, with its flags (0 or RENAME_NOREPLACE).
    virtual int rename(const char* from, const char* to, unsigned flags) = 0;
    // unlink.
    virtual int remove(const char* path) = 0;

    // writev of one buffer.
    ssize_t write(int fd, const void* data, std::size_t size, off_t offset = -1) {
        iovec part{const_cast<void*>(data), size};
        return writev(fd, &part, 1, offset);
    }

    static FileWriter& system();
};
