#pragma once
// Memory that is not there: `figures` is what status() answers, and blocks are numbers handed
// out 1, 2, 3, … (as addresses a megabyte apart, never to be read or written). The block
// numbered `refuseBlock` is refused, and so is every one after it while `refuseAfterwards`
// is set. `onTake` runs at every request, before the answer, with the request's number: a
// test's way of acting in the middle of a run.

#include "platform/SystemMemory.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <functional>

class DummySystemMemory final : public SystemMemory {
public:
    Status status() override { return figures; }

    Block takeBlock() override {
        const int number = ++requests;
        if (onTake) onTake(number);
        if (refuseBlock > 0 &&
            (number == refuseBlock || (refuseAfterwards && number > refuseBlock)))
            return 0;
        const Block block = Block(number) * BlockSize;
        held.insert(block);
        mostHeld = std::max(mostHeld, int(held.size()));
        return block;
    }

    void releaseBlock(Block block) override {
        if (!held.remove(block)) strayReleases.append(block);
    }

    Status figures;
    int refuseBlock = 0;  // 0: every block is given
    bool refuseAfterwards = true;
    std::function<void(int request)> onTake;

    int requests = 0;
    QSet<Block> held;
    int mostHeld = 0;
    QList<Block> strayReleases;  // blocks given back that were not held
};
