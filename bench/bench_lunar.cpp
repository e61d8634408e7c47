// The lunar conversion as the program uses it (table lookup) against the year-by-year walk,
// and the texts of a whole month view: what the calendar computes when it shows a month.
#include "calendar/LunarCalendar.h"

#include <QDate>
#include <QString>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Dates spread over the whole range, so neither routine profits from one region.
std::vector<QDate> SampleDates() {
    std::vector<QDate> dates;
    for (int n = 0; n <= LunarLastDayNumber; n += 37) dates.push_back(QDate(1901, 1, 1).addDays(n));
    return dates;
}

void BM_DateToLunar(benchmark::State& state) {
    const std::vector<QDate> dates = SampleDates();
    size_t i = 0;
    for (auto _ : state) {
        const LunarDate l = DateToLunar(dates[i]);
        benchmark::DoNotOptimize(l.year + l.month + l.day + l.leap);
        if (++i == dates.size()) i = 0;
    }
}
BENCHMARK(BM_DateToLunar);

void BM_WalkFrom1901(benchmark::State& state) {
    const std::vector<QDate> dates = SampleDates();
    const QDate origin(1901, 1, 1);
    size_t i = 0;
    for (auto _ : state) {
        const LunarDate l = LunarReference::DayNumberToLunar(int(origin.daysTo(dates[i])));
        benchmark::DoNotOptimize(l.year + l.month + l.day + l.leap);
        if (++i == dates.size()) i = 0;
    }
}
BENCHMARK(BM_WalkFrom1901);

// One month grid of 42 cells: for each day its cell text (lunar day, or the month name on the
// first of a lunar month) and its full lunar line (which carries the solar term's name).
void BM_MonthViewTexts(benchmark::State& state) {
    int year = 1901, month = 1;
    for (auto _ : state) {
        const int first = SolarWeekDay(year, month, 1);
        const int days = SolarMonthDays(year, month);
        QString cells[42][2];
        for (int d = 1; d <= days; ++d) {
            const QDate date(year, month, d);
            cells[first + d - 2][0] = LunarShortText(date);
            cells[first + d - 2][1] = LunarFullText(date);
        }
        benchmark::DoNotOptimize(cells);
        if (++month > 12) {
            month = 1;
            if (++year > LunarLastYear) year = LunarFirstYear;
        }
    }
}
BENCHMARK(BM_MonthViewTexts)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
