#pragma once
// The memory defragmenter's procedure: it takes one-megabyte blocks of committed memory, as
// many as there is physical memory (at most 1024), so that the system pages other programs
// out, and then gives them all back.
//
// A run happens on the caller's thread and reports after every step (OnProgress); whoever
// drives it lets the events through in that handler, so that a stop() from a button arrives
// while the run goes on. The run looks at the stop flag after every step.

#include "platform/SystemMemory.h"

#include <QObject>

#include <vector>

class TMaxMem : public QObject {
    Q_OBJECT
    Q_PROPERTY(quint64 TotalMemory READ totalMemory CONSTANT)
    Q_PROPERTY(quint64 FreeMemory READ freeMemory)
public:
    static constexpr int MaxBlocks = 1024;

    // Takes the memory service in use now; it serves every run of this object.
    explicit TMaxMem(QObject* parent = nullptr);
    // Gives back whatever a run still holds, also when the object goes in the middle of one.
    ~TMaxMem() override;

    // The physical memory in bytes, as it was when the object was made.
    quint64 totalMemory() const { return totalMemory_; }
    // The physical memory available now, in bytes.
    quint64 freeMemory() const;
    // The six figures of the memory status, now.
    SystemMemory::Status status() const;

    bool busy() const { return busy_; }

    // A run over as many megabytes as totalMemory() holds (at most MaxBlocks).
    void defrag();
    // A run over `megabytes` blocks, at most MaxBlocks. Ignored altogether while a run goes on.
    void defrag(int megabytes);
    // Ends the run after its current step; everything taken is given back.
    void stop() { stop_ = true; }

    // done of total steps as a whole percentage; a half goes to the even neighbour.
    static int percent(int done, int total);

signals:
    void OnBeforeDefrag();
    // After every step: the share of the run done, 0 to 100.
    void OnProgress(int Progress);
    // When a run ends, whether it ran to the end, was stopped or found no memory to take.
    void OnAfterDefrag();

private:
    // Gives back every block still held and forgets them all.
    void releaseAll();
    // Gives back what is left, ends the run and says so.
    void finish();

    SystemMemory& memory_;
    const quint64 totalMemory_;
    bool stop_ = false;
    bool busy_ = false;
    std::vector<SystemMemory::Block> blocks_;
};
