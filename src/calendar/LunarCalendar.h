#pragma once
// The Chinese lunisolar calendar for the Gregorian years 1901 to 2050: lunar dates, cyclic year
// names, month and day names, the 24 solar terms, capital-numeral years, and a few Gregorian
// helpers. Everything comes from constant tables (nothing is computed astronomically), so every
// routine is a pure function and may be called from any thread.
//
// Texts are QString (Unicode); EncodeGB2312 gives the GB2312 bytes where a text has to leave
// the program in that encoding.
//
// Range: Gregorian dates from 1901-01-01 to 2050-12-31. Conversions of any other date answer
// lunar year, month and day 0 (which the reminders' lunar same-day test reads as "no match"),
// solar-term routines answer 0 or empty text, and nothing ever reads outside the tables.

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

inline constexpr int LunarFirstYear = 1901;  // first Gregorian (and lunar) year of the tables
inline constexpr int LunarLastYear = 2050;   // last Gregorian (and lunar) year of the tables
// Day numbers count days since 1901-01-01 (day 0); 2050-12-31 is day LunarLastDayNumber.
inline constexpr int LunarLastDayNumber = 54786;

// ---- Gregorian helpers -------------------------------------------------------------------
// A Gregorian date is impossible when the year lies outside 1 to 9999, the month outside 1 to
// 12 or the day outside the month.

// Weekday, 1 = Sunday to 7 = Saturday; 0 for an impossible date.
int SolarWeekDay(int Year, int Month, int Day);
// Days in the month (28 to 31); 0 when Month is not 1 to 12.
int SolarMonthDays(int Year, int Month);
// Whole days from the second date to the first (negative when the first is earlier); 0 when
// either date is impossible.
int DayDiff(int Y1, int M1, int D1, int Y2, int M2, int D2);
// A − B in whole days, truncated toward zero, on the wall-clock date and time of both values;
// 0 when either is invalid.
int DateTimeDayDiff(const QDateTime& A, const QDateTime& B);
// The texts of the first and last day of a Gregorian month, used for month query bounds.
struct MonthBounds {
    QString firstDay;
    QString lastDay;
};
// "2006-1-01" and "2006-1-31" for January 2006: year and month without padding, the first
// day always "01", the last day as SolarMonthDays gives it.
MonthBounds MonthBoundText(int Year, int Month);

// ---- Lunar years and months --------------------------------------------------------------

// 0, or the month (1 to 12) that the year's leap month follows; 0 outside 1901 to 2050.
int LunarLeapMonth(int LunarYear);
// Days of ordinary month Month (29 or 30) in the low 16 bits, days of the leap month that
// follows it (29, 30, or 0 when none) in the high 16 bits. (30, 0) for every year before 1901;
// 0 after 2050 or for a month outside 1 to 12.
qint32 LunarMonthDays(int LunarYear, int Month);
// Days of the lunar year, leap month included (353 to 385); 0 after 2050.
int LunarYearDays(int LunarYear);

// ---- Conversion --------------------------------------------------------------------------
// Days of 1901 before the lunar new year belong to lunar year 1900 (months 11 and 12).
// Constant time.

// A lunar date. The month is 1 to 12; a day of a leap month carries the number of the month
// it follows, with leap true. A day outside 1901-01-01 to 2050-12-31 gives all zeros (month 0),
// which the reminders' lunar same-day test reads as "no match".
struct LunarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool leap = false;
    bool operator==(const LunarDate&) const = default;
};

// A Gregorian day in lunar terms: its lunar date and the solar term that falls on it (0, or 1
// to 24).
struct LunarDateAndTerm {
    LunarDate date;
    int solarTerm = 0;
};

// DayNumber = days since 1901-01-01.
LunarDate DayNumberToLunar(int DayNumber);
LunarDate DateToLunar(QDate Date);
LunarDateAndTerm SolarToLunar(int Year, int Month, int Day);

// The year-by-year walk from lunar 1901 that DayNumberToLunar replaces; same answers, kept
// as the reference for tests and benchmarks.
namespace LunarReference {
LunarDate DayNumberToLunar(int DayNumber);
}

// ---- Solar terms -------------------------------------------------------------------------
// Terms are numbered 1 ("小寒") to 24 ("冬至"); term 2M − 1 falls in the first half of
// Gregorian month M, term 2M in the second.

// 0 when no term falls on the date, else 1 to 24.
int SolarTermNumber(int Year, int Month, int Day);
// The name of the term on that date, or empty text.
QString SolarTermName(QDate Date);

// ---- Names -------------------------------------------------------------------------------

// Stem, branch, animal and "年": 2006 gives "丙戌狗年", 2023 "癸卯兔年".
QString LunarYearName(int LunarYear);
// "正月" … "十月", "十一月" ("土月" when Short), "腊月" for 12 or more; empty below 1.
QString LunarMonthName(int Month, bool Short);
// "初一" … "初十", "十一" … "十九", "二十", "廿一" … "廿九", "三十"; empty outside 1 to 30.
QString LunarDayName(int Day);
// The decimal digits as capital numerals, then "年": 2006 gives "贰零零陆年".
QString CapitalYearText(int Number);

// ---- The calendar's day texts ------------------------------------------------------------
// Both are empty for dates outside 1901-01-01 to 2050-12-31.

// What a day cell shows beside the Gregorian day: the month name (short form, "土月" for the
// eleventh) on the first day of a lunar month, else the day name.
QString LunarShortText(QDate Date);
// The full lunar text of a day: "农历" + capital year + "(" + year name + ")" + month name
// (long form, "闰" before it in a leap month) + day name + the solar term's name if one falls
// on the day. 2006-02-04 gives "农历贰零零陆年(丙戌狗年)正月初七立春".
QString LunarFullText(QDate Date);

// ---- GB2312 ------------------------------------------------------------------------------
// nullopt when a character has no GB2312 form (or the bytes are not GB2312), or when the
// platform's converter lacks the encoding.
std::optional<QByteArray> EncodeGB2312(QStringView Text);
std::optional<QString> DecodeGB2312(QByteArrayView Bytes);
