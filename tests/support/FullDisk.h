#pragma once
// A disk that fills up: for as long as this lives, writing through the file-writer service
// fails with ENOSPC once `bytes` bytes were written (0: at once).

#include "platform/dummy/FaultyFileWriter.h"

class FullDisk {
public:
    explicit FullDisk(qint64 bytes = 0) { writer_.writeLimit = bytes; }

private:
    FaultyFileWriter writer_;
    Service<FileWriter>::Override use_{writer_};
};
