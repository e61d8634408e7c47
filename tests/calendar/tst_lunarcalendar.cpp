/*
 * Checks the lunar calendar routines against fixed answers and against each other. A Gregorian
 * date reaches a lunar date by three routes: DateToLunar, SolarToLunar (which also gives the solar
 * term), and a day number from DayDiff fed to the reference walk. Every data row must get the same
 * LunarDate from all three. The table-driven DayNumberToLunar is compared with the walk for every
 * covered day plus two on each side. Other slots pin month and year lengths, names and display
 * texts, the Gregorian helpers, the all-zero answer outside the range, and the GB2312 round trip
 * of every text.
 */
#include "calendar/LunarCalendar.h"

#include <QTest>

#include <limits>

// For QCOMPARE's failure message; found by argument-dependent lookup, so it sits in
// LunarDate's namespace.
static char* toString(const LunarDate& l) {
    // QTest frees the returned buffer with delete[], which matches qstrdup's allocation; " leap"
    // keeps 2023/2/1 and its leap month apart in a failure message.
    return qstrdup(QStringLiteral("%1/%2/%3%4")
                       .arg(l.year)
                       .arg(l.month)
                       .arg(l.day)
                       .arg(l.leap ? " leap" : "")
                       .toUtf8());
}

namespace {

// Walks from lunar 1901, the reference the table lookup is checked against.
LunarDate Walk(int dayNumber) {
    // The day number counts days after 1901-01-01, as DayDiff's first date minus its second;
    // 1901-02-19 is 31 + 18 = 49.
    return LunarReference::DayNumberToLunar(dayNumber);
}

const LunarDate None{0, 0, 0, false};

}  // namespace

Q_DECLARE_METATYPE(LunarDate)

class TestLunarCalendar : public QObject {
    Q_OBJECT

private slots:
    // Gregorian date → lunar date and solar term, through every entry point.
    void conversion_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<LunarDate>("lunar");
        QTest::addColumn<int>("term");
        auto row = [](const char* name, QDate d, LunarDate l, int term = 0) {
            QTest::newRow(name) << d << l << term;
        };
        // Months 11 and 12 of lunar 1900, which the tables do not hold.
        row("1901-01-01", {1901, 1, 1}, {1900, 11, 11, false});
        // Month 11 of 1900 ends on day 29, and month 12 runs 30 days, from 1901-01-20 to the day
        // before the new year.
        row("1901-01-19", {1901, 1, 19}, {1900, 11, 29, false});
        row("1901-01-20", {1901, 1, 20}, {1900, 12, 1, false});
        row("1901-02-18", {1901, 2, 18}, {1900, 12, 30, false});
        row("1901-02-19 new year, 雨水", {1901, 2, 19}, {1901, 1, 1, false}, 4);
        row("2006-01-24", {2006, 1, 24}, {2005, 12, 25, false});
        row("2006-01-29", {2006, 1, 29}, {2006, 1, 1, false});
        row("2006-02-04 立春", {2006, 2, 4}, {2006, 1, 7, false}, 3);
        row("2023-02-20", {2023, 2, 20}, {2023, 2, 1, false});
        // Month 2 ends on its 30th day, and the next day opens a leap month that repeats the
        // number 2 with leap set, as LunarMonthDays(2023, 2) reports.
        row("2023-03-21 春分", {2023, 3, 21}, {2023, 2, 30, false}, 6);
        row("2023-03-22 leap 2", {2023, 3, 22}, {2023, 2, 1, true});
        row("2023-04-20 谷雨", {2023, 4, 20}, {2023, 3, 1, false}, 8);
        row("1984 leap 10", {1984, 11, 23}, {1984, 10, 1, true});
        row("2033-12-22 leap 11", {2033, 12, 22}, {2033, 11, 1, true});
        row("2050-12-31", {2050, 12, 31}, {2050, 11, 18, false});
        // Corrected month lengths: the stored words put these month starts a day off.
        row("1989-08-01", {1989, 8, 1}, {1989, 6, 30, false});
        row("1989-08-02", {1989, 8, 2}, {1989, 7, 1, false});
        row("2013-06-07", {2013, 6, 7}, {2013, 4, 29, false});
        row("2013-06-08", {2013, 6, 8}, {2013, 5, 1, false});
        row("2025-04-27", {2025, 4, 27}, {2025, 3, 30, false});
        row("2025-04-28", {2025, 4, 28}, {2025, 4, 1, false});
        row("2025-05-26", {2025, 5, 26}, {2025, 4, 29, false});
        row("2025-05-27", {2025, 5, 27}, {2025, 5, 1, false});
        row("2025-07-25 leap 6", {2025, 7, 25}, {2025, 6, 1, true});
    }
    void conversion() {
        QFETCH(QDate, date);
        QFETCH(LunarDate, lunar);
        QFETCH(int, term);
        QCOMPARE(DateToLunar(date), lunar);
        const LunarDateAndTerm solar = SolarToLunar(date.year(), date.month(), date.day());
        QCOMPARE(solar.solarTerm, term);
        QCOMPARE(solar.date, lunar);
        // The date goes first, so 1901-01-01 gives day number 0, the walk's own starting point.
        QCOMPARE(Walk(DayDiff(date.year(), date.month(), date.day(), 1901, 1, 1)), lunar);
    }

    // The routine the program uses answers exactly as the year-by-year walk, for every day.
    void fastMatchesWalk() {
        // Runs from -2 to two past LunarLastDayNumber, so the days just outside the covered range
        // must agree too.
        for (int n = -2; n <= LunarLastDayNumber + 2; ++n) {
            const LunarDate fast = DayNumberToLunar(n), walk = Walk(n);
            if (fast != walk) {
                // QCOMPARE's message shows only the two dates, so the day number is printed first;
                // comparing inside the if keeps a passing loop silent.
                qWarning("day number %d", n);
                QCOMPARE(fast, walk);
            }
        }
        // The int extremes check that no arithmetic on the day number wraps into a date inside the
        // range.
        QCOMPARE(DayNumberToLunar(std::numeric_limits<int>::min()), None);
        QCOMPARE(DayNumberToLunar(std::numeric_limits<int>::max()), None);
    }

    // Outside 1901-01-01 … 2050-12-31 every conversion answers zeros and every text is empty.
    void outOfRange_data() {
        QTest::addColumn<QDate>("date");
        QTest::newRow("1900-12-31") << QDate(1900, 12, 31);
        QTest::newRow("2051-01-01") << QDate(2051, 1, 1);
        QTest::newRow("year 1") << QDate(1, 1, 1);
        QTest::newRow("invalid") << QDate();
    }
    void outOfRange() {
        QFETCH(QDate, date);
        QCOMPARE(DateToLunar(date), None);
        QVERIFY(LunarShortText(date).isEmpty());
        QVERIFY(LunarFullText(date).isEmpty());
        QVERIFY(SolarTermName(date).isEmpty());
        // An invalid QDate has no year, month or day to split out, so SolarToLunar is only called
        // for valid dates.
        if (date.isValid()) {
            const LunarDateAndTerm solar = SolarToLunar(date.year(), date.month(), date.day());
            QCOMPARE(solar.solarTerm, 0);
            QCOMPARE(solar.date, None);
        }
    }

    // February 30 must not roll into March. The weekday is 0, outside the 1 to 7 used for real
    // days. DayDiff answers 0 for month 13 or year 0, the same value it gives for two equal dates.
    void impossibleDate() {
        const LunarDateAndTerm solar = SolarToLunar(2006, 2, 30);
        QCOMPARE(solar.solarTerm, 0);
        QCOMPARE(solar.date, None);
        QCOMPARE(SolarWeekDay(2006, 2, 30), 0);
        QCOMPARE(DayDiff(2006, 13, 1, 2006, 1, 1), 0);
        QCOMPARE(DayDiff(0, 1, 1, 2006, 1, 1), 0);
    }

    void monthsAndYears() {
        QCOMPARE(LunarLeapMonth(1984), 10);
        QCOMPARE(LunarLeapMonth(2033), 11);
        QCOMPARE(LunarLeapMonth(2006), 7);
        QCOMPARE(LunarLeapMonth(2005), 0);
        QCOMPARE(LunarLeapMonth(1900), 0);
        QCOMPARE(LunarLeapMonth(2051), 0);
        // Month 2 of 2023 is followed by its leap month, so the low 16 bits hold month 2's 30 days
        // and the high bits the leap month's 29: 30 | 29 << 16 is 1900574.
        QCOMPARE(LunarMonthDays(2023, 2), 30 | 29 << 16);  // month 2, then its leap month
        QCOMPARE(LunarMonthDays(2023, 3), 29);
        QCOMPARE(LunarMonthDays(2025, 4), 29);  // corrected
        // Month 1 of 1900 still gets an answer, while 2051 and month 13 give 0.
        QCOMPARE(LunarMonthDays(1900, 1), 30);  // before the tables
        QCOMPARE(LunarMonthDays(2051, 1), 0);
        QCOMPARE(LunarMonthDays(2006, 13), 0);
        QCOMPARE(LunarYearDays(2023), 384);
        QCOMPARE(LunarYearDays(2024), 354);
        QCOMPARE(LunarYearDays(2051), 0);

        // Every year's length is the distance between two lunar new years found by conversion.
        int year = 1901, newYear = 49;
        for (int n = newYear + 1; n <= LunarLastDayNumber; ++n) {
            const LunarDate l = DayNumberToLunar(n);
            if (l.month != 1 || l.day != 1 || l.leap) continue;
            const int days = LunarYearDays(year);
            QVERIFY2(days == n - newYear, qPrintable(QString::number(year)));
            // A year without a leap month lasts 353 to 355 days and one with it 383 to 385; the
            // next check ties the long case to LunarLeapMonth.
            QVERIFY((days >= 353 && days <= 355) || (days >= 383 && days <= 385));
            QCOMPARE(days > 355, LunarLeapMonth(year) != 0);
            QCOMPARE(l.year, ++year);
            newYear = n;
        }
        // The last new year found is 2050's; that year ends past the tables, so its length is
        // never measured here.
        QCOMPARE(year, 2050);
    }

    void solarTerms_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("term");
        QTest::addColumn<QString>("name");
        // Terms are numbered 1 to 24 in calendar-year order, two a month, from early January to 24
        // on December 22. Only the term's own day carries the number; the day after gives 0 and an
        // empty name.
        QTest::newRow("小寒") << QDate(2006, 1, 5) << 1 << "小寒";
        QTest::newRow("the day after") << QDate(2006, 1, 6) << 0 << "";
        QTest::newRow("大寒") << QDate(2006, 1, 20) << 2 << "大寒";
        QTest::newRow("雨水") << QDate(2006, 2, 19) << 4 << "雨水";
        QTest::newRow("冬至") << QDate(2006, 12, 22) << 24 << "冬至";
        QTest::newRow("2050 大雪") << QDate(2050, 12, 7) << 23 << "大雪";
        // Corrected cells.
        QTest::newRow("2049 清明") << QDate(2049, 4, 4) << 7 << "清明";
        QTest::newRow("2049-04-05") << QDate(2049, 4, 5) << 0 << "";
        QTest::newRow("2049 谷雨") << QDate(2049, 4, 19) << 8 << "谷雨";
        QTest::newRow("2049-04-20") << QDate(2049, 4, 20) << 0 << "";
        QTest::newRow("1995 处暑") << QDate(1995, 8, 23) << 16 << "处暑";
        QTest::newRow("1995-08-21") << QDate(1995, 8, 21) << 0 << "";
        QTest::newRow("1977 立夏") << QDate(1977, 5, 5) << 9 << "立夏";
        QTest::newRow("1904 寒露") << QDate(1904, 10, 9) << 19 << "寒露";
    }
    void solarTerms() {
        QFETCH(QDate, date);
        QFETCH(int, term);
        QFETCH(QString, name);
        // SolarTermNumber takes plain year, month and day; SolarTermName takes the QDate and must
        // name the same term.
        QCOMPARE(SolarTermNumber(date.year(), date.month(), date.day()), term);
        QCOMPARE(SolarTermName(date), name);
    }

    void solarTermsOutsideTables() {
        QCOMPARE(SolarTermNumber(2006, 13, 5), 0);
        QCOMPARE(SolarTermNumber(2006, 0, 20), 0);
        QCOMPARE(SolarTermNumber(1900, 1, 6), 0);
        QCOMPARE(SolarTermNumber(2051, 1, 5), 0);
    }

    void names_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("year 2006") << LunarYearName(2006) << "丙戌狗年";
        QTest::newRow("year 2023") << LunarYearName(2023) << "癸卯兔年";
        QTest::newRow("year 1900") << LunarYearName(1900) << "庚子鼠年";
        QTest::newRow("year 1984") << LunarYearName(1984) << "甲子鼠年";
        QTest::newRow("month 1") << LunarMonthName(1, false) << "正月";
        QTest::newRow("month 1 short") << LunarMonthName(1, true) << "正月";
        QTest::newRow("month 10") << LunarMonthName(10, true) << "十月";
        QTest::newRow("month 11") << LunarMonthName(11, false) << "十一月";
        QTest::newRow("month 11 short") << LunarMonthName(11, true) << "土月";
        QTest::newRow("month 12") << LunarMonthName(12, false) << "腊月";
        QTest::newRow("month 12 short") << LunarMonthName(12, true) << "腊月";
        QTest::newRow("month 0") << LunarMonthName(0, false) << "";
        // Day names change form at 11, at 20, at 21 and at 30, so each boundary is tested; 0 and
        // 31 give empty text.
        QTest::newRow("day 1") << LunarDayName(1) << "初一";
        QTest::newRow("day 10") << LunarDayName(10) << "初十";
        QTest::newRow("day 11") << LunarDayName(11) << "十一";
        QTest::newRow("day 19") << LunarDayName(19) << "十九";
        QTest::newRow("day 20") << LunarDayName(20) << "二十";
        QTest::newRow("day 21") << LunarDayName(21) << "廿一";
        QTest::newRow("day 29") << LunarDayName(29) << "廿九";
        QTest::newRow("day 30") << LunarDayName(30) << "三十";
        QTest::newRow("day 0") << LunarDayName(0) << "";
        QTest::newRow("day 31") << LunarDayName(31) << "";
        // Each decimal digit maps to its own capital character, followed by the year suffix.
        QTest::newRow("capital 2006") << CapitalYearText(2006) << "贰零零陆年";
        QTest::newRow("capital 1900") << CapitalYearText(1900) << "壹玖零零年";
        QTest::newRow("capital 1987") << CapitalYearText(1987) << "壹玖捌柒年";
    }
    void names() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // What the calendar shows for a day: the cell's short text and the full lunar line.
    void dayTexts_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("shortText");
        QTest::addColumn<QString>("fullText");
        // The full text uses the lunar year, so 2006-01-24 shows 2005. It is written in capital
        // digits, then the year name in parentheses, the month, the day and any term falling that
        // day.
        QTest::newRow("2006-01-24") << QDate(2006, 1, 24) << "廿五"
                                    << "农历贰零零伍年(乙酉鸡年)腊月廿五";
        // On a month's first day the short text is the month name instead of the day name; for a
        // leap month it has no leap mark, which only the full text shows.
        QTest::newRow("2006-01-29") << QDate(2006, 1, 29) << "正月"
                                    << "农历贰零零陆年(丙戌狗年)正月初一";
        QTest::newRow("2006-01-30") << QDate(2006, 1, 30) << "初二"
                                    << "农历贰零零陆年(丙戌狗年)正月初二";
        QTest::newRow("2006-02-04") << QDate(2006, 2, 4) << "初七"
                                    << "农历贰零零陆年(丙戌狗年)正月初七立春";
        QTest::newRow("2023-03-22") << QDate(2023, 3, 22) << "二月"
                                    << "农历贰零贰叁年(癸卯兔年)闰二月初一";
        QTest::newRow("2023-12-13") << QDate(2023, 12, 13) << "土月"
                                    << "农历贰零贰叁年(癸卯兔年)十一月初一";
        QTest::newRow("2033-12-22") << QDate(2033, 12, 22) << "土月"
                                    << "农历贰零叁叁年(癸丑牛年)闰十一月初一";
        QTest::newRow("1901-01-01") << QDate(1901, 1, 1) << "十一"
                                    << "农历壹玖零零年(庚子鼠年)十一月十一";
    }
    void dayTexts() {
        QFETCH(QDate, date);
        QFETCH(QString, shortText);
        QFETCH(QString, fullText);
        QCOMPARE(LunarShortText(date), shortText);
        QCOMPARE(LunarFullText(date), fullText);
    }

    void gregorian() {
        // 2000 is divisible by 400 and leap, 1900 is a century year and not, and 2004 is divisible
        // by 4.
        QCOMPARE(SolarMonthDays(2000, 2), 29);
        QCOMPARE(SolarMonthDays(1900, 2), 28);
        QCOMPARE(SolarMonthDays(2004, 2), 29);
        QCOMPARE(SolarMonthDays(2006, 4), 30);
        QCOMPARE(SolarMonthDays(2006, 12), 31);
        QCOMPARE(SolarMonthDays(2006, 13), 0);
        QCOMPARE(SolarMonthDays(2006, 0), 0);

        // Weekday and day differences agree with QDate over the encoder's whole range.
        const QDate origin(1901, 1, 1);
        // Stepping 997 days from year 1 to 9999 samples about 3,660 dates of the proleptic
        // Gregorian calendar QDate uses. 997 is 3 past a multiple of 7, so the weekday moves by 3
        // each step and all seven are reached.
        for (QDate d(1, 1, 1); d.year() <= 9999; d = d.addDays(997)) {
            // QDate numbers Monday 1 to Sunday 7, while SolarWeekDay counts Sunday 1 to Saturday
            // 7: % 7 + 1 maps Sunday's 7 to 1 and Saturday's 6 to 7.
            QCOMPARE(SolarWeekDay(d.year(), d.month(), d.day()), d.dayOfWeek() % 7 + 1);
            QCOMPARE(DayDiff(d.year(), d.month(), d.day(), 1901, 1, 1), int(origin.daysTo(d)));
            QCOMPARE(DayDiff(1901, 1, 1, d.year(), d.month(), d.day()), int(d.daysTo(origin)));
        }
        QCOMPARE(SolarWeekDay(2006, 1, 1), 1);   // a Sunday
        QCOMPARE(SolarWeekDay(2006, 1, 28), 7);  // a Saturday

        // DateTimeDayDiff counts whole 24-hour spans of elapsed time, truncated toward zero. Both
        // 18 hours and 30 hours cross one date, yet 18 hours gives 0 and 30 gives 1, and 30 hours
        // back gives -1; an invalid QDateTime gives 0.
        const QDateTime noon(QDate(2006, 1, 2), QTime(12, 0));
        QCOMPARE(DateTimeDayDiff(noon, QDateTime(QDate(2006, 1, 1), QTime(18, 0))), 0);
        QCOMPARE(DateTimeDayDiff(noon, QDateTime(QDate(2006, 1, 1), QTime(6, 0))), 1);
        QCOMPARE(DateTimeDayDiff(QDateTime(QDate(2006, 1, 1), QTime(6, 0)), noon), -1);
        QCOMPARE(DateTimeDayDiff(QDateTime(QDate(2006, 1, 1), QTime(18, 0)), noon), 0);
        QCOMPARE(DateTimeDayDiff(noon, QDateTime()), 0);

        // The month number is not padded but the day is, so January gives 2006-1-01; the last day
        // follows SolarMonthDays, 29 in February 2000.
        const MonthBounds january = MonthBoundText(2006, 1);
        QCOMPARE(january.firstDay, "2006-1-01");
        QCOMPARE(january.lastDay, "2006-1-31");
        const MonthBounds december = MonthBoundText(2006, 12);
        QCOMPARE(december.firstDay, "2006-12-01");
        QCOMPARE(december.lastDay, "2006-12-31");
        QCOMPARE(MonthBoundText(2000, 2).lastDay, "2000-2-29");
    }

    // Every name the calendar can produce has a GB2312 form and survives the round trip.
    void gb2312RoundTrip() {
        // The two full texts bring in the leap mark, a term name and the parentheses; 60
        // consecutive years give every year name.
        QStringList texts{LunarFullText(QDate(2033, 12, 22)), LunarFullText(QDate(2006, 2, 4))};
        for (int i = 0; i < 60; ++i) texts << LunarYearName(1984 + i);
        for (int m = 1; m <= 12; ++m) texts << LunarMonthName(m, false) << LunarMonthName(m, true);
        for (int d = 1; d <= 30; ++d) texts << LunarDayName(d);
        const qsizetype before = texts.size();
        // Walking every day of 2006 yields each term name once, so exactly 24 are added.
        for (QDate d(2006, 1, 1); d.year() == 2006; d = d.addDays(1))
            if (const QString term = SolarTermName(d); !term.isEmpty()) texts << term;
        QCOMPARE(texts.size() - before, 24);
        // 1234567890 uses all ten digits, so every capital digit is encoded.
        texts << CapitalYearText(1234567890);
        for (const QString& text : texts) {
            // EncodeGB2312 gives no value when any character lacks a GB2312 form.
            const auto bytes = EncodeGB2312(text);
            QVERIFY2(bytes, qPrintable(text));
            // Every character encodes to two bytes except the ASCII parentheses, which take one
            // each.
            const qsizetype ascii = text.count(u'(') + text.count(u')');
            QCOMPARE(bytes->size(), 2 * text.size() - ascii);
            QCOMPARE(DecodeGB2312(*bytes), text);
        }
        // Pins real bytes, so an encoder and decoder that agree only with each other still fail.
        QCOMPARE(EncodeGB2312(u"丙戌狗年")->toHex(), QByteArray("b1fbd0e7b9b7c4ea"));
        // A Hangul syllable has no GB2312 form, and 0xFF 0xFF is no GB2312 code, so both give no
        // value.
        QVERIFY(!EncodeGB2312(u"한"));  // no GB2312 form
        QVERIFY(!DecodeGB2312("\xff\xff"));
    }
};

QTEST_GUILESS_MAIN(TestLunarCalendar)
#include "tst_lunarcalendar.moc"
