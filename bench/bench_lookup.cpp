// Opening the look-up files of the built template and answering queries from them, with the
// memory the loaded tables hold beside the size of their files.
//
// A window opens its files once, into memory the process has not touched yet. Where first-touch
// page faults are dear that costs far more than the repeated loads of a benchmark loop, which
// reuse freed memory, so the program first prints the time of each window's first open (the
// figure a user waits for); the BM_Open* loops then show re-opening with warm memory.
#include "lookups/Lookup.h"

#include <QElapsedTimer>

#include <cstdio>

#include <QFileInfo>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

const QString Template = QStringLiteral(PXA_TEMPLATE_DIR "/");

double FileBytes(const QStringList& names) {
    qint64 total = 0;
    for (const QString& n : names) total += QFileInfo(Template + n + QStringLiteral(".dat")).size();
    return double(total);
}

void BM_OpenIdCard(benchmark::State& state) {
    qint64 memory = 0;
    for (auto _ : state) {
        IdMobileLookup lookup;
        if (!lookup.load(IdMobileLookup::IdCard, Template)) state.SkipWithError("no template");
        memory = lookup.memoryBytes();
    }
    state.counters["file_bytes"] = FileBytes({"sfz"});
    state.counters["memory_bytes"] = double(memory);
}
BENCHMARK(BM_OpenIdCard)->Unit(benchmark::kMillisecond);

void BM_OpenMobile(benchmark::State& state) {
    qint64 memory = 0;
    for (auto _ : state) {
        IdMobileLookup lookup;
        if (!lookup.load(IdMobileLookup::Mobile, Template)) state.SkipWithError("no template");
        memory = lookup.memoryBytes();
    }
    state.counters["file_bytes"] = FileBytes({"Mobile", "Province", "CityMob", "CardType"});
    state.counters["memory_bytes"] = double(memory);
}
BENCHMARK(BM_OpenMobile)->Unit(benchmark::kMillisecond);

void BM_OpenPostalAreaCode(benchmark::State& state) {
    qint64 memory = 0;
    for (auto _ : state) {
        CityCodeLookup lookup;
        if (!lookup.load(Template)) state.SkipWithError("no template");
        memory = lookup.memoryBytes();
    }
    state.counters["file_bytes"] = FileBytes({"Province", "City"});
    state.counters["memory_bytes"] = double(memory);
}
BENCHMARK(BM_OpenPostalAreaCode)->Unit(benchmark::kMillisecond);

// Found, not found, and too short, in turn.
void BM_QueryMobile(benchmark::State& state) {
    IdMobileLookup lookup;
    lookup.load(IdMobileLookup::Mobile, Template);
    const QStringList inputs = {"13800138000", "1899999", "1591234", "1940000", "138"};
    qsizetype i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(lookup.query(inputs[i++ % inputs.size()]));
}
BENCHMARK(BM_QueryMobile)->Unit(benchmark::kMicrosecond);

void BM_QueryIdCard(benchmark::State& state) {
    IdMobileLookup lookup;
    lookup.load(IdMobileLookup::IdCard, Template);
    const QStringList inputs = {"11010119491231002X", "440305750312001", "99999919491231002X",
                                "110101194913310012"};
    qsizetype i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(lookup.query(inputs[i++ % inputs.size()]));
}
BENCHMARK(BM_QueryIdCard)->Unit(benchmark::kMicrosecond);

// Arg: 0 name, 1 code prefix, 2 no match then the fallback, 3 empty (every city).
void BM_QueryPostCode(benchmark::State& state) {
    CityCodeLookup lookup;
    lookup.load(Template);
    const QStringList inputs = {"深圳", "5180", "1000999", ""};
    const QString input = inputs[state.range(0)];
    size_t rows = 0;
    for (auto _ : state) {
        const auto found = lookup.query(CityCodeLookup::PostCode, input);
        rows = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_QueryPostCode)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_QueryAreaCodeFallback(benchmark::State& state) {
    CityCodeLookup lookup;
    lookup.load(Template);
    for (auto _ : state) benchmark::DoNotOptimize(lookup.query(CityCodeLookup::AreaCode, "0100"));
}
BENCHMARK(BM_QueryAreaCodeFallback)->Unit(benchmark::kMicrosecond);

void BM_CitiesOfProvince(benchmark::State& state) {
    CityCodeLookup lookup;
    lookup.load(Template);
    for (auto _ : state) benchmark::DoNotOptimize(lookup.citiesOfProvince(44));
}
BENCHMARK(BM_CitiesOfProvince)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QElapsedTimer clock;
    const auto first = [&](const char* what, auto&& open) {
        clock.start();
        const bool ok = open();
        std::printf("first open, %-22s %7.1f ms%s\n", what, double(clock.nsecsElapsed()) / 1e6,
                    ok ? "" : " (failed)");
    };
    {
        IdMobileLookup mobile, id;
        CityCodeLookup city;
        first("mobile (4 files):", [&] { return mobile.load(IdMobileLookup::Mobile, Template); });
        first("ID card (sfz.dat):", [&] { return id.load(IdMobileLookup::IdCard, Template); });
        first("postal/area code:", [&] { return city.load(Template); });
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
