#pragma once
// The calendar's constant tables and the lookup tables derived from them, all built at compile
// time. Internal to LunarCalendar.cpp.
//
// The three stored tables are kept as text, in the same rows of hexadecimal words as they were
// handed down, so that every cell can be checked against its source by eye; they are parsed at
// compile time, and a malformed cell stops the build. The few cells that are wrong stay in the
// rows as stored and are corrected by the short lists below them, each of which must find the
// stored value where it says (else the build stops too).

#include <array>
#include <cstdint>

namespace LunarTables {

inline constexpr int FirstYear = 1901;
inline constexpr int YearCount = 150;        // 1901 to 2050
inline constexpr int LastDayNumber = 54786;  // 2050-12-31, counted from 1901-01-01

// ---- Month lengths and leap months -------------------------------------------------------
// One 16-bit word per lunar year 1901 to 2050, ten years a row; "/L" marks a year whose leap
// month follows month L. A set bit is a month of 30 days, a clear bit 29 days. Without a leap
// month, months 1 to 12 sit at bits 15 down to 4. With leap month L: months 1 to L at bits 15
// down to 16 − L, the leap month at bit 15 − L, months L + 1 to 12 at bits 14 − L down to 3.
inline constexpr const char* MonthWordRows[15] = {
    "4AE0 A570 5268/5 D260 D950 6AA8/4 56A0 9AD0 4AE8/2 4AE0",     // 1901
    "A4D8/6 A4D0 D250 D548/5 B550 56A0 96D0/2 95B0 49B8/7 49B0",   // 1911
    "A4B0 B258/5 6A50 6D40 ADA8/4 2B60 9570 4978/2 4970 64B0/6",   // 1921
    "D4A0 EA50 6D48/5 5AD0 2B60 9370/3 92E0 C968/7 C950 D4A0",     // 1931
    "DA50/6 B550 56A0 AAD8/4 25D0 92D0 C958/2 A950 B4A8/7 6CA0",   // 1941
    "B550 55A8/5 4DA0 A5B0 52B8/3 52B0 A950/8 E950 6AA0 AD50/6",   // 1951
    "AB50 4B60 A570/4 A570 5260 E930/3 D950 5AA8/7 56A0 96D0",     // 1961
    "4AE8/5 4AD0 A4D0 D268/4 D250 D528/8 B540 B6A0 96D0/6 95B0",   // 1971
    "49B0 A4B8/4 A4B0 B258/10 6A50 6D40 ADA0/6 AB60 9370 4978/5",  // 1981
    "4970 64B0 6A50/3 EA50 6B28/8 5AC0 AB60 9368/5 92E0 C960",     // 1991
    "D4A8/4 D4A0 DA50 5AA8/2 56A0 AAD8/7 25D0 92D0 C958/5 A950",   // 2001
    "B4A0 B550/4 B550 55A8/9 4BA0 A5B0 52B8/6 52B0 A930 74A8/4",   // 2011
    "6AA0 AD50 4DA8/2 4B60 9570/6 A4E0 D260 E930/5 D530 5AA0",     // 2021
    "6B50/3 96D0 4AE8/11 4AD0 A4D0 D258/6 D250 D520 DAA0/5 B5A0",  // 2031
    "56D0 4AD8/2 49B0 A4B8/7 A4B0 AA50 B528/5 6D20 ADA0 55B0/3",   // 2041
};

// Corrected against an ephemeris, civil date UTC+8 (the day of each new moon).
struct MonthWordFix {
    int year;
    std::uint16_t stored;
    std::uint16_t corrected;
};
inline constexpr MonthWordFix MonthWordFixes[] = {
    {1989, 0x9370, 0x9570},  // month 6 has 30 days, month 7 has 29
    {2013, 0xB550, 0xAD50},  // month 4 has 29 days, month 5 has 30
    {2025, 0x9570, 0xA570},  // month 3 has 30 days, month 4 has 29 (it begins on 04-28)
};

// ---- Solar terms -------------------------------------------------------------------------
// One row of 12 bytes per Gregorian year 1901 to 2050, January first. In the byte of month M
// the high nibble h puts term 2M − 1 on day 15 − h, the low nibble l puts term 2M on day
// 15 + l. Term 1 is "小寒" (the sun at 285°), each following term 15° further.
inline constexpr const char* SolarTermRows[YearCount] = {
    "96B496A69797787979697877",  // 1901
    "96A496969787797979697878",  // 1902
    "96A587968787796969697878",  // 1903
    "86A596A59697887878797887",  // 1904
    "96B496A69797787979697877",  // 1905
    "96A496969797797979697878",  // 1906
    "96A587968787796969697878",  // 1907
    "86A596A59697887878697887",  // 1908
    "96B496A69797787979697877",  // 1909
    "96A496969797797979697878",  // 1910

    "96A587968787796969697878",  // 1911
    "86A596A59697887878697887",  // 1912
    "95B496A69797787979697877",  // 1913
    "96B496A69797797979697878",  // 1914
    "96A597969787797969697878",  // 1915
    "96A596A59697887878797787",  // 1916
    "95B496A69697787978697887",  // 1917
    "96B496A69797797979697877",  // 1918
    "96A597969787797969697878",  // 1919
    "96A596A59697887878797787",  // 1920

    "95B496A59697787978697887",  // 1921
    "96B496A69797797979697877",  // 1922
    "96A496969787797969697878",  // 1923
    "96A596A59697887878797787",  // 1924
    "95B496A59697787978697887",  // 1925
    "96B496A69797787979697877",  // 1926
    "96A496969787797979697878",  // 1927
    "96A596A59696887878788787",  // 1928
    "95B496A59697887878797787",  // 1929
    "96B496A69797787979697877",  // 1930

    "96A496969787797979697878",  // 1931
    "96A596A59696887878788787",  // 1932
    "95B496A59697887878697887",  // 1933
    "96B496A69797787979697877",  // 1934
    "96A496969797797979697878",  // 1935
    "96A596A59696887878788787",  // 1936
    "95B496A59697887878697887",  // 1937
    "96B496A69797787979697877",  // 1938
    "96A496969797797979697878",  // 1939
    "96A596A59696887878788787",  // 1940

    "95B496A59697887878697887",  // 1941
    "96B496A69797787979697877",  // 1942
    "96A496969797797979697878",  // 1943
    "96A596A5A696887878788787",  // 1944
    "95B496A59697887878797787",  // 1945
    "95B496A69797787978697877",  // 1946
    "96B496A69797797979697878",  // 1947
    "96A5A6A5A696888878788787",  // 1948
    "A5B496A59697887978797787",  // 1949
    "95B496A59697787978697877",  // 1950

    "96B496A69797797979697878",  // 1951
    "96A5A6A5A696888878788787",  // 1952
    "A5B496A59697887878797787",  // 1953
    "95B496A59697787978687887",  // 1954
    "96B496A69797787979697877",  // 1955
    "96A5A5A5A696888878788787",  // 1956
    "A5B496A59697887878797787",  // 1957
    "95B496A59697887878697887",  // 1958
    "96B496A69797787979697877",  // 1959
    "96A4A5A5A696888888788787",  // 1960

    "A5B496A59696887878788787",  // 1961
    "96B496A59697887878697887",  // 1962
    "96B496A69797787979697877",  // 1963
    "96A4A5A5A696888888788787",  // 1964
    "A5B496A59696887878788787",  // 1965
    "95B496A59697887878697887",  // 1966
    "96B496A69797787979697877",  // 1967
    "96A4A5A5A6A6888888788787",  // 1968
    "A5B496A59696887878788787",  // 1969
    "95B496A59697887878697887",  // 1970

    "96B496A69797787979697877",  // 1971
    "96A4A5A5A6A6888888788787",  // 1972
    "A5B596A5A696887878788787",  // 1973
    "95B496A59697887878697887",  // 1974
    "96B496A69797787978697877",  // 1975
    "96A4A5B5A6A6888988788787",  // 1976
    "A5B496A59696888878788787",  // 1977
    "95B496A59697887878797887",  // 1978
    "96B496A69697787978697877",  // 1979
    "96A4A5B5A6A6888888788787",  // 1980

    "A5B496A5A696888878787787",  // 1981
    "95B496A59697887878797787",  // 1982
    "95B496A59697787978697877",  // 1983
    "96B4A5B5A6A6878888788787",  // 1984
    "A5B4A6A5A696888878788787",  // 1985
    "A5B496A59697887878797787",  // 1986
    "95B496A59697887978697887",  // 1987
    "96B4A5B5A6A6878888788786",  // 1988
    "A5B4A5A5A696888888788787",  // 1989
    "A5B496A59696887878797787",  // 1990

    "95B496A58697887878697887",  // 1991
    "96B4A5B5A6A6878888788786",  // 1992
    "A5B3A5A5A696888888788787",  // 1993
    "A5B496A59696887878788787",  // 1994
    "95B496A59697887678697887",  // 1995
    "96B4A5B5A6A6878888788786",  // 1996
    "A5B3A5A5A6A6888888788787",  // 1997
    "A5B496A59696887878788787",  // 1998
    "95B496A59697887878697887",  // 1999
    "96B4A5B5A6A6878888788786",  // 2000

    "A5B3A5A5A6A6888888788787",  // 2001
    "A5B496A59696887878788787",  // 2002
    "95B496A59697887878697887",  // 2003
    "96B4A5B5A6A6878888788786",  // 2004
    "A5B3A5A5A6A6888888788787",  // 2005
    "A5B496A5A696888878788787",  // 2006
    "95B496A59697887878697887",  // 2007
    "96B4A5B5A6A6878887788786",  // 2008
    "A5B3A5B5A6A6888888788787",  // 2009
    "A5B496A5A696888878788787",  // 2010

    "95B496A59697887878797887",  // 2011
    "96B4A5B5A5A6878887788786",  // 2012
    "A5B3A5B5A6A6878888788787",  // 2013
    "A5B496A5A696888878788787",  // 2014
    "95B496A59697887878797787",  // 2015
    "95B4A5B4A5A6878887788786",  // 2016
    "A5C3A5B5A6A6878888788787",  // 2017
    "A5B4A6A5A696888878788787",  // 2018
    "A5B496A59696887878797787",  // 2019
    "95B4A5B4A5A6978787788786",  // 2020

    "A5C3A5B5A6A6878888788786",  // 2021
    "A5B4A5A5A696888888788787",  // 2022
    "A5B496A59696887878797787",  // 2023
    "95B4A5B4A5A6978787788796",  // 2024
    "A5C3A5B5A6A6878888788786",  // 2025
    "A5B3A5A5A6A6888888788787",  // 2026
    "A5B496A59696887878788787",  // 2027
    "95B4A5B4A5A6978787788796",  // 2028
    "A5C3A5B5A6A6878888788786",  // 2029
    "A5B3A5A5A6A6888888788787",  // 2030

    "A5B496A59696887878788787",  // 2031
    "95B4A5B4A5A6978787788796",  // 2032
    "A5C3A5B5A6A6888888788786",  // 2033
    "A5B3A5A5A6A6887888788787",  // 2034
    "A5B496A5A696888878788787",  // 2035
    "95B4A5B4A5A6978787788796",  // 2036
    "A5C3A5B5A6A6878888788786",  // 2037
    "A5B3A5A5A6A6888888788787",  // 2038
    "A5B496A5A696888878788787",  // 2039
    "95B4A5B4A5A6978787788796",  // 2040

    "A5C3A5B5A5A6878887788786",  // 2041
    "A5B3A5B5A6A6888888788787",  // 2042
    "A5B496A5A696888878788787",  // 2043
    "95B4A5B4A5A6978787888796",  // 2044
    "A5C3A5B4A5A6878887788786",  // 2045
    "A5B3A5B5A6A6878888788787",  // 2046
    "A5B496A5A696888878788787",  // 2047
    "95B4A5B4A5A5978787888696",  // 2048
    "A4C3A5A5A5A6978787788786",  // 2049
    "A5C3A5B5A6A6878878788787",  // 2050
};

// Corrected against an ephemeris, civil date UTC+8 (the day the sun reaches the term's angle).
struct SolarTermFix {
    int year;
    int month;
    std::uint8_t stored;
    std::uint8_t corrected;
};
inline constexpr SolarTermFix SolarTermFixes[] = {
    {1904, 10, 0x79, 0x69},  // 寒露 on 10-09, not 10-08
    {1929, 10, 0x79, 0x69},  // 寒露 on 10-09
    {1929, 11, 0x77, 0x78},  // 小雪 on 11-23
    {1949, 8, 0x79, 0x78},   // 处暑 on 08-23
    {1954, 10, 0x68, 0x69},  // 霜降 on 10-24
    {1962, 1, 0x96, 0x95},   // 大寒 on 01-20
    {1973, 2, 0xB5, 0xB4},   // 雨水 on 02-19
    {1976, 8, 0x89, 0x88},   // 处暑 on 08-23
    {1977, 5, 0x96, 0xA6},   // 立夏 on 05-05
    {1981, 11, 0x77, 0x87},  // 立冬 on 11-07
    {1991, 5, 0x86, 0x96},   // 立夏 on 05-06
    {1995, 8, 0x76, 0x78},   // 处暑 on 08-23
    {2033, 7, 0x88, 0x87},   // 大暑 on 07-22
    {2034, 8, 0x78, 0x88},   // 立秋 on 08-07
    {2049, 4, 0xA5, 0xB4},   // 清明 on 04-04, 谷雨 on 04-19
    {2050, 9, 0x78, 0x88},   // 白露 on 09-07
};

// ---- Parsing -----------------------------------------------------------------------------
// Only ever evaluated by the compiler: a throw there is a build error naming this function.

constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw "lunar table: not a hexadecimal digit";
}

struct YearEntry {
    std::uint16_t word = 0;
    std::uint8_t leapMonth = 0;  // 0, or the month that the leap month follows
};

constexpr std::array<YearEntry, YearCount> ParseYears() {
    std::array<YearEntry, YearCount> years{};
    int y = 0;
    for (const char* p : MonthWordRows) {
        for (int k = 0; k < 10; ++k, ++y) {
            if (k > 0 && *p++ != ' ') throw "lunar table: cells are separated by one space";
            unsigned word = 0;
            for (int i = 0; i < 4; ++i) word = word * 16 + unsigned(HexDigit(*p++));
            int leap = 0;
            if (*p == '/') {
                for (++p; *p >= '0' && *p <= '9'; ++p) leap = leap * 10 + (*p - '0');
                if (leap < 1 || leap > 12) throw "lunar table: leap month outside 1 to 12";
            }
            years[y] = {std::uint16_t(word), std::uint8_t(leap)};
        }
        if (*p != '\0') throw "lunar table: ten cells a row";
    }
    for (const MonthWordFix& fix : MonthWordFixes) {
        YearEntry& e = years[fix.year - FirstYear];
        if (e.word != fix.stored) throw "lunar table: a correction does not find its stored word";
        e.word = fix.corrected;
    }
    return years;
}

constexpr std::array<std::uint8_t, YearCount * 12> ParseSolarTerms() {
    std::array<std::uint8_t, YearCount * 12> bytes{};
    int i = 0;
    for (const char* p : SolarTermRows) {
        for (int m = 0; m < 12; ++m, ++i, p += 2)
            bytes[i] = std::uint8_t(HexDigit(p[0]) * 16 + HexDigit(p[1]));
        if (*p != '\0') throw "lunar table: 24 digits a row";
    }
    for (const SolarTermFix& fix : SolarTermFixes) {
        std::uint8_t& b = bytes[(fix.year - FirstYear) * 12 + fix.month - 1];
        if (b != fix.stored) throw "lunar table: a correction does not find its stored byte";
        b = fix.corrected;
    }
    return bytes;
}

inline constexpr std::array<YearEntry, YearCount> Years = ParseYears();
inline constexpr std::array<std::uint8_t, YearCount* 12> SolarTerms = ParseSolarTerms();

// ---- Month lengths -----------------------------------------------------------------------

constexpr int OrdinaryMonthBit(const YearEntry& e, int month) {
    return e.leapMonth > 0 && month > e.leapMonth ? 15 - month : 16 - month;
}
constexpr int OrdinaryMonthDays(const YearEntry& e, int month) {
    return (e.word >> OrdinaryMonthBit(e, month)) & 1 ? 30 : 29;
}
constexpr int LeapMonthDays(const YearEntry& e, int month) {
    if (e.leapMonth != month) return 0;
    return (e.word >> (OrdinaryMonthBit(e, month) - 1)) & 1 ? 30 : 29;
}
constexpr int YearDays(const YearEntry& e) {
    int days = 0;
    for (int m = 1; m <= 12; ++m) days += OrdinaryMonthDays(e, m) + LeapMonthDays(e, m);
    return days;
}

// A mistyped word shows up as bits where no month sits or as an impossible year length.
constexpr bool WordsAreSound() {
    for (const YearEntry& e : Years) {
        const int days = YearDays(e);
        if (e.leapMonth == 0 && ((e.word & 0xF) != 0 || days < 353 || days > 355)) return false;
        if (e.leapMonth != 0 && ((e.word & 0x7) != 0 || days < 383 || days > 385)) return false;
    }
    return true;
}
static_assert(WordsAreSound());

// Terms fall on days 3 to 9 and 18 to 24 of their month.
constexpr bool SolarTermsAreSound() {
    for (std::uint8_t b : SolarTerms)
        if ((b >> 4) < 6 || (b >> 4) > 12 || (b & 15) < 3 || (b & 15) > 9) return false;
    return true;
}
static_assert(SolarTermsAreSound());

// ---- The fast conversion's tables --------------------------------------------------------
// Every lunar month that touches 1901 to 2050, in order, with the day number of its first day.
// The first two are months 11 and 12 of lunar 1900, which the tables above do not hold: 1901-01-01
// is day 11 of the 29-day month 11, and month 12 has 30 days, so lunar 1901 begins on day 49
// (1901-02-19).

struct MonthStart {
    std::int32_t dayNumber;
    std::int16_t year;
    std::int8_t month;
    bool leap;
};

inline constexpr int FirstLunarYearStart = 49;

constexpr int CountMonths() {
    int n = 2;
    for (const YearEntry& e : Years) n += e.leapMonth ? 13 : 12;
    return n;
}
inline constexpr int MonthCount = CountMonths();

constexpr std::array<MonthStart, MonthCount> BuildMonthStarts() {
    std::array<MonthStart, MonthCount> starts{};
    int i = 0;
    starts[i++] = {-10, 1900, 11, false};
    starts[i++] = {19, 1900, 12, false};
    int day = FirstLunarYearStart;
    for (int y = 0; y < YearCount; ++y) {
        const YearEntry& e = Years[y];
        for (int m = 1; m <= 12; ++m) {
            starts[i++] = {day, std::int16_t(FirstYear + y), std::int8_t(m), false};
            day += OrdinaryMonthDays(e, m);
            if (e.leapMonth == m) {
                starts[i++] = {day, std::int16_t(FirstYear + y), std::int8_t(m), true};
                day += LeapMonthDays(e, m);
            }
        }
    }
    return starts;
}
inline constexpr std::array<MonthStart, MonthCount> MonthStarts = BuildMonthStarts();

constexpr int LunarEndDayNumber() {  // the first day after lunar 2050
    int day = FirstLunarYearStart;
    for (const YearEntry& e : Years) day += YearDays(e);
    return day;
}
// The lunar tables reach past the last Gregorian day served, so no lookup runs off their end.
static_assert(LunarEndDayNumber() > LastDayNumber);

// Bucket b holds the index of the month that contains day b × 32. A month lasts at least 29
// days, so at most two more months begin within a bucket: a lookup steps forward at most twice.
inline constexpr int BucketShift = 5;
inline constexpr int BucketCount = (LastDayNumber >> BucketShift) + 1;

constexpr std::array<std::uint16_t, BucketCount> BuildBuckets() {
    std::array<std::uint16_t, BucketCount> buckets{};
    int i = 0;
    for (int b = 0; b < BucketCount; ++b) {
        while (i + 1 < MonthCount && MonthStarts[i + 1].dayNumber <= (b << BucketShift)) ++i;
        buckets[b] = std::uint16_t(i);
    }
    return buckets;
}
inline constexpr std::array<std::uint16_t, BucketCount> Buckets = BuildBuckets();

}  // namespace LunarTables
