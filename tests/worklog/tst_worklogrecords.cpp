// The work log in the database: the days of the range buttons (weeks from Sunday to
// Saturday), listing by days and keyword (every character literal), saving, and one user's
// entries kept from another.

#include "core/DMUnit.h"
#include "support/TestSupport.h"
#include "worklog/WorkLogRecords.h"

#include <QTest>

#include <memory>

namespace {

// Saves a new entry (id -1) for the current user and returns its id; a failed save aborts the
// whole run with qFatal, because every later check depends on the rows it writes.
int Add(QDate date, const QString& title, const QString& text = QStringLiteral("正文"),
        int type = 1) {
    WorkLogEdit e;
    e.date = date;
    e.title = title;
    e.text = text;
    e.type = type;
    const auto id = SaveWorkLog(-1, e);
    if (!id) qFatal("%s", qPrintable(id.message()));
    return *id;
}

// A failed listing becomes one "failed: …" title, so QCOMPARE prints the error message instead of
// the code dereferencing an empty result.
QStringList Titles(const Result<QList<WorkLogRow>>& rows) {
    if (!rows) return {QStringLiteral("failed: ") + rows.message()};
    QStringList out;
    for (const WorkLogRow& r : *rows) out << r.title;
    return out;
}

// Parses only ISO yyyy-MM-dd; any other text gives an invalid QDate, which would make a row
// compare unequal rather than crash.
QDate D(const char* iso) {
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

}  // namespace

// Lets LogRange be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(LogRange)

class TestWorkLogRecords : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;

private slots:
    // QTest runs init and cleanup around every test function and every data row, so each row gets
    // its own OpenDataModule and starts as user 1.
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SetCurUser(1);
    }
    void cleanup() { data.reset(); }

    void ranges_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<LogRange>("range");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // 2005-03-16 is a Wednesday; weeks are Sunday … Saturday, seven days, never sharing one.
        QTest::newRow("this week, Wednesday")
            << D("2005-03-16") << LogRange::ThisWeek << D("2005-03-13") << D("2005-03-19");
        // Last week is this week moved back seven days: Wednesday 03-16 gives Sunday 03-13, so
        // last week is 03-06 to 03-12.
        QTest::newRow("last week, Wednesday")
            << D("2005-03-16") << LogRange::LastWeek << D("2005-03-06") << D("2005-03-12");
        // A Sunday opens its own week rather than ending the one before.
        QTest::newRow("this week, on Sunday")
            << D("2005-03-13") << LogRange::ThisWeek << D("2005-03-13") << D("2005-03-19");
        QTest::newRow("this week, on Saturday")
            << D("2005-03-19") << LogRange::ThisWeek << D("2005-03-13") << D("2005-03-19");
        QTest::newRow("last week, on Sunday")
            << D("2005-03-13") << LogRange::LastWeek << D("2005-03-06") << D("2005-03-12");
        // 2006-01-01 is a Sunday, so the week before runs 2005-12-25 to 2005-12-31, crossing the
        // year boundary.
        QTest::newRow("week across the year")
            << D("2006-01-01") << LogRange::LastWeek << D("2005-12-25") << D("2005-12-31");
        QTest::newRow("today") << D("2005-03-16") << LogRange::Today << D("2005-03-16")
                               << D("2005-03-16");
        QTest::newRow("yesterday, New Year")
            << D("2006-01-01") << LogRange::Yesterday << D("2005-12-31") << D("2005-12-31");
        QTest::newRow("this month")
            << D("2005-03-16") << LogRange::ThisMonth << D("2005-03-01") << D("2005-03-31");
        // 2004 is a leap year, so February ends on the 29th.
        QTest::newRow("leap February")
            << D("2004-02-10") << LogRange::ThisMonth << D("2004-02-01") << D("2004-02-29");
        QTest::newRow("last month in January")
            << D("2006-01-20") << LogRange::LastMonth << D("2005-12-01") << D("2005-12-31");
        // From March 31 the previous month ends on February 28 (2005 is not a leap year), not on a
        // day 31.
        QTest::newRow("last month, 31st")
            << D("2005-03-31") << LogRange::LastMonth << D("2005-02-01") << D("2005-02-28");
        QTest::newRow("this year")
            << D("2005-03-16") << LogRange::ThisYear << D("2005-01-01") << D("2005-12-31");
        QTest::newRow("last year")
            << D("2005-03-16") << LogRange::LastYear << D("2004-01-01") << D("2004-12-31");
    }
    void ranges() {
        QFETCH(QDate, today);
        QFETCH(LogRange, range);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const DateRange days = RangeOf(range, today);
        QCOMPARE(days.from, from);
        QCOMPARE(days.to, to);
    }

    // Both ends inclusive, newest first (the latest written first on one day); every day
    // without a range; a range given back to front is the same range.
    void listsByDays() {
        // The entries on 03-12 and 03-20 sit one day outside the week, so they show that the
        // inclusive ends don't spill over.
        Add(D("2005-03-12"), "sat before");
        Add(D("2005-03-13"), "sunday");
        Add(D("2005-03-16"), "wed a");
        // Written after "wed a" on the same day, so it must be listed before it.
        Add(D("2005-03-16"), "wed b");
        Add(D("2005-03-19"), "saturday");
        Add(D("2005-03-20"), "next sunday");
        const DateRange week{D("2005-03-13"), D("2005-03-19")};
        const QStringList inWeek{"saturday", "wed b", "wed a", "sunday"};
        QCOMPARE(Titles(OpenLog(week, {})), inWeek);
        // The same week with its ends swapped must list the same rows.
        QCOMPARE(Titles(OpenLog(DateRange{week.to, week.from}, {})), inWeek);
        QCOMPARE(Titles(OpenLog(std::nullopt, {})), QStringList({"next sunday", "saturday", "wed b",
                                                                 "wed a", "sunday", "sat before"}));
        // A one-day range (from equals to) still finds that day; type 1 is the default from Add.
        const auto rows = OpenLog(DateRange{D("2005-03-12"), D("2005-03-12")}, {});
        QCOMPARE(rows->size(), 1);
        QCOMPARE(rows->first().date, D("2005-03-12"));
        QCOMPARE(rows->first().type, 1);
    }

    // The keyword is looked for in the title and the text, every character as typed, with or
    // without days.
    void keywordIsLiteral_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("allDays");
        QTest::addColumn<QStringList>("found");
        // Results are newest first: 周会 (03-03) is found through its text, not its title, then
        // 03-02, then 02-01.
        QTest::newRow("title or text, all days")
            << "会议" << true << QStringList({"周会", "三月会议", "二月会议"});
        QTest::newRow("title or text, March")
            << "会议" << false << QStringList({"周会", "三月会议"});
        // Blanks around the keyword are trimmed, so this finds the same rows as the bare keyword.
        QTest::newRow("blanks around") << " 会议  " << false << QStringList({"周会", "三月会议"});
        // Each special-character row has a near-miss title added in keywordIsLiteral ("100 percent
        // done", "vx2", "ab", "dont", "an"); it would also be found if the character acted as a
        // wildcard, were dropped, or were read as an escape.
        QTest::newRow("percent") << "100%" << true << QStringList({"100% done"});
        QTest::newRow("underscore") << "v_2" << true << QStringList({"v_2"});
        QTest::newRow("star") << "a*b" << true << QStringList({"a*b"});
        QTest::newRow("double quote") << "\"ok\"" << true << QStringList({"said \"ok\""});
        QTest::newRow("single quote") << "don't" << true << QStringList({"don't"});
        QTest::newRow("backslash") << "\\n" << true << QStringList({"a\\n"});
        // A keyword that matches nothing gives an empty list, not a failure.
        QTest::newRow("nothing") << "周报" << true << QStringList();
    }
    void keywordIsLiteral() {
        QFETCH(QString, keyword);
        QFETCH(bool, allDays);
        QFETCH(QStringList, found);
        Add(D("2005-02-01"), "二月会议");
        Add(D("2005-03-02"), "三月会议");
        Add(D("2005-03-03"), "周会", "下午开会议程");
        Add(D("2005-03-04"), "100% done");
        Add(D("2005-03-04"), "100 percent done");
        Add(D("2005-03-05"), "v_2");
        Add(D("2005-03-05"), "vx2");
        Add(D("2005-03-06"), "a*b");
        Add(D("2005-03-06"), "ab");
        Add(D("2005-03-07"), "said \"ok\"");
        Add(D("2005-03-07"), "don't");
        Add(D("2005-03-07"), "dont");
        Add(D("2005-03-08"), "a\\n");
        Add(D("2005-03-08"), "an");
        // With allDays false the search is limited to March, which leaves out the 02-01 entry.
        const std::optional<DateRange> march =
            allDays ? std::nullopt : std::optional(DateRange{D("2005-03-01"), D("2005-03-31")});
        QCOMPARE(Titles(OpenLog(march, keyword)), found);
    }

    void saveRules() {
        WorkLogEdit e;
        e.date = D("2005-03-16");
        e.text = " \n ";
        // Text made only of whitespace is refused with this message, and nothing is saved.
        QCOMPARE(SaveWorkLog(-1, e).message(), QStringLiteral("正文内容不能空！"));
        e.text = "正文\n第二行";
        e.title = "  ";
        // A title of blanks is stored as empty, and a negative type is kept as given.
        e.type = -1;
        const auto id = SaveWorkLog(-1, e);
        QVERIFY(id);
        auto entry = LoadWorkLog(*id);
        QVERIFY(entry && *entry);
        QCOMPARE((*entry)->row.title, QString());
        QCOMPARE((*entry)->row.type, -1);
        QCOMPARE((*entry)->row.date, D("2005-03-16"));
        QCOMPARE((*entry)->text, QStringLiteral("正文\n第二行"));
        // The row is stamped with the current user set in init.
        QCOMPARE(SqlInt("Select FUserID From tblWorkLog Where FID=?", {*id}), 1);

        e.date = D("2005-04-01");
        e.title = " 新标题 ";
        e.type = 2;
        // Saving with an existing id updates that row: the date and type change, and the title is
        // trimmed.
        QVERIFY(SaveWorkLog(*id, e));
        entry = LoadWorkLog(*id);
        QCOMPARE((*entry)->row.title, QStringLiteral("新标题"));
        QCOMPARE((*entry)->row.type, 2);
        QCOMPARE((*entry)->row.date, D("2005-04-01"));
        // An id with no row gives the not-found message; id+50 is assumed to be unused in this
        // run's data.
        QCOMPARE(SaveWorkLog(*id + 50, e).message(), QStringLiteral("未找到相关的记录！"));
        QVERIFY(DeleteWorkLog(*id));
        // After deletion the load still succeeds, but it holds no entry.
        QVERIFY(!LoadWorkLog(*id)->has_value());
    }

    // Another user's entries are never listed, found, read, changed or deleted.
    void otherUsersEntries() {
        const int mine = Add(D("2005-03-16"), "mine 会议");
        SetCurUser(2);
        Add(D("2005-03-16"), "theirs 会议");
        QCOMPARE(Titles(OpenLog(std::nullopt, {})), QStringList({"theirs 会议"}));
        QCOMPARE(Titles(OpenLog(std::nullopt, "会议")), QStringList({"theirs 会议"}));
        // User 2 reading user 1's entry gets a successful result with no entry, just as for a
        // missing id.
        QVERIFY(!LoadWorkLog(mine)->has_value());
        WorkLogEdit e;
        e.text = "taken";
        QVERIFY(!SaveWorkLog(mine, e));
        // Deleting another user's entry reports success, but user 1 can still read it at the end,
        // so nothing was removed.
        QVERIFY(DeleteWorkLog(mine));
        SetCurUser(1);
        QCOMPARE(Titles(OpenLog(std::nullopt, "会议")), QStringList({"mine 会议"}));
        // The text is still Add's default, so user 2's failed save changed nothing.
        QCOMPARE(LoadWorkLog(mine)->value().text, QStringLiteral("正文"));
    }
};

// Builds main without a GUI application; the moc include is needed because this Q_OBJECT class is
// declared in the .cpp file.
QTEST_GUILESS_MAIN(TestWorkLogRecords)
#include "tst_worklogrecords.moc"
