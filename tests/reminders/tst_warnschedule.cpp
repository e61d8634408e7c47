// Which reminders fire when: the firing list of a day and the checks that fire it, with the
// clock given by each case.

#include "reminders/WarnSchedule.h"

#include <QTest>

namespace {

// Parses "yyyy-MM-dd HH:mm:ss"; every case passes a well-formed text.
QDateTime At(const char* dateTime) {
    return QDateTime::fromString(QString::fromLatin1(dateTime), "yyyy-MM-dd HH:mm:ss");
}

QDate D(const char* date) {
    return QDate::fromString(QString::fromLatin1(date), "yyyy-MM-dd");
}

// Leaves onceWarn at WarnRecord's default, which the cases show firing only on its date at its
// time, as a single reminder.
WarnRecord Single(int id, const char* date, const char* time, const char* text = "") {
    WarnRecord w;
    w.id = id;
    w.date = D(date);
    w.time = QTime::fromString(QString::fromLatin1(time), "HH:mm:ss");
    w.text = QString::fromUtf8(text);
    return w;
}

// The date, when given, is the day the monthly, yearly and lunar kinds repeat from. An empty text
// leaves it invalid, as in "monthly without its date".
WarnRecord Repeating(int id, int kind, const char* time, const char* date = "") {
    WarnRecord w;
    w.id = id;
    w.onceWarn = RepeatingWarn;
    w.warnType = kind;
    w.time = QTime::fromString(QString::fromLatin1(time), "HH:mm:ss");
    if (*date) w.date = D(date);
    return w;
}

// The list as "HH:mm/id" texts.
QStringList Times(const QList<WarnEntry>& entries) {
    QStringList out;
    for (const WarnEntry& e : entries)
        out << e.time.toString("HH:mm") + "/" + QString::number(e.warnId);
    return out;
}

}  // namespace

// Lets a WarnRecord be a QTest data column.
Q_DECLARE_METATYPE(WarnRecord)

class TestWarnSchedule : public QObject {
    Q_OBJECT

private slots:
    // Each row builds the firing list of one reminder at the given moment, with the flag false,
    // and lists the resulting entries.
    void buildList_data() {
        QTest::addColumn<WarnRecord>("warn");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QStringList>("expected");

        // 2026-12-12 is a Saturday, 2026-12-14 a Monday.
        const WarnRecord morning = Single(1, "2026-12-14", "08:00:00");
        // A single reminder is left out once the list is built after its time, and on any other
        // day.
        QTest::newRow("single, built after its time")
            << morning << At("2026-12-14 09:00:00") << QStringList{};
        QTest::newRow("single, built before it")
            << morning << At("2026-12-14 07:59:00") << QStringList{"08:00/1"};
        QTest::newRow("single, another day")
            << morning << At("2026-12-15 07:00:00") << QStringList{};

        const WarnRecord six = Repeating(2, Every6Hours, "09:30:00");
        // Within the day, times step from the reminder's own time until midnight. All of them are
        // kept, even those already past at 22:00: 09:30, 15:30 and 21:30, with no 03:30. Every 12
        // hours from 14:00 gives only 14:00, since 02:00 would be the next day.
        QTest::newRow("every 6 hours, built late")
            << six << At("2026-12-14 22:00:00") << QStringList{"09:30/2", "15:30/2", "21:30/2"};
        QTest::newRow("every 12 hours from 14:00")
            << Repeating(3, Every12Hours, "14:00:00") << At("2026-12-14 06:00:00")
            << QStringList{"14:00/3"};
        WarnRecord hourlyWeekdays = Repeating(4, EveryHour, "22:10:00");
        hourlyWeekdays.week = true;
        // Setting week to true leaves weekends out, so nothing fires on Saturday. On Monday, the
        // hourly steps from 22:10 give 22:10 and 23:10.
        QTest::newRow("hourly, weekdays only, on Saturday")
            << hourlyWeekdays << At("2026-12-12 00:00:00") << QStringList{};
        QTest::newRow("hourly, weekdays only, on Monday")
            << hourlyWeekdays << At("2026-12-14 00:00:00") << QStringList{"22:10/4", "23:10/4"};
        WarnRecord dailyWeekdays = Repeating(5, EveryDay, "07:00:00");
        dailyWeekdays.week = true;
        QTest::newRow("daily, weekdays only, on Sunday")
            << dailyWeekdays << At("2026-12-13 00:00:00") << QStringList{};
        // The daily kind drops a time already reached: 07:00 built at exactly 07:00 gives nothing.
        QTest::newRow("daily, built after its time")
            << dailyWeekdays << At("2026-12-14 07:00:00") << QStringList{};

        WarnRecord limited = Repeating(6, EveryDay, "12:00:00");
        limited.startDate = D("2026-12-15");
        limited.endDate = D("2026-12-20");
        // Start and end dates are both inclusive: 12-15 and 12-20 fire, while 12-14 and 12-21 do
        // not.
        QTest::newRow("before its start date")
            << limited << At("2026-12-14 08:00:00") << QStringList{};
        QTest::newRow("on its start date")
            << limited << At("2026-12-15 08:00:00") << QStringList{"12:00/6"};
        QTest::newRow("on its end date")
            << limited << At("2026-12-20 08:00:00") << QStringList{"12:00/6"};
        QTest::newRow("after its end date")
            << limited << At("2026-12-21 08:00:00") << QStringList{};

        WarnRecord weekly = Repeating(7, EveryWeek, "18:00:00");
        weekly.weekStr = "2,4,6";
        // weekStr "2,4,6" counts 1 as Sunday, so it means Monday, Wednesday and Friday, which Qt's
        // dayOfWeek numbers 1, 3 and 5. The loop covers 13 to 19 December, Sunday to Saturday.
        for (int day = 13; day <= 19; ++day) {
            const QDate d(2026, 12, day);
            const bool fires = d.dayOfWeek() == 1 || d.dayOfWeek() == 3 || d.dayOfWeek() == 5;
            QTest::addRow("weekly Mon/Wed/Fri on %s", qPrintable(d.toString("ddd")))
                << weekly << QDateTime(d, QTime(6, 0))
                << (fires ? QStringList{"18:00/7"} : QStringList{});
        }

        const WarnRecord monthly = Repeating(8, EveryMonth, "09:00:00", "2026-01-31");
        // The 31st clamps to the month's last day. On that rule, 28 February 2026 and 30 April
        // fire, while 27 February and 30 March (March has 31 days) do not, and 29 February 2028
        // fires. Nothing fires before the anchor: 2025-12-31 is empty.
        for (const auto& [day, fires] :
             std::initializer_list<std::pair<const char*, bool>>{{"2025-12-31", false},
                                                                 {"2026-01-31", true},
                                                                 {"2026-02-27", false},
                                                                 {"2026-02-28", true},
                                                                 {"2026-03-30", false},
                                                                 {"2026-03-31", true},
                                                                 {"2026-04-30", true},
                                                                 {"2028-02-29", true}})
            QTest::addRow("monthly on the 31st, %s", day)
                << monthly << QDateTime(D(day), QTime(0, 0))
                << (fires ? QStringList{"09:00/8"} : QStringList{});

        const WarnRecord yearly = Repeating(9, EveryYear, "09:00:00", "2024-02-29");
        // The same clamping applies to 29 February: 28 February 2025 fires and 1 March does not.
        // In 2028, which has a 29th, only the 29th fires, and 2023 lies before the anchor.
        for (const auto& [day, fires] :
             std::initializer_list<std::pair<const char*, bool>>{{"2023-02-28", false},
                                                                 {"2024-02-29", true},
                                                                 {"2025-02-28", true},
                                                                 {"2025-03-01", false},
                                                                 {"2028-02-28", false},
                                                                 {"2028-02-29", true}})
            QTest::addRow("yearly on 29 February, %s", day)
                << yearly << QDateTime(D(day), QTime(0, 0))
                << (fires ? QStringList{"09:00/9"} : QStringList{});

        // The lunar new year: 2026-02-17, 2027-02-06.
        const WarnRecord lunar = Repeating(10, EveryLunarYear, "08:00:00", "2026-02-17");
        // The lunar kind follows the lunar month and day, not the solar date, so the new year's
        // day fires on 02-06 and 2027-02-17 does not.
        QTest::newRow("lunar yearly, next year's day")
            << lunar << At("2027-02-06 00:00:00") << QStringList{"08:00/10"};
        QTest::newRow("lunar yearly, same date next year")
            << lunar << At("2027-02-17 00:00:00") << QStringList{};
        // Day 30 falls on the 29th of a month of 29 days, and a leap month's date in the ordinary
        // month when the year has no such leap month; no date fires twice in a lunar year.
        const WarnRecord eve = Repeating(12, EveryLunarYear, "20:00:00", "2024-02-09");  // 腊月三十
        const WarnRecord plain =
            Repeating(13, EveryLunarYear, "08:00:00", "2025-07-09");  // 六月十五
        const WarnRecord leap =
            Repeating(14, EveryLunarYear, "08:00:00", "2025-08-08");  // 闰六月十五
        const struct {
            const WarnRecord& warn;
            const char* day;
            bool fires;
        } lunarDays[] = {
            // A row per day, with what it shows.
            // clang-format off
            {eve, "2025-01-27", false},
            {eve, "2025-01-28", true},  // a 腊月 of 29 days
            {eve, "2026-02-16", true},
            {eve, "2029-02-12", true},
            {eve, "2030-02-01", false},
            {eve, "2030-02-02", true},  // a 腊月 of 30 days
            {plain, "2025-07-09", true},
            {plain, "2025-08-08", false},  // the leap month of its number
            {plain, "2026-07-28", true},
            {leap, "2025-07-09", false},
            {leap, "2025-08-08", true},
            {leap, "2026-07-28", true},  // no leap month: the ordinary one
            {leap, "2028-08-05", true},  // 2028's leap month follows the fifth
            // clang-format on
        };
        // Each row name shows the anchor and the day, and the expected entry is built from that
        // reminder's own time and id.
        for (const auto& c : lunarDays)
            QTest::addRow("lunar yearly from %s, %s", qPrintable(c.warn.date.toString(Qt::ISODate)),
                          c.day)
                << c.warn << QDateTime(D(c.day), QTime(0, 0))
                << (c.fires ? QStringList{c.warn.time.toString("HH:mm") + "/" +
                                          QString::number(c.warn.id)}
                            : QStringList{});
        // A monthly reminder without its date gives no entries at all.
        QTest::newRow("monthly without its date")
            << Repeating(11, EveryMonth, "09:00:00") << At("2026-12-14 00:00:00") << QStringList{};
    }

    void buildList() {
        QFETCH(WarnRecord, warn);
        QFETCH(QDateTime, at);
        QFETCH(QStringList, expected);
        // Each row passes one reminder. The false is the flag whose effect midnight() shows.
        QCOMPARE(Times(BuildWarnEntries({warn}, at, false)), expected);
    }

    void midnight() {
        // The list of a new day is built at its first check, a little after midnight; a
        // reminder at 00:00:00 must still be in it.
        const QList<WarnRecord> warns = {Repeating(1, EveryDay, "00:00:00"),
                                         Single(2, "2026-12-14", "00:00:00")};
        // With true, the 00:00 times are kept although the build at 00:00:15 comes after them.
        // With false, the same build drops both the daily and the single one.
        QCOMPARE(Times(BuildWarnEntries(warns, At("2026-12-14 00:00:15"), true)),
                 (QStringList{"00:00/1", "00:00/2"}));
        QCOMPARE(Times(BuildWarnEntries(warns, At("2026-12-14 00:00:15"), false)), QStringList{});
    }

    void listGoesByTime() {
        const QList<WarnRecord> warns = {Repeating(1, Every6Hours, "05:00:00"),
                                         Single(2, "2026-12-14", "08:00:00")};
        // Entries of several reminders merge in time order. Every 6 hours from 05:00 gives 05, 11,
        // 17 and 23, and the single 08:00 sorts in between.
        const QList<WarnEntry> entries = BuildWarnEntries(warns, At("2026-12-14 00:00:00"), false);
        QCOMPARE(Times(entries),
                 (QStringList{"05:00/1", "08:00/2", "11:00/1", "17:00/1", "23:00/1"}));
        // fid is each entry's 1-based position in the list, unlike warnId.
        for (int i = 0; i < entries.size(); ++i) QCOMPARE(entries[i].fid, i + 1);
    }

    void sameLunarMonthDay_data() {
        QTest::addColumn<QDate>("a");
        QTest::addColumn<QDate>("b");
        QTest::addColumn<bool>("same");
        // The two new year's days match across years, while a day later does not.
        QTest::newRow("new year to new year") << D("2026-02-17") << D("2027-02-06") << true;
        QTest::newRow("a day apart") << D("2026-02-17") << D("2027-02-07") << false;
        // 2023 has a leap second month: its 1st matches the 1st of the ordinary second month.
        QTest::newRow("leap month matches its number")
            << D("2023-03-22") << D("2024-03-10") << true;
        // A date outside the lunar tables does not match even itself.
        QTest::newRow("outside the tables") << D("1900-01-31") << D("1900-01-31") << false;
    }

    void sameLunarMonthDay() {
        QFETCH(QDate, a);
        QFETCH(QDate, b);
        QFETCH(bool, same);
        QCOMPARE(SameLunarMonthDay(a, b), same);
    }

    void firingAndCatchUp() {
        WarnList list;
        // The list holds the day's entries built at 10:00:05, the hourly 08:15 and 09:15 among
        // them. setEntries gets the same moment as the point already handled.
        list.setEntries(
            BuildWarnEntries(
                {Single(1, "2026-12-14", "10:03:00", "甲"),
                 Single(2, "2026-12-14", "10:08:30", "乙"), Single(3, "2026-12-14", "10:08:00", ""),
                 Single(4, "2026-12-14", "10:12:00", "丙"), Repeating(5, EveryHour, "08:15:00")},
                At("2026-12-14 10:00:05"), false),
            At("2026-12-14 10:00:05"));
        QVERIFY(list.takeDue(At("2026-12-14 10:00:25")).isEmpty());  // 08:15 and 09:15 are past
        // Eight minutes without a check (the computer slept): 10:03 comes late and by itself,
        // the reminders of 10:08 together, on time.
        const QList<WarnFiring> firings =
            GroupFirings(list.takeDue(At("2026-12-14 10:08:40")), At("2026-12-14 10:08:40"));
        QCOMPARE(firings.size(), 2);
        QCOMPARE(firings[0].warnIds, QList<int>{1});
        QCOMPARE(firings[0].texts, QStringList{"甲"});
        QVERIFY(firings[0].late);
        QCOMPARE(firings[0].missed, 1);
        QCOMPARE(firings[1].warnIds, (QList<int>{3, 2}));
        QCOMPARE(firings[1].texts, QStringList{"乙"});  // a reminder without text shows nothing
        QVERIFY(!firings[1].late);
        QCOMPARE(firings[1].due, At("2026-12-14 10:08:00"));
        QVERIFY(list.takeDue(At("2026-12-14 10:08:55")).isEmpty());  // a minute fires once
        // 10:12 is not due yet at 10:11:50.
        QVERIFY(list.takeDue(At("2026-12-14 10:11:50")).isEmpty());
        // By 10:15:10, both 10:12 and the hourly 10:15 have come due, in time order.
        const QList<WarnOccurrence> later = list.takeDue(At("2026-12-14 10:15:10"));
        QCOMPARE(later.size(), 2);  // 10:12 and the hourly 10:15
        QCOMPARE(later[0].text, QStringLiteral("丙"));
        QCOMPARE(later[1].warnId, 5);
        // The next day is not this list's business.
        QVERIFY(list.takeDue(At("2026-12-15 11:15:00")).isEmpty());
    }

    // One check after a long gap: each reminder once, with the number of times it missed; a
    // time on time joins its reminder's firing, which then runs its actions as on time.
    void groupMissedTimes() {
        // The fields in order are the reminder id, the text, the due time, whether it is a put-off
        // alert, and the ids that alert stands for.
        const auto occurrence = [](int id, const char* text, const char* due) {
            return WarnOccurrence{id, QString::fromUtf8(text), At(due), false, {}};
        };
        // Reminder 1 comes due three times, the first on the previous evening. The entry with id 0
        // is a put-off alert standing for reminder 7.
        const QList<WarnOccurrence> due = {occurrence(1, "喝水", "2026-12-13 23:05:00"),
                                           occurrence(1, "喝水", "2026-12-14 09:05:00"),
                                           occurrence(2, "", "2026-12-14 09:30:00"),
                                           occurrence(1, "喝水", "2026-12-14 10:05:00"),
                                           {0, "开会", At("2026-12-14 10:04:00"), true, {7}},
                                           occurrence(3, "站起来", "2026-12-14 10:05:00"),
                                           occurrence(4, "看邮件", "2026-12-14 10:05:00")};
        // At 10:05:30, only the 10:05 times are on time. Reminder 1's three times make one firing:
        // the two earlier ones count as missed, and its 10:05 sets due and keeps late false. The
        // put-off alert fires alone, with ids from laterIds. Reminders 3 and 4 fire together, but
        // reminder 1's 10:05 stays in its own firing. Here the firings come in the order of each
        // group's first occurrence in the input.
        const QList<WarnFiring> firings = GroupFirings(due, At("2026-12-14 10:05:30"));
        QCOMPARE(firings.size(), 4);
        QCOMPARE(firings[0].warnIds, QList<int>{1});
        QCOMPARE(firings[0].missed, 2);
        QVERIFY(!firings[0].late);  // its latest time, 10:05, is now
        QCOMPARE(firings[0].due, At("2026-12-14 10:05:00"));
        QCOMPARE(firings[1].warnIds, QList<int>{2});
        QVERIFY(firings[1].late);
        QVERIFY(firings[1].texts.isEmpty());
        QVERIFY(firings[2].later);  // an alert put off comes by itself
        QCOMPARE(firings[2].warnIds, QList<int>{7});
        QCOMPARE(firings[2].texts, QStringList{"开会"});
        QCOMPARE(firings[2].missed, 0);
        QCOMPARE(firings[3].warnIds, (QList<int>{3, 4}));
        QCOMPARE(firings[3].missed, 0);
    }

    void rebuildTheSameDayFiresNothingTwice() {
        // The copy weekly gets weekStr "2", which is Monday in the 1-is-Sunday count, so
        // 2026-12-14 has the 10:30 entry.
        const QList<WarnRecord> warns = {Repeating(1, EveryWeek, "10:30:00")};
        WarnList list;
        QList<WarnRecord> weekly = warns;
        weekly[0].weekStr = "2";  // Monday
        list.setEntries(BuildWarnEntries(weekly, At("2026-12-14 10:00:00"), false),
                        At("2026-12-14 10:00:00"));
        const QList<WarnOccurrence> due = list.takeDue(At("2026-12-14 10:30:10"));
        QCOMPARE(due.size(), 1);
        QCOMPARE(due[0].warnId, 1);
        // The fired 10:30 is put off to 10:40 with its own text and id 1.
        list.defer({At("2026-12-14 10:40:00"), "稍后", {1}});
        // Another reminder was changed at 10:30:40: the list is built again.
        list.setEntries(BuildWarnEntries(weekly, At("2026-12-14 10:30:40"), false),
                        At("2026-12-14 10:30:40"));
        // The rebuild at 10:30:40 does not bring back the 10:30 already taken, and the put-off
        // alert survives the new setEntries.
        QVERIFY(list.takeDue(At("2026-12-14 10:30:55")).isEmpty());
        QCOMPARE(list.snoozes().size(), 1);
        // At 10:40:05 the snooze fires as a later occurrence carrying its text and ids, and it
        // leaves the snooze list.
        const QList<WarnOccurrence> deferred = list.takeDue(At("2026-12-14 10:40:05"));
        QCOMPARE(deferred.size(), 1);
        QVERIFY(deferred[0].later);
        QCOMPARE(deferred[0].laterIds, QList<int>{1});
        QCOMPARE(deferred[0].text, QStringLiteral("稍后"));
        QVERIFY(list.snoozes().isEmpty());
    }

    void deferPastMidnight() {
        WarnList list;
        list.setEntries({}, At("2026-12-14 23:55:00"));
        // Deferred past midnight, the alert is not among today's entries. It waits in the snooze
        // list, which also holds it for a restart.
        list.defer({At("2026-12-15 00:05:00"), "夜里", {}});
        QVERIFY(list.isEmpty());
        QCOMPARE(list.snoozes().size(), 1);  // waiting, and kept for a restart
        // Building the next day's list, here from no reminders, keeps the snooze, and it fires at
        // 00:05.
        list.setEntries(BuildWarnEntries({}, At("2026-12-15 00:00:10"), true),
                        At("2026-12-15 00:00:10"));
        const QList<WarnOccurrence> due = list.takeDue(At("2026-12-15 00:05:20"));
        QCOMPARE(due.size(), 1);
        QCOMPARE(due[0].text, QStringLiteral("夜里"));
    }

    void removeForToday() {
        WarnList list;
        list.setEntries(BuildWarnEntries({Repeating(1, Every6Hours, "06:00:00")},
                                         At("2026-12-14 00:00:00"), false),
                        At("2026-12-14 00:00:00"));
        QCOMPARE(list.entries().size(), 3);
        // removeEntry takes the fid. Every 6 hours from 06:00 gives fids 1, 2 and 3 at 06, 12 and
        // 18, so removing 2 drops 12:00.
        list.removeEntry(2);
        QCOMPARE(Times(list.entries()), (QStringList{"06:00/1", "18:00/1"}));
        // 06:00 is still due at 11:59 because the list was set at midnight. With 12:00 removed,
        // nothing comes at 12:00:30.
        QCOMPARE(list.takeDue(At("2026-12-14 11:59:00")).size(), 1);  // 06:00
        QVERIFY(list.takeDue(At("2026-12-14 12:00:30")).isEmpty());
    }

    // A restart on the same day: what the earlier run's last check had handled is done; what
    // came due after it is still taken.
    void resumeAfterTheLastCheck() {
        WarnList list;
        list.setEntries(BuildWarnEntries({Repeating(1, EveryHour, "08:10:00"),
                                          Single(2, "2026-12-14", "09:40:30", "乙")},
                                         At("2026-12-14 09:40:10"), false),
                        At("2026-12-14 09:40:10"));
        // resume marks as handled everything up to the earlier run's last check, that whole minute
        // included. So the single 09:40:30 counts as fired although it lies after 09:40:10, as do
        // 08:10 and 09:10.
        list.resume(At("2026-12-14 09:40:10"));
        const QList<WarnOccurrence> due = list.takeDue(At("2026-12-14 11:12:00"));
        QCOMPARE(due.size(), 2);  // 10:10 and 11:10; 09:40 fired before the restart
        QCOMPARE(due[0].due, At("2026-12-14 10:10:00"));
        QCOMPARE(due[1].due, At("2026-12-14 11:10:00"));
    }
};

// Runs without a GUI, since the schedule code works on plain values.
QTEST_GUILESS_MAIN(TestWarnSchedule)
#include "tst_warnschedule.moc"
