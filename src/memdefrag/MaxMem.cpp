#include "MaxMem.h"

#include <QPointer>

#include <algorithm>
#include <utility>

TMaxMem::TMaxMem(QObject* parent)
    : QObject(parent),
      memory_(Service<SystemMemory>::get()),
      totalMemory_(memory_.status().totalPhysical) {}

TMaxMem::~TMaxMem() {
    releaseAll();
}

quint64 TMaxMem::freeMemory() const {
    return memory_.status().freePhysical;
}

SystemMemory::Status TMaxMem::status() const {
    return memory_.status();
}

int TMaxMem::percent(int done, int total) {
    if (total <= 0) return 0;
    const qint64 scaled = qint64(done) * 100;
    qint64 whole = scaled / total;
    const qint64 twiceRest = (scaled % total) * 2;
    if (twiceRest > total || (twiceRest == total && whole % 2 != 0)) ++whole;
    return int(whole);
}

void TMaxMem::defrag() {
    defrag(int(std::min<quint64>(totalMemory_ / SystemMemory::BlockSize, MaxBlocks)));
}

void TMaxMem::defrag(int megabytes) {
    // A second start leaves the run alone, also a stop that was asked for and not yet seen.
    if (busy_) return;
    stop_ = false;
    busy_ = true;
    const int count = std::clamp(megabytes, 0, MaxBlocks);
    // A handler may free this object in the middle of a run (its window went away): the run
    // then ends at once; the destructor has given the memory back.
    const QPointer<TMaxMem> alive(this);
    emit OnBeforeDefrag();
    if (!alive) return;

    blocks_.reserve(size_t(count));
    int total = 2 * count;
    int done = 0;
    for (int i = 0; i < count; ++i) {
        const SystemMemory::Block block = memory_.takeBlock();
        if (!block) {
            // The system has no more to give. The run goes on as a run over the blocks it
            // got, so that its progress still ends at 100.
            total = 2 * done;
            break;
        }
        blocks_.push_back(block);
        ++done;
        emit OnProgress(percent(done, total));
        if (!alive) return;
        if (stop_) {
            finish();
            return;
        }
    }
    for (SystemMemory::Block& block : blocks_) {
        memory_.releaseBlock(std::exchange(block, 0));
        ++done;
        emit OnProgress(percent(done, total));
        if (!alive) return;
        if (stop_) break;
    }
    finish();
}

void TMaxMem::releaseAll() {
    for (SystemMemory::Block block : blocks_)
        if (block) memory_.releaseBlock(block);
    blocks_.clear();
}

void TMaxMem::finish() {
    releaseAll();
    busy_ = false;
    emit OnAfterDefrag();
}
