// A real run of the memory defragmenter against this machine: 1024 MB taken (every page
// touched) and given back, with the two phases timed apart. Takes a gigabyte of memory while
// it runs, so it is run by hand only, never by the tests.
#include "memdefrag/MaxMem.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

namespace {

void BM_DefragRun(benchmark::State& state) {
    const int megabytes = int(state.range(0));
    TMaxMem maxMem;
    QElapsedTimer clock;
    qint64 taking = 0;
    qint64 releasing = 0;
    int reports = 0;
    QObject::connect(&maxMem, &TMaxMem::OnBeforeDefrag, [&] {
        reports = 0;
        clock.start();
    });
    // The taking phase ends with the report of its last block.
    QObject::connect(&maxMem, &TMaxMem::OnProgress, [&](int) {
        if (++reports == megabytes) taking += clock.nsecsElapsed();
    });
    QObject::connect(&maxMem, &TMaxMem::OnAfterDefrag, [&] { releasing += clock.nsecsElapsed(); });
    for (auto _ : state) maxMem.defrag(megabytes);
    releasing -= taking;
    const double runs = double(state.iterations());
    state.counters["blocks"] = double(reports / 2);
    state.counters["take_ms"] = double(taking) / 1e6 / runs;
    state.counters["release_ms"] = double(releasing) / 1e6 / runs;
}
BENCHMARK(BM_DefragRun)->Arg(1024)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
