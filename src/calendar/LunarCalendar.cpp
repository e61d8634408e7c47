/*
 * Converts Gregorian dates from 1901-01-01 to 2050-12-31 into the Chinese lunar calendar and
 * spells the results in Chinese. A date becomes a day number counted from 1901-01-01, through
 * DaysFromCivil or through the Julian day minus JulianDay0. DayNumberToLunar finds the lunar month
 * from the LunarTables bucket index and month-start table, while LunarReference walks the year and
 * month lengths instead. Solar terms come from one packed byte per Gregorian month. The Append
 * helpers write into one string, the public name and text functions wrap them, and the GB2312
 * functions answer nullopt on any failure.
 */
#include "calendar/LunarCalendar.h"

#include "calendar/LunarTables.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <iterator>
#include <limits>

namespace T = LunarTables;

namespace {

// ---- Names -------------------------------------------------------------------------------
// One character per entry, in table order.
constexpr char16_t Stems[] = u"甲乙丙丁戊己庚辛壬癸";
constexpr char16_t Branches[] = u"子丑寅卯辰巳午未申酉戌亥";
// Same index as the branches. The old table had "免" (exempt) where the rabbit "兔" belongs, a
// slip that showed "癸卯免年" in every rabbit year; it is the rabbit here.
constexpr char16_t Animals[] = u"鼠牛虎兔龙蛇马羊猴鸡狗猪";
constexpr char16_t MonthNumerals[] = u"正二三四五六七八九十";  // months 1 to 10
constexpr char16_t DayPrefixes[] = u"初十廿三";                // by tens
constexpr char16_t DayDigits[] = u"一二三四五六七八九十";      // 1 to 10
constexpr char16_t CapitalDigits[] = u"零壹贰叁肆伍陆柒捌玖";  // 0 to 9
constexpr char16_t SolarTermNames[] =                          // terms 1 to 24, two each
    u"小寒大寒立春雨水惊蛰春分清明谷雨立夏小满芒种夏至"
    u"小暑大暑立秋处暑白露秋分寒露霜降立冬小雪大雪冬至";

// Each literal holds its count of characters plus the terminating null, so a character lost or
// added in a table stops the build.
static_assert(std::size(Stems) == 10 + 1 && std::size(Branches) == 12 + 1 &&
              std::size(Animals) == 12 + 1 && std::size(MonthNumerals) == 10 + 1 &&
              std::size(DayPrefixes) == 4 + 1 && std::size(DayDigits) == 10 + 1 &&
              std::size(CapitalDigits) == 10 + 1 && std::size(SolarTermNames) == 48 + 1);

constexpr int FloorMod(long long a, int n) {
    // C++ % keeps the sign of the dividend; adding n and reducing again lands in 0..n-1. For
    // example, FloorMod(-3, 12) = (-3 + 12) % 12 = 9.
    return int((a % n + n) % n);
}

// The texts are built by appending into one string, so a whole day's text costs one allocation.
void AppendYearName(QString& s, int year) {
    // Stem and branch are counted from year 4. For 2024: 2020 mod 10 = 0 gives 甲, and 2020 mod 12
    // = 4 gives 辰 and 龙, so the name is "甲辰龙年".
    const int branch = FloorMod(year - 4LL, 12);
    s += QChar(Stems[FloorMod(year - 4LL, 10)]);
    s += QChar(Branches[branch]);
    s += QChar(Animals[branch]);
    s += u'年';
}

void AppendMonthName(QString& s, int month, bool shortForm) {
    if (month < 1) return;
    // Months below 1 append nothing (not even 月). Months 1 to 10 come from the table, 11 is "十一",
    // or "土" in the short form, and every month above 11 is written "腊".
    if (month <= 10)
        s += QChar(MonthNumerals[month - 1]);
    else if (month == 11)
        s += shortForm ? u"土" : u"十一";
    else
        s += u'腊';
    s += u'月';
}

void AppendDayName(QString& s, int day) {
    if (day < 1 || day > 30) return;
    // The tens-and-units scheme would give "十十" for day 20 (prefix 19/10 = 1, digit 19%10 = 9) and
    // "廿十" for day 30, hence the two special cases. Day 25 gives 廿 and 五.
    if (day == 20) {
        s += u"二十";
    } else if (day == 30) {
        s += u"三十";
    } else {
        s += QChar(DayPrefixes[(day - 1) / 10]);
        s += QChar(DayDigits[(day - 1) % 10]);
    }
}

void AppendCapitalYear(QString& s, int number) {
    // Digit by digit: 2006 becomes "贰零零陆年". A minus sign is copied as it is.
    for (QChar c : QString::number(number))
        s += c.isDigit() ? QChar(CapitalDigits[c.unicode() - u'0']) : c;
    s += u'年';
}

void AppendSolarTerm(QString& s, int term) {
    // Each name is two characters, so term 3 starts at offset 4: "立春". Terms outside 1 to 24
    // append nothing.
    if (term >= 1 && term <= 24) s += QStringView(SolarTermNames + 2 * (term - 1), 2);
}

// ---- Gregorian arithmetic ----------------------------------------------------------------

constexpr bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr int MonthDays(int y, int m) {
    constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero for a month outside 1 to 12. IsPossibleDate then rejects that month, because no day is
    // both at least 1 and at most 0.
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// The same dates as the runtime's date encoder accepts: years 1 to 9999.
constexpr bool IsPossibleDate(int y, int m, int d) {
    return y >= 1 && y <= 9999 && d >= 1 && d <= MonthDays(y, m);
}

// Days since 1970-01-01 in the proleptic Gregorian calendar (for possible dates).
constexpr int DaysFromCivil(int y, int m, int d) {
    // Counting years from March puts the leap day at the end of the year. Each 400-year era has
    // 146097 days, and 719468 days separate 0000-03-01 from 1970-01-01. For 2000-03-01: era 5, yoe
    // 0, doy 0, so 5 × 146097 − 719468 = 11017.
    y -= m <= 2;
    // IsPossibleDate keeps y at 1 or more, so after the decrement y is at least 0 and truncating
    // division equals floor division.
    const int era = y / 400;  // y >= 0 here
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr int Day0 = DaysFromCivil(T::FirstYear, 1, 1);  // day number 0
static_assert(DaysFromCivil(2050, 12, 31) - Day0 == T::LastDayNumber);
static_assert(DaysFromCivil(1970, 1, 1) == 0 && DaysFromCivil(2000, 3, 1) == 11017);
constexpr qint64 JulianDay0 = Day0 + 2440588LL;  // QDate::toJulianDay of 1901-01-01

// Day number of a date, or -1 when it lies outside 1901-01-01 to 2050-12-31.
int DayNumberOf(QDate date) {
    if (!date.isValid()) return -1;
    // Working through Julian days means any valid QDate can be tested; a date outside the table's
    // range answers -1 instead of a wrapped number.
    const qint64 n = date.toJulianDay() - JulianDay0;
    return n >= 0 && n <= T::LastDayNumber ? int(n) : -1;
}

}  // namespace

// ---- Gregorian helpers -------------------------------------------------------------------

int SolarWeekDay(int Year, int Month, int Day) {
    if (!IsPossibleDate(Year, Month, Day)) return 0;
    // Answers 1 to 7 with Sunday as 1: day 0 gives (0 + 4) mod 7 + 1 = 5, Thursday. An impossible
    // date answers 0.
    return FloorMod(DaysFromCivil(Year, Month, Day) + 4LL, 7) + 1;  // 1970-01-01 was a Thursday
}

int SolarMonthDays(int Year, int Month) {
    return MonthDays(Year, Month);
}

int DayDiff(int Y1, int M1, int D1, int Y2, int M2, int D2) {
    if (!IsPossibleDate(Y1, M1, D1) || !IsPossibleDate(Y2, M2, D2)) return 0;
    // The first date minus the second. An impossible date on either side also answers 0, the same
    // as two equal dates.
    return DaysFromCivil(Y1, M1, D1) - DaysFromCivil(Y2, M2, D2);
}

int DateTimeDayDiff(const QDateTime& A, const QDateTime& B) {
    if (!A.isValid() || !B.isValid()) return 0;
    constexpr qint64 msPerDay = 86400000;
    // Uses only the date and time fields, with no time-zone conversion. Whole 24-hour spans are
    // counted, so A one hour short of a day after B gives 0; the result is clamped into int.
    const qint64 ms = (A.date().toJulianDay() - B.date().toJulianDay()) * msPerDay +
                      A.time().msecsSinceStartOfDay() - B.time().msecsSinceStartOfDay();
    const qint64 days = ms / msPerDay;  // truncates toward zero
    return int(
        std::clamp<qint64>(days, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

MonthBounds MonthBoundText(int Year, int Month) {
    // No zero padding on the month: 2006, 2 gives "2006-2-01" and "2006-2-28".
    const QString prefix = QString::number(Year) + u'-' + QString::number(Month) + u'-';
    return {prefix + QStringLiteral("01"), prefix + QString::number(SolarMonthDays(Year, Month))};
}

// ---- Lunar years and months --------------------------------------------------------------

int LunarLeapMonth(int LunarYear) {
    if (LunarYear < T::FirstYear || LunarYear >= T::FirstYear + T::YearCount) return 0;
    return T::Years[LunarYear - T::FirstYear].leapMonth;
}

qint32 LunarMonthDays(int LunarYear, int Month) {
    // Before the table every month answers 30 in the low half and 0 in the high half. Past the
    // table, or for a month outside 1 to 12, the answer is 0.
    if (LunarYear < T::FirstYear) return 30;
    if (LunarYear >= T::FirstYear + T::YearCount || Month < 1 || Month > 12) return 0;
    const T::YearEntry& e = T::Years[LunarYear - T::FirstYear];
    // Ordinary month days go in the low 16 bits and leap month days in the high 16 bits; callers
    // split them with & 0xFFFF and >> 16.
    return T::OrdinaryMonthDays(e, Month) | (T::LeapMonthDays(e, Month) << 16);
}

// Adds both halves of every month. A year before the table gives 12 × 30 = 360, and a year past it
// gives 0.
int LunarYearDays(int LunarYear) {
    int days = 0;
    for (int m = 1; m <= 12; ++m) {
        const qint32 pair = LunarMonthDays(LunarYear, m);
        days += (pair & 0xFFFF) + (pair >> 16);
    }
    return days;
}

// ---- Conversion --------------------------------------------------------------------------

LunarDate DayNumberToLunar(int DayNumber) {
    if (DayNumber < 0 || DayNumber > T::LastDayNumber) return {};
    // The bucket gives a month-start index at or before the day. The loop moves forward while the
    // next month starts on or before the day, and the day within the month is the offset from its
    // start plus 1.
    int i = T::Buckets[DayNumber >> T::BucketShift];
    while (i + 1 < T::MonthCount && T::MonthStarts[i + 1].dayNumber <= DayNumber) ++i;
    const T::MonthStart& s = T::MonthStarts[i];
    return {s.year, s.month, DayNumber - s.dayNumber + 1, s.leap};
}

LunarDate LunarReference::DayNumberToLunar(int DayNumber) {
    int n = DayNumber;
    if (n < 0 || n > T::LastDayNumber) return {};
    // Day numbers before the table's first lunar new year fall in lunar 1900. Day number 0
    // (1901-01-01) is month 11 day 11, and day number 19 is month 12 day 1.
    if (n < T::FirstLunarYearStart)  // months 11 and 12 of lunar 1900
        return n < 19 ? LunarDate{1900, 11, n + 11, false} : LunarDate{1900, 12, n - 18, false};
    n -= T::FirstLunarYearStart;
    int y = T::FirstYear;
    // Whole lunar years are subtracted; LunarYearDays is recomputed on each pass.
    while (LunarYearDays(y) <= n) {
        n -= LunarYearDays(y);
        ++y;
    }
    for (int m = 1; m <= 12; ++m) {
        const qint32 pair = LunarMonthDays(y, m);
        const int days = pair & 0xFFFF;
        const int leapDays = pair >> 16;
        if (days > n) return {y, m, n + 1, false};
        n -= days;
        // A leap month follows the ordinary month of the same number and is tried only after that
        // month.
        if (LunarLeapMonth(y) == m) {
            if (leapDays > n) return {y, m, n + 1, true};
            n -= leapDays;
        }
    }
    // Not reached: the year's months add up to the year's length, which exceeds n.
    return {y, 0, 0, false};
}

LunarDate DateToLunar(QDate Date) {
    return DayNumberToLunar(DayNumberOf(Date));
}

LunarDateAndTerm SolarToLunar(int Year, int Month, int Day) {
    if (!IsPossibleDate(Year, Month, Day)) return {};
    // The day number is taken relative to Day0, so dates outside the table reach DayNumberToLunar
    // out of range and come back as an empty LunarDate.
    return {DayNumberToLunar(DaysFromCivil(Year, Month, Day) - Day0),
            SolarTermNumber(Year, Month, Day)};
}

// ---- Solar terms -------------------------------------------------------------------------

int SolarTermNumber(int Year, int Month, int Day) {
    if (Year < T::FirstYear || Year >= T::FirstYear + T::YearCount || Month < 1 || Month > 12)
        return 0;
    const int b = T::SolarTerms[(Year - T::FirstYear) * 12 + Month - 1];
    // Each Gregorian month has two terms, one before the 15th and one on or after it. The high
    // nibble holds the days before the 15th, the low nibble the days after, so a high nibble of 9
    // puts term 2·Month−1 on day 6.
    if (Day < 15) return Day == 15 - (b >> 4) ? 2 * Month - 1 : 0;
    return Day == 15 + (b & 15) ? 2 * Month : 0;
}

QString SolarTermName(QDate Date) {
    QString s;
    if (Date.isValid()) AppendSolarTerm(s, SolarTermNumber(Date.year(), Date.month(), Date.day()));
    return s;
}

// ---- Names -------------------------------------------------------------------------------

QString LunarYearName(int LunarYear) {
    QString s;
    AppendYearName(s, LunarYear);
    return s;
}

QString LunarMonthName(int Month, bool Short) {
    QString s;
    AppendMonthName(s, Month, Short);
    return s;
}

QString LunarDayName(int Day) {
    QString s;
    AppendDayName(s, Day);
    return s;
}

QString CapitalYearText(int Number) {
    QString s;
    AppendCapitalYear(s, Number);
    return s;
}

// ---- The calendar's day texts ------------------------------------------------------------

QString LunarShortText(QDate Date) {
    QString s;
    const LunarDate lunar = DateToLunar(Date);
    // The first day of a month shows the month's short name instead of the day. A leap month gets
    // no mark here.
    if (lunar.day == 1)
        AppendMonthName(s, lunar.month, true);
    else
        AppendDayName(s, lunar.day);  // appends nothing for day 0 (outside the range)
    return s;
}

QString LunarFullText(QDate Date) {
    QString s;
    const int n = DayNumberOf(Date);
    if (n < 0) return s;
    // The range check above ensures a real lunar date. With the header's example, 2005 gives
    // "贰零零伍年(乙酉鸡年)" followed by the month, the day and any solar term.
    const LunarDate lunar = DayNumberToLunar(n);
    s.reserve(24);
    s += u"农历";
    AppendCapitalYear(s, lunar.year);
    s += u'(';
    AppendYearName(s, lunar.year);
    s += u')';
    if (lunar.leap) s += u'闰';
    AppendMonthName(s, lunar.month, false);
    AppendDayName(s, lunar.day);
    AppendSolarTerm(s, SolarTermNumber(Date.year(), Date.month(), Date.day()));
    return s;
}

// ---- GB2312 ------------------------------------------------------------------------------
// Qt's own converter table does not list GB2312, but its ICU back end knows it by this name.

std::optional<QByteArray> EncodeGB2312(QStringView Text) {
    // The encoder is invalid where the back end lacks GB2312. hasError reports characters GB2312
    // cannot hold, and both cases answer nullopt rather than a lossy result.
    QStringEncoder encoder("GB2312");
    if (!encoder.isValid()) return std::nullopt;
    QByteArray bytes = encoder.encode(Text);
    if (encoder.hasError()) return std::nullopt;
    return bytes;
}

std::optional<QString> DecodeGB2312(QByteArrayView Bytes) {
    QStringDecoder decoder("GB2312");
    if (!decoder.isValid()) return std::nullopt;
    // Byte sequences that are not valid GB2312 set hasError, so a partly decoded text is never
    // returned.
    QString text = decoder.decode(Bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}
