// Loading a persisted table of the size of the largest look-up file (~320,000 rows of a
// 7-digit text and three integers).
#include "core/Recordset.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Builds a four-column table of `rows` rows and saves it in the temporary folder. For row 5 the
// values are "1300005", 3, 16 and 110005, so the text column holds distinct 7-digit numbers while
// the integers repeat in cycles of 3, 34 and 340.
QString MakeTable(const QTemporaryDir& dir, int rows) {
    Recordset rs({{"FNumber", Recordset::Type::Text},
                  {"FCardTypeID", Recordset::Type::Integer},
                  {"FProvinceID", Recordset::Type::Integer},
                  {"FCityID", Recordset::Type::Integer}});
    for (int i = 0; i < rows; ++i) {
        rs.appendRow();
        rs.setValue(i, 0, QString::number(1300000 + i));
        rs.setValue(i, 1, i % 3 + 1);
        rs.setValue(i, 2, 11 + i % 34);
        rs.setValue(i, 3, 110000 + i % 340);
    }
    const QString path = dir.filePath("Mobile.dat");
    rs.save(path, nullptr);
    return path;
}

// The file is written once, outside the timed loop, so each iteration times only the load. The
// memory size of the last load is reported beside the file's size on disk.
void BM_LoadMobileSizedTable(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = MakeTable(dir, int(state.range(0)));
    qint64 memory = 0;
    for (auto _ : state) {
        auto rs = Recordset::load(path, nullptr);
        memory = rs->memoryBytes();
        benchmark::DoNotOptimize(rs);
    }
    state.counters["file_bytes"] = double(QFileInfo(path).size());
    state.counters["memory_bytes"] = double(memory);
}
BENCHMARK(BM_LoadMobileSizedTable)->Arg(320000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
