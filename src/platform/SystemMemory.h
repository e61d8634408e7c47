#pragma once
// The system's memory figures, and memory taken one megabyte at a time and really committed:
// the memory defragmenter fills the physical memory with such blocks so that the system pages
// other programs out, then gives them all back.

#include "platform/Service.h"

#include <QtGlobal>

class SystemMemory {
public:
    // All in bytes. A figure the system does not give reads 0.
    struct Status {
        quint64 totalPhysical = 0;
        quint64 freePhysical = 0;  // what can be had without swapping anything out
        // The swap space stands for the page file.
        quint64 totalPageFile = 0;
        quint64 freePageFile = 0;
        // The address space this process may use, and what of it is not mapped yet.
        quint64 totalVirtual = 0;
        quint64 freeVirtual = 0;
    };

    // A block taken with takeBlock(); 0 is no block.
    using Block = quintptr;
    static constexpr quint64 BlockSize = 1048576;

    virtual ~SystemMemory() = default;
    virtual Status status() = 0;
    // BlockSize bytes, read/write, zero-filled and committed: every page is touched, so the
    // memory is really there when the answer comes. 0 when the system refuses the block (or
    // could give it only by running short); nothing of a refused block is touched.
    virtual Block takeBlock() = 0;
    // Gives back a block that takeBlock() answered.
    virtual void releaseBlock(Block block) = 0;

    static SystemMemory& system();
};
