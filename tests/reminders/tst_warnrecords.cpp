// Reminders in the database: what saving writes and keeps, deleting with the actions, the
// expired ones, and the weekday text.

#include "core/DMUnit.h"
#include "reminders/WarnRecords.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QTest>

#include <memory>

namespace {

// Builds a single reminder on the given day at 08:30:15. Even with no action switched on, saving
// it writes one action row, as the count for b in deleteWithActions shows.
WarnEdit SingleEdit(const QString& text, QDate day) {
    WarnEdit e;
    e.text = text;
    e.time = QTime(8, 30, 15);
    e.single = true;
    e.singleDate = day;
    return e;
}

QString Column(int id, const char* column) {
    QSqlQuery q = SqlExec(
        QStringLiteral("Select %1 From tblWarn Where FID=?").arg(QLatin1String(column)), {id});
    return q.next() ? (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString())
                    : QStringLiteral("<none>");
}

// Gives each action row of a reminder as "type:wave:index:name:param", sorted by FExeType so the
// lists compare in a fixed order. An empty field leaves nothing between its colons, so "0::::" is
// a type 0 row with no other field set.
QStringList Actions(int id) {
    QStringList out;
    QSqlQuery q = SqlExec(
        "Select FExeType, FWaveFile, FIntIndex, FExeName, FExeParam From tblWarnExe "
        "Where FWarnID=? Order By FExeType",
        {id});
    while (q.next())
        out << QStringLiteral("%1:%2:%3:%4:%5")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toString());
    return out;
}

}  // namespace

// Lets a WarnEdit be a QTest data column, which neverFires_data needs.
Q_DECLARE_METATYPE(WarnEdit)

class TestWarnRecords : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;

private slots:
    // Each case opens its own data module, so rows inserted by one case are gone in the next. User
    // 3 becomes the current user, which is why saved rows carry FUserID 3. AutoDel starts off, so
    // DeleteExpiredWarns deletes nothing until a case turns it on.
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SetCurUser(3);
        AutoDel = false;
    }
    void cleanup() {
        // AutoDel lives outside the data module, so it is put back before the module goes.
        AutoDel = false;
        data.reset();
    }

    void saveKeepsWhatTheKindDoesNotWrite() {
        // A repeating weekly reminder with limits, then made single: its repeat fields stay.
        WarnEdit e;
        e.text = "周会";
        e.time = QTime(9, 0, 0);
        e.single = false;
        e.warnType = EveryWeek;
        e.week = true;
        e.startDate = QDate(2026, 1, 1);
        e.endDate = QDate(2026, 12, 31);
        e.weekStr = WeekDaysText({4, 1});
        // An id of -1 inserts a new reminder. The result tests true on success, gives the new id
        // through *, and carries the error text in message() when it fails.
        auto id = SaveWarn(-1, e);
        QVERIFY2(id, qPrintable(id.message()));
        // WeekDaysText turned {4, 1} into the sorted "1,4", and a repeating reminder leaves FDate
        // NULL.
        QCOMPARE(Column(*id, "FWeekStr"), QStringLiteral("1,4"));
        QCOMPARE(Column(*id, "FDate"), QStringLiteral("<null>"));
        QCOMPARE(Column(*id, "FUserID"), QStringLiteral("3"));
        QCOMPARE(Column(*id, "FTime"), QStringLiteral("09:00:00"));

        WarnEdit single = SingleEdit("周会", QDate(2026, 3, 2));
        // Saving as single over the same id writes FOnceWarn 1 and the date, but leaves the weekly
        // fields and the end date as they were, so switching kind loses none of them.
        QVERIFY(SaveWarn(*id, single));
        QCOMPARE(Column(*id, "FOnceWarn"), QStringLiteral("1"));
        QCOMPARE(Column(*id, "FDate"), QStringLiteral("2026-03-02"));
        QCOMPARE(Column(*id, "FWarnType"), QStringLiteral("5"));
        QCOMPARE(Column(*id, "FWeekStr"), QStringLiteral("1,4"));
        QCOMPARE(Column(*id, "FEndDate"), QStringLiteral("2026-12-31"));

        // Back to repeating, daily, without a reminder date: the single date stays.
        e.warnType = EveryDay;
        // With the daily kind, weekStr "7" is not written, and an invalid start date does not
        // clear the stored 2026-01-01, as the checks below show.
        e.weekStr = "7";
        e.startDate = QDate();
        QVERIFY(SaveWarn(*id, e));
        QCOMPARE(Column(*id, "FDate"), QStringLiteral("2026-03-02"));
        QCOMPARE(Column(*id, "FWeekStr"), QStringLiteral("1,4"));  // only the weekly kind writes it
        QCOMPARE(Column(*id, "FStartDate"), QStringLiteral("2026-01-01"));

        // LoadWarn gives a result that holds an optional: the outer part says the query worked,
        // the inner one whether the row exists. week is still true from the weekly edit.
        const auto loaded = LoadWarn(*id);
        QVERIFY(loaded && loaded->has_value());
        const WarnRecord& r = **loaded;
        QCOMPARE(r.onceWarn, RepeatingWarn);
        QCOMPARE(r.warnType, std::optional<int>(EveryDay));
        QVERIFY(r.week);
        QCOMPARE(r.date, QDate(2026, 3, 2));
        QCOMPARE(r.time, QTime(9, 0, 0));
        QCOMPARE(r.text, QStringLiteral("周会"));
    }

    void actionsAddedChangedAndRemoved() {
        WarnEdit e = SingleEdit("", QDate(2026, 12, 14));
        // Each action kind switched on gives one tblWarnExe row. The kinds show up as FExeType 0
        // (ShowText), 1 (PlaySound), 2 (RunFunction) and 3 (RunProgram).
        e.actions[ShowText] = true;
        e.actions[PlaySound] = true;
        e.waveFile = "/usr/share/sounds/a.wav";
        auto id = SaveWarn(-1, e);
        QVERIFY(id);
        QCOMPARE(Actions(*id), (QStringList{"0::::", "1:/usr/share/sounds/a.wav:::"}));

        // Pop-up off, the sound changed, a program added.
        e.actions[ShowText] = false;
        e.waveFile = "/tmp/b.mid";
        e.actions[RunProgram] = true;
        e.exeName = "/usr/bin/gedit";
        e.exeParam = "--new-window 'x y'";
        // This save drops the type 0 row, rewrites the wave file of the type 1 row and adds a type
        // 3 row. Its parameters are stored as given, quotes and space included.
        QVERIFY(SaveWarn(*id, e));
        QCOMPARE(Actions(*id),
                 (QStringList{"1:/tmp/b.mid:::", "3:::/usr/bin/gedit:--new-window 'x y'"}));

        e.actions[PlaySound] = false;
        e.actions[RunFunction] = true;
        e.intIndex = LockComputer;
        QVERIFY(SaveWarn(*id, e));
        // The RunFunction row keeps its index in FIntIndex; LockComputer is stored as 5.
        QCOMPARE(Actions(*id), (QStringList{"2::5::", "3:::/usr/bin/gedit:--new-window 'x y'"}));
        const auto actions = LoadWarnActions(*id);
        QVERIFY(actions);
        QCOMPARE(actions->size(), 2);
        QCOMPARE(actions->at(0).intIndex, int(LockComputer));
    }

    void missingReminder() {
        // A missing id is not an error for LoadWarn: it succeeds with no record. SaveWarn on that
        // id fails with the not-found text, and it wrote no action row before failing.
        QVERIFY(LoadWarn(99).value() == std::nullopt);
        const auto saved = SaveWarn(99, SingleEdit("x", QDate(2026, 1, 1)));
        QVERIFY(!saved);
        QCOMPARE(saved.message(), QStringLiteral("未找到相关的记录！"));
        QCOMPARE(SqlInt("Select Count(*) From tblWarnExe"), 0);  // nothing half written
    }

    void zeroDatesMeanNoLimit() {
        // The dates 1899-12-30 and 1899-12-31 go straight into the table. LoadWarn reads both as
        // no date, and with AutoDel on, the sweep of 2026-12-14 keeps the row because it has no
        // end.
        SqlExec(
            "Insert Into tblWarn(FID, FUserID, FTime, FOnceWarn, FWarnType, FStartDate, FEndDate) "
            "Values(1, 3, '07:00:00', 2, 4, '1899-12-30', '1899-12-31')");
        const auto loaded = LoadWarn(1);
        QVERIFY(loaded && loaded->has_value());
        QVERIFY(!(*loaded)->startDate.isValid());
        QVERIFY(!(*loaded)->endDate.isValid());
        AutoDel = true;
        QVERIFY(DeleteExpiredWarns(QDate(2026, 12, 14)));
        QCOMPARE(SqlInt("Select Count(*) From tblWarn"), 1);  // an open end never expires
    }

    void deleteWithActions() {
        // Two saves write one action row each. Deleting a removes its reminder row and its action
        // row, while b keeps both.
        auto a = SaveWarn(-1, SingleEdit("a", QDate(2030, 1, 1)));
        auto b = SaveWarn(-1, SingleEdit("b", QDate(2030, 1, 1)));
        QVERIFY(a && b);
        QVERIFY(DeleteWarn(*a));
        QCOMPARE(SqlInt("Select Count(*) From tblWarn"), 1);
        QCOMPARE(SqlInt("Select Count(*) From tblWarnExe Where FWarnID=?", {*a}), 0);
        QCOMPARE(SqlInt("Select Count(*) From tblWarnExe Where FWarnID=?", {*b}), 1);
    }

    // On 2026-12-14, rows 1 and 2 are expired. Row 1 is a single reminder of user 7 dated the day
    // before, and row 2 is a repeating one whose end date was the day before. Row 3 is single on
    // the day itself and row 4 ends on the day, so both stay.
    void expiredOfEveryUser() {
        // Yesterday's single reminder of another user, an ended repeating one, and two that stay.
        SqlExec(
            "Insert Into tblWarn(FID, FUserID, FTime, FOnceWarn, FDate, FWarnType, FEndDate) "
            "Values "
            "(1, 7, '08:00:00', 1, '2026-12-13', Null, Null), "
            "(2, 3, '08:00:00', 2, Null, 4, '2026-12-13'), "
            "(3, 3, '08:00:00', 1, '2026-12-14', Null, Null), "
            "(4, 7, '08:00:00', 2, Null, 4, '2026-12-14')");
        SqlExec("Insert Into tblWarnExe(FWarnID, FExeType) Values (1, 0), (2, 1), (3, 0), (4, 2)");
        // With AutoDel off, the sweep still reports success but deletes nothing.
        QVERIFY(DeleteExpiredWarns(QDate(2026, 12, 14)));  // the option is off
        QCOMPARE(SqlInt("Select Count(*) From tblWarn"), 4);
        AutoDel = true;
        // With AutoDel on, it deletes rows of every user, not only the current user 3, and takes
        // their action rows with them: four actions become two.
        QVERIFY(DeleteExpiredWarns(QDate(2026, 12, 14)));
        QStringList left;
        QSqlQuery q = SqlExec("Select FID From tblWarn Order By FID");
        while (q.next()) left << q.value(0).toString();
        QCOMPARE(left, (QStringList{"3", "4"}));
        QCOMPARE(SqlInt("Select Count(*) From tblWarnExe Where FWarnID In (1, 2)"), 0);
        QCOMPARE(SqlInt("Select Count(*) From tblWarnExe"), 2);
    }

    // The scheduler reads only what can fire on the day; every open limit stays open.
    void rowsOfTheDay() {
        // Traced for user 3 on 2026-12-14: row 1 is single on the day and stays. Row 2 is single
        // on the day before, row 3 ended the day before and row 4 starts the day after, so those
        // three drop out. Row 5 has the two zero dates, row 6 starts and ends on the day written
        // with a time part, and row 7 has unreadable dates; all three stay. Row 8 is user 4's.
        SqlExec(
            "Insert Into tblWarn(FID, FUserID, FTime, FOnceWarn, FDate, FWarnType, FStartDate, "
            "FEndDate) Values "
            "(1, 3, '09:00:00', 1, '2026-12-14', Null, Null, Null), "
            "(2, 3, '08:00:00', 1, '2026-12-13', Null, Null, Null), "
            "(3, 3, '07:00:00', 2, Null, 4, Null, '2026-12-13'), "
            "(4, 3, '07:00:00', 2, Null, 4, '2026-12-15', Null), "
            "(5, 3, '06:00:00', 2, Null, 4, '1899-12-30', '1899-12-31'), "
            "(6, 3, '06:00:00', 2, Null, 4, '2026-12-14T00:00:00', '2026-12-14T00:00:00'), "
            "(7, 3, '05:00:00', 2, Null, 4, '', 'soon'), "
            "(8, 4, '05:00:00', 1, '2026-12-14', Null, Null, Null)");
        const auto rows = LoadUserWarns(3, QDate(2026, 12, 14));
        QVERIFY(rows);
        QList<int> ids;
        for (const WarnRecord& r : *rows) ids << r.id;
        QCOMPARE(ids, (QList<int>{7, 5, 6, 1}));  // by time, then by id
    }

    void listOrder() {
        SqlExec(
            "Insert Into tblWarn(FID, FUserID, FTime, FOnceWarn, FDate) Values "
            "(1, 3, '08:00:00', 1, '2005-03-01'), (2, 3, '07:00:00', 2, Null), "
            "(3, 3, '09:00:00', 1, '2005-03-01'), (4, 3, '06:00:00', 1, '2006-01-01'), "
            "(5, 4, '06:00:00', 1, '2007-01-01')");
        // User 3's list comes back as 4, 3, 1, 2. Row 4, dated 2006, comes first, then the two
        // rows of 2005-03-01 with 09:00 before 08:00, and row 2 with no date comes last. Row 5
        // belongs to user 4.
        const auto list = LoadWarnList(3);
        QVERIFY(list);
        QList<int> ids;
        for (const WarnRecord& r : *list) ids << r.id;
        QCOMPARE(ids, (QList<int>{4, 3, 1, 2}));
    }

    void cliFiringList() {
        // The tool is given --user ann, and it finds this row named Ann.
        SqlExec("Insert Into tblUser(FID, FName) Values(3, 'Ann')");
        SqlExec(
            "Insert Into tblWarn(FID, FUserID, FText, FTime, FOnceWarn, FDate, FWarnType) Values "
            "(1, 3, '早会, \"站着开\"', '09:00:00', 2, Null, 2), "
            "(2, 3, '午饭', '12:00:00', 1, '2026-12-14', Null)");
        // Runs the reminders command of the command-line tool against the same database, waiting
        // up to 30 seconds. It returns the exit code and standard output as one text, so one
        // comparison checks both.
        const auto run = [](const QStringList& args) {
            QProcess cli;
            cli.start(PXA_CLI,
                      QStringList{"reminders", "--data", DataPath, "--user", "ann"} + args);
            cli.waitForFinished(30000);
            return QString::number(cli.exitCode()) + "\n" +
                   QString::fromUtf8(cli.readAllStandardOutput());
        };
        // For the day, the tool prints CSV: a header, then each entry of the firing list with its
        // position, time, text and reminder id. Row 1's repeating kind 2 at 09:00 gives 09:00,
        // 15:00 and 21:00, and lunch sorts in at 12:00. Text with a comma or quotes is quoted, and
        // each inner quote is doubled.
        QCOMPARE(run({"--date", "2026-12-14"}),
                 QStringLiteral("0\nfid,time,text,warnid\n"
                                "1,09:00:00,\"早会, \"\"站着开\"\"\",1\n"
                                "2,12:00:00,午饭,2\n"
                                "3,15:00:00,\"早会, \"\"站着开\"\"\",1\n"
                                "4,21:00:00,\"早会, \"\"站着开\"\"\",1\n"));
        // With --time 13:00:00, the single 12:00 reminder is past and left out, while all three
        // times of the repeating one stay. The output is then the code line, the header and three
        // rows: five newlines.
        const QString afternoon = run({"--date", "2026-12-14", "--time", "13:00:00"});
        QCOMPARE(afternoon.count('\n'), 5);  // the hourly kind whole, lunch left out
        QVERIFY(!afternoon.contains("午饭"));
        // A date that does not exist makes the tool exit with code 1.
        QVERIFY(run({"--date", "2026-12-32"}).startsWith("1\n"));
    }

    void weekDays_data() {
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<QString>("text");
        // Days count from 1 for Sunday, so {1, 4} is Sunday and Wednesday. The text comes out
        // sorted, and no days give an empty text.
        QTest::newRow("Sunday and Wednesday") << QList<int>{1, 4} << "1,4";
        QTest::newRow("Monday to Friday") << QList<int>{6, 2, 3, 4, 5} << "2,3,4,5,6";
        QTest::newRow("none") << QList<int>{} << "";
    }

    void weekDays() {
        QFETCH(QList<int>, days);
        QFETCH(QString, text);
        QCOMPARE(WeekDaysText(days), text);
        // Parsing the sorted text gives the days back sorted. WeekDaysOf itself keeps the order it
        // reads, as "7,2" shows, and drops entries that are not a day number, such as x and 9.
        QList<int> sorted = days;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(WeekDaysOf(text), sorted);
        QCOMPARE(WeekDaysOf("7,2"), (QList<int>{7, 2}));
        QCOMPARE(WeekDaysOf("x,9,3"), QList<int>{3});
    }

    // Settings that can never fire, each with its reason; settings that can, with none.
    void neverFires_data() {
        // Each row pairs an edit with the reasons NeverFires should return; an empty list means
        // the edit can fire.
        QTest::addColumn<WarnEdit>("edit");
        QTest::addColumn<QStringList>("why");
        const QDate today(2026, 5, 4);  // a Monday; now is 10:00
        const auto repeating = [](int kind) {
            WarnEdit e;
            e.single = false;
            e.warnType = kind;
            e.time = QTime(9, 0);
            return e;
        };
        WarnEdit past = SingleEdit("a", today);
        // A single reminder one second after now can still fire. At exactly 10:00:00, which is now
        // itself, it counts as past.
        past.time = QTime(10, 0, 1);
        QTest::newRow("single, a second from now") << past << QStringList{};
        past.time = QTime(10, 0, 0);
        QTest::newRow("single, now") << past << QStringList{"单一提醒的日期和时间已经过去。"};
        QTest::newRow("single, yesterday")
            << SingleEdit("a", today.addDays(-1)) << QStringList{"单一提醒的日期和时间已经过去。"};
        WarnEdit weekly = repeating(EveryWeek);
        QTest::newRow("weekly without a weekday")
            << weekly << QStringList{"按周循环，却没有选择星期。"};
        // Days 1 and 7 are both weekend days, and week set to true leaves weekends out, so no day
        // is left. With "1,2", Monday remains and the edit passes.
        weekly.weekStr = "1,7";
        weekly.week = true;
        QTest::newRow("weekly on weekends, weekends left out")
            << weekly << QStringList{"选择的星期都是周末，却又选择了“周末除外”。"};
        weekly.weekStr = "1,2";
        QTest::newRow("weekly on Sunday and Monday") << weekly << QStringList{};
        // The monthly, yearly and lunar yearly kinds each need a remind date, and repeating() sets
        // none.
        for (int kind : {EveryMonth, EveryYear, EveryLunarYear})
            QTest::addRow("kind %d without its date", kind)
                << repeating(kind) << QStringList{"按月或年(农历)循环，却没有指定提醒日期。"};
        WarnEdit range = repeating(EveryDay);
        range.startDate = today.addDays(5);
        range.endDate = today.addDays(2);
        QTest::newRow("start after end") << range << QStringList{"开始日期晚于截止日期。"};
        range.startDate = {};
        range.endDate = today.addDays(-1);
        QTest::newRow("ended yesterday") << range << QStringList{"截止日期已经过去。"};
        WarnEdit monthly = repeating(EveryMonth);
        // With the remind date 40 days on and the end 30 days on, the first firing would fall
        // after the end. Moving the end to 60 days makes it valid.
        monthly.remindDate = today.addDays(40);
        monthly.endDate = today.addDays(30);
        QTest::newRow("monthly from after its end")
            << monthly << QStringList{"提醒日期晚于截止日期。"};
        monthly.endDate = today.addDays(60);
        QTest::newRow("monthly within its range") << monthly << QStringList{};
    }
    void neverFires() {
        QFETCH(WarnEdit, edit);
        QFETCH(QStringList, why);
        // Every row is judged against the same now, 2026-05-04 10:00.
        QCOMPARE(NeverFires(edit, QDateTime(QDate(2026, 5, 4), QTime(10, 0))), why);
    }

    // The scheduler's state across a restart: per user, and a damaged value reads as none.
    void schedulerState() {
        const QDateTime last(QDate(2026, 5, 4), QTime(10, 0, 20));
        // With nothing saved, user 3 reads as an invalid time. A second save replaces the first,
        // and user 4 stays unset.
        QVERIFY(!LoadLastWarnCheck(3)->isValid());
        QVERIFY(SaveLastWarnCheck(3, last));
        QVERIFY(SaveLastWarnCheck(3, last.addSecs(60)));
        QCOMPARE(*LoadLastWarnCheck(3), last.addSecs(60));
        QVERIFY(!LoadLastWarnCheck(4)->isValid());

        // The snoozes keep their time, their text with its newline and quotes, and their reminder
        // ids. An entry with empty text and no ids also comes back.
        const QList<WarnSnooze> later = {{last.addSecs(600), "开会\n\"带\"笔记本", {2, 5}},
                                         {last.addDays(1), "", {}}};
        QVERIFY(SaveWarnSnoozes(3, later));
        const auto read = LoadWarnSnoozes(3);
        QCOMPARE(read->size(), 2);
        QCOMPARE(read->at(0).at, later[0].at);
        QCOMPARE(read->at(0).text, later[0].text);
        QCOMPARE(read->at(0).warnIds, later[0].warnIds);
        QVERIFY(LoadWarnSnoozes(4)->isEmpty());
        // Here the stored value is overwritten with a cut-off text. Loading then succeeds with no
        // snoozes rather than failing.
        SqlExec("Update tblOptions Set FValue='[{\"at\":' Where FOption='WarnLater'");
        QVERIFY(LoadWarnSnoozes(3)->isEmpty());
    }
};

// No GUI is needed; the tool runs as a separate process.
QTEST_GUILESS_MAIN(TestWarnRecords)
#include "tst_warnrecords.moc"
