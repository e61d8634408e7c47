/*
 * Passes each FileWriter operation straight to the matching Linux system call and returns its
 * result unchanged, so failures come back as -1 with errno set.
 */
#include "platform/FileWriter.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {

class PosixFileWriter final : public FileWriter {
public:
    ssize_t writev(int fd, const iovec* parts, int count, off_t offset) override {
        // A negative offset writes at the descriptor's current position and moves it; any other
        // offset writes there through pwritev, leaving the position alone.
        return offset < 0 ? ::writev(fd, parts, count) : ::pwritev(fd, parts, count, offset);
    }
    ssize_t copy(int in, off_t inOffset, int out, off_t outOffset, std::size_t size) override {
        // Passing these local copies leaves the caller's values and both descriptors' positions
        // unmoved.
        loff_t from = inOffset;
        loff_t to = outOffset;
        return ::copy_file_range(in, &from, out, &to, size, 0);
    }
    int sync(int fd, bool dataOnly) override { return dataOnly ? ::fdatasync(fd) : ::fsync(fd); }
    int rename(const char* from, const char* to, unsigned flags) override {
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
    }
    int remove(const char* path) override { return ::unlink(path); }
};

}  // namespace

FileWriter& FileWriter::system() {
    static PosixFileWriter writer;
    return writer;
}
