// Building today's firing list from 10,000 reminders of mixed kinds: the pure computation, and
// the whole rebuild the tray program does (reading the user's rows from data.db first).
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/Sql.h"
#include "reminders/WarnSchedule.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Count = 10000;

// Reminders of every kind, spread over the day and the year.
QList<WarnRecord> MixedReminders() {
    QList<WarnRecord> warns;
    for (int i = 0; i < Count; ++i) {
        WarnRecord w;
        w.id = i + 1;
        w.text = QStringLiteral("提醒 %1").arg(i);
        w.time = QTime(i % 24, (i * 7) % 60, i % 60);
        w.date = QDate(2026, 1, 1).addDays(i % 365);
        // Every tenth reminder (i = 0, 10, 20, …) fires once. The others repeat, with kind i %
        // WarnTypeCount, the week flag on every third and an end date on every fourth. So i = 12
        // repeats, has the week flag set and ends on 2027-01-01.
        if (i % 10 == 0) {
            w.onceWarn = SingleWarn;
        } else {
            w.onceWarn = RepeatingWarn;
            w.warnType = i % WarnTypeCount;
            w.week = i % 3 == 0;
            w.weekStr = QStringLiteral("2,4,6");
            if (i % 4 == 0) w.endDate = QDate(2027, 1, 1);
        }
        warns.append(w);
    }
    // Sorted by time of day, so the reminders reach BuildWarnEntries and the database in that
    // order, not in id order.
    std::sort(warns.begin(), warns.end(),
              [](const WarnRecord& a, const WarnRecord& b) { return a.time < b.time; });
    return warns;
}

void BM_BuildEntries(benchmark::State& state) {
    const QList<WarnRecord> warns = MixedReminders();
    // The instant is ten seconds into a day of the same year as the reminders' dates. The entry
    // count of the last run is reported as a counter.
    const QDateTime at(QDate(2026, 12, 14), QTime(0, 0, 10));
    qsizetype entries = 0;
    for (auto _ : state) entries = BuildWarnEntries(warns, at, true).size();
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_BuildEntries)->Unit(benchmark::kMillisecond);

void BM_BuildWarnList(benchmark::State& state) {
    QTemporaryDir dir;
    QString why;
    if (!CreateDataFolder(QStringLiteral(PXA_TEMPLATE_DIR), dir.filePath("Data"), &why)) {
        state.SkipWithError("no template");
        return;
    }
    // DataPath and DM are globals that the calls below read. DM points at the local TDM and is
    // reset to nullptr before each later return, so it never outlives that object.
    DataPath = dir.filePath("Data") + u'/';
    TDM dm;
    DM = &dm;
    SetCurUser(1);
    {
        // All 10,000 inserts run in one transaction, before any timing starts. An absent warnType
        // or an invalid endDate is stored as a null QVariant.
        Transaction t;
        for (const WarnRecord& w : MixedReminders())
            (void)Exec(
                QStringLiteral("Insert Into tblWarn(FUserID, FText, FTime, FOnceWarn, FDate, "
                               "FWarnType, FWeek, FEndDate, FWeekStr) Values(1,?,?,?,?,?,?,?,?)"),
                {w.text, w.time.toString("HH:mm:ss"), w.onceWarn, w.date.toString(Qt::ISODate),
                 w.warnType ? QVariant(*w.warnType) : QVariant(), w.week ? 1 : 0,
                 w.endDate.isValid() ? QVariant(w.endDate.toString(Qt::ISODate)) : QVariant(),
                 w.weekStr});
        (void)t.commit();
    }
    // With argument 0 only LoadUserWarns is timed, and any failed read marks the run as an error.
    if (state.range(0) == 0) {  // reading the rows alone
        for (auto _ : state)
            if (!LoadUserWarns(1, QDate(2026, 12, 14)))
                state.SkipWithError("the rows could not be read");
        DM = nullptr;
        return;
    }
    WarnList list;
    for (auto _ : state) {
        const auto built =
            list.BuildWarnList(QDateTime(QDate(2026, 12, 14), QTime(0, 0, 10)), true);
        if (!built) state.SkipWithError("the list could not be built");
    }
    state.counters["entries"] = double(list.entries().size());
    DM = nullptr;
}
// Arg 0: reading the user's rows only; 1: the whole rebuild.
BENCHMARK(BM_BuildWarnList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
