// The calendar controls: the day cells' texts, the month grid's layout and selection, the
// navigation bar's buttons, year entry, month menu and double click.

#include "core/Clock.h"
#include "gui/kmwDateCtrl.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The fixed "today" that initTestCase makes the clock return: 17 May 2010. Because of it, a new
// cell shows this date, year entry opens on 2010, and a double click lands on month 5 of 2010.
const QDate Now_{2010, 5, 17};

// A bar over a grid, linked, shown on `date`.
struct Calendar {
    // Builds a top widget with the grid placed 33 pixels down and the bar above it. ShowDate comes
    // last, after setMonthCtrl, so the grid is already linked when the bar shows the date. The top
    // widget is shown so that simulated mouse clicks reach visible child widgets.
    explicit Calendar(QDate date) {
        // Only the top widget is owned here. The grid and the bar are created as its children, so
        // Qt deletes them along with it when the Calendar goes away.
        top = std::make_unique<QWidget>();
        grid = new TkmwMonthCtrl(top.get());
        grid->move(0, 33);
        bar = new TkmwYearCtrl(top.get());
        bar->setMonthCtrl(grid);
        top->resize(284, 219);
        top->show();
        bar->ShowDate(date);
    }
    // Scans cells 1 to CellCount, a 1-based index, and returns the first cell whose day() matches.
    // Empty cells report day 0, so a request for day 0 would return the first empty cell. A day
    // the shown month lacks returns nullptr, so ClickDay must only be given days of the shown
    // month.
    TkmwDateCtrl* CellOf(int day) const {
        for (int j = 1; j <= TkmwMonthCtrl::CellCount; ++j)
            if (grid->cell(j)->day() == day) return grid->cell(j);
        return nullptr;
    }
    // A plain left click at (5, 5) inside the widget, with no modifier keys.
    void Click(QWidget* w) const { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); }
    // Clicks the cell's date label rather than the cell itself, because the label is the part that
    // takes the click.
    void ClickDay(int day) const { Click(CellOf(day)->dateLabel()); }

    std::unique_ptr<QWidget> top;
    // Not owned, like bar; both live exactly as long as top.
    TkmwMonthCtrl* grid;
    TkmwYearCtrl* bar;
};

}  // namespace

class TestDateCtrl : public QObject {
    Q_OBJECT

private slots:
    // Installs a clock that returns Now_ at 9:30, so every test sees the same today.
    // cleanupTestCase hands an empty function back to remove it.
    void initTestCase() {
        SetClockForTests([] { return QDateTime(Now_, QTime(9, 30)); });
    }
    void cleanupTestCase() { SetClockForTests({}); }

    // Each row gives a date plus the day caption, lunar caption, full solar text and full lunar
    // text it must produce. On the first day of a lunar month the lunar caption shows the month
    // instead of the day, as with 29 January 2006. A solar term is appended to the lunar text but
    // not to the caption. A leap month shows only in the lunar text. Dates before 1901-01-01 or
    // after 2050-12-31 get empty lunar strings while the solar text stays.
    void cellTexts_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("lunarCaption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lunarText");
        QTest::newRow("ordinary day") << QDate(2006, 1, 24) << "24"
                                      << "廿五"
                                      << "2006年1月24日"
                                      << "农历贰零零伍年(乙酉鸡年)腊月廿五";
        QTest::newRow("lunar new year shows the month") << QDate(2006, 1, 29) << "29"
                                                        << "正月"
                                                        << "2006年1月29日"
                                                        << "农历贰零零陆年(丙戌狗年)正月初一";
        QTest::newRow("second day") << QDate(2006, 1, 30) << "30"
                                    << "初二"
                                    << "2006年1月30日"
                                    << "农历贰零零陆年(丙戌狗年)正月初二";
        QTest::newRow("solar term") << QDate(2006, 2, 4) << "4"
                                    << "初七"
                                    << "2006年2月4日"
                                    << "农历贰零零陆年(丙戌狗年)正月初七立春";
        QTest::newRow("eleventh month short form") << QDate(2033, 11, 22) << "22"
                                                   << "土月"
                                                   << "2033年11月22日"
                                                   << "农历贰零叁叁年(癸丑牛年)十一月初一小雪";
        QTest::newRow("leap eleventh month") << QDate(2033, 12, 22) << "22"
                                             << "土月"
                                             << "2033年12月22日"
                                             << "农历贰零叁叁年(癸丑牛年)闰十一月初一";
        QTest::newRow("ordinary month before a leap month") << QDate(2023, 2, 20) << "20"
                                                            << "二月"
                                                            << "2023年2月20日"
                                                            << "农历贰零贰叁年(癸卯兔年)二月初一";
        QTest::newRow("leap month") << QDate(2023, 3, 22) << "22"
                                    << "二月"
                                    << "2023年3月22日"
                                    << "农历贰零贰叁年(癸卯兔年)闰二月初一";
        QTest::newRow("first covered day") << QDate(1901, 1, 1) << "1"
                                           << "十一"
                                           << "1901年1月1日"
                                           << "农历壹玖零零年(庚子鼠年)十一月十一";
        QTest::newRow("last covered day") << QDate(2050, 12, 31) << "31"
                                          << "十八"
                                          << "2050年12月31日"
                                          << "农历贰零伍零年(庚午马年)十一月十八";
        QTest::newRow("before the tables") << QDate(1900, 12, 31) << "31"
                                           << ""
                                           << "1900年12月31日"
                                           << "";
        QTest::newRow("after the tables") << QDate(2051, 1, 1) << "1"
                                          << ""
                                          << "2051年1月1日"
                                          << "";
    }
    // A fresh cell must already hold today's date from the fixed clock. After setDate, the four
    // texts are checked, and each label's tooltip must equal its matching full text. Clear then
    // leaves an invalid date, day 0 and all four strings empty.
    void cellTexts() {
        QFETCH(QDate, date);
        TkmwDateCtrl cell;
        QCOMPARE(cell.date(), Now_);  // a new cell shows today
        cell.setDate(date);
        QCOMPARE(cell.day(), date.day());
        QTEST(cell.dateCaption(), "caption");
        QTEST(cell.lunarDateCaption(), "lunarCaption");
        QTEST(cell.dateText(), "text");
        QTEST(cell.lunarDateText(), "lunarText");
        QCOMPARE(cell.dateLabel()->toolTip(), cell.dateText());
        QCOMPARE(cell.lunarDateLabel()->toolTip(), cell.lunarDateText());

        cell.Clear();
        QVERIFY(!cell.date().isValid());
        QCOMPARE(cell.day(), 0);
        QVERIFY(cell.dateCaption().isEmpty() && cell.lunarDateCaption().isEmpty());
        QVERIFY(cell.dateText().isEmpty() && cell.lunarDateText().isEmpty());
    }

    // firstCell is the 1-based cell that holds day 1, and lastCell the one that holds the month's
    // last day. Weeks start on Sunday in cell 1. For example, 1 July 2006 is a Saturday, so it
    // goes in cell 7, and its 31 days end in cell 7 + 30 = 37. The year 1 and year 9999 rows test
    // the ends of the supported range.
    void cellLayout_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("firstCell");
        QTest::addColumn<int>("lastCell");
        QTest::newRow("2006-01 starts on Sunday") << 2006 << 1 << 1 << 31;
        QTest::newRow("2006-07 starts on Saturday, 31 days") << 2006 << 7 << 7 << 37;
        QTest::newRow("2015-02 fills four rows") << 2015 << 2 << 1 << 28;
        QTest::newRow("first month of year 1") << 1 << 1 << 2 << 32;
        QTest::newRow("last month of 9999") << 9999 << 12 << 4 << 34;
    }
    // Checks every cell in the grid. A cell j inside the range must hold day j - firstCell + 1:
    // for July 2006, cell 10 holds day 4 with caption "4". Every other cell must be cleared. The
    // QVERIFY2 message names the index of the failing cell.
    void cellLayout() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, firstCell);
        QFETCH(int, lastCell);
        TkmwMonthCtrl grid;
        grid.ShowMonth(year, month);
        QCOMPARE(grid.year(), year);
        QCOMPARE(grid.month(), month);
        for (int j = 1; j <= TkmwMonthCtrl::CellCount; ++j) {
            const TkmwDateCtrl* cell = grid.cell(j);
            if (j >= firstCell && j <= lastCell) {
                QCOMPARE(cell->date(), QDate(year, month, j - firstCell + 1));
                QCOMPARE(cell->dateCaption(), QString::number(j - firstCell + 1));
            } else {
                QVERIFY2(!cell->date().isValid() && cell->day() == 0,
                         qPrintable(QString::number(j)));
                QVERIFY(cell->dateCaption().isEmpty() && cell->lunarDateCaption().isEmpty());
                QVERIFY(cell->dateText().isEmpty() && cell->lunarDateText().isEmpty());
            }
        }
    }

    // Building the calendar on a date selects that date. The spy is attached afterwards, so it
    // counts only the clicks made below.
    void clickSelects() {
        Calendar c(QDate(2006, 1, 24));
        QCOMPARE(c.grid->SelectedDate(), QDate(2006, 1, 24));
        QSignalSpy clicks(c.grid, &TkmwMonthCtrl::DateCtrlClick);

        // January 2006 ends in cell 31: the cells after it hold nothing to select.
        c.Click(c.grid->cell(40));
        // A click on an empty cell emits nothing, leaves the selection where it was and keeps that
        // cell's plain colour.
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(c.grid->SelectedDate(), QDate(2006, 1, 24));
        QCOMPARE(c.grid->cell(40)->color(), c.grid->dateCtrlColor());

        // A click on day 10 emits DateCtrlClick once, with the clicked cell as its argument. It
        // moves the selection and updates day() and both current texts. The highlight moves to day
        // 10, and day 24 goes back to the plain colour.
        c.ClickDay(10);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.at(0).at(0).value<TkmwDateCtrl*>(), c.CellOf(10));
        QCOMPARE(c.grid->SelectedDate(), QDate(2006, 1, 10));
        QCOMPARE(c.grid->day(), 10);
        QCOMPARE(c.grid->currDateText(), "2006年1月10日");
        QCOMPARE(c.grid->currLunarDateText(), "农历贰零零伍年(乙酉鸡年)腊月十一");
        QCOMPARE(c.CellOf(10)->color(), c.grid->selectColor());
        QCOMPARE(c.CellOf(24)->color(), c.grid->dateCtrlColor());
    }

    // A day the new month lacks selects its last day, and the day chosen stays the control's.
    void shorterMonthSelectsLastDay_data() {
        // Each row gives a starting date, the year and month then set on the grid, and the date
        // that should end up selected. For example, 29 February 2004 moved to February 2005 must
        // select 28 February 2005.
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("selected");
        QTest::newRow("31st to February") << QDate(2006, 1, 31) << 2006 << 2 << QDate(2006, 2, 28);
        QTest::newRow("31st to a 30-day month")
            << QDate(2006, 5, 31) << 2006 << 6 << QDate(2006, 6, 30);
        QTest::newRow("29 Feb to a common year")
            << QDate(2004, 2, 29) << 2005 << 2 << QDate(2005, 2, 28);
        QTest::newRow("same day exists") << QDate(2006, 1, 30) << 2006 << 3 << QDate(2006, 3, 30);
    }
    // The year and month are set separately and straight on the grid. SelectedDate falls back to
    // the last day of the month, but day() still returns the start's day, for example 31 after
    // moving to February. currDateText must follow the cell that is actually selected.
    void shorterMonthSelectsLastDay() {
        QFETCH(QDate, start);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QDate, selected);
        Calendar c(start);
        c.grid->setYear(year);
        c.grid->setMonth(month);
        QCOMPARE(c.grid->SelectedDate(), selected);
        QCOMPARE(c.grid->day(), start.day());
        QCOMPARE(c.grid->currDateText(), c.CellOf(selected.day())->dateText());
        // Exactly one cell carries the highlight.
        int highlighted = 0;
        for (int j = 1; j <= TkmwMonthCtrl::CellCount; ++j)
            highlighted += c.grid->cell(j)->color() == c.grid->selectColor();
        QCOMPARE(highlighted, 1);
    }

    // Turning the months with the bar: the day chosen comes back in every month that has it;
    // a click makes a new choice. Steps: ">" and "<" are the bar's buttons, a number a click on
    // that day; `days` is the day selected after each step.
    void chosenDayComesBack_data() {
        // days has one entry per step. In "31 March back to January", the first "<" reaches
        // February, which has no 31st, so 28 is selected. The second reaches January, and 31 comes
        // back because the chosen day is still 31. In the last row, clicking 28 in February makes
        // 28 the chosen day, so the next ">" selects 28 March instead of 31.
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("days");
        QTest::newRow("31 January, February, March")
            << QDate(2006, 1, 31) << QStringList{">", ">"} << QList<int>{28, 31};
        QTest::newRow("31 March back to January")
            << QDate(2006, 3, 31) << QStringList{"<", "<"} << QList<int>{28, 31};
        QTest::newRow("31st through April to May")
            << QDate(2006, 3, 31) << QStringList{">", ">"} << QList<int>{30, 31};
        QTest::newRow("29 February of a leap year, into the next year")
            << QDate(2004, 2, 29) << QStringList{">", ">"} << QList<int>{29, 29};
        QTest::newRow("a click on the stand-in chooses it")
            << QDate(2006, 1, 31) << QStringList{">", "28", ">"} << QList<int>{28, 28, 28};
    }
    // Performs each step in order and records the selected day after it, so the whole sequence is
    // compared at once.
    void chosenDayComesBack() {
        QFETCH(QDate, start);
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, days);
        Calendar c(start);
        QList<int> seen;
        for (const QString& step : steps) {
            if (step == ">")
                c.Click(c.bar->nextButton());
            else if (step == "<")
                c.Click(c.bar->priorButton());
            else
                c.ClickDay(step.toInt());
            seen << c.grid->SelectedDate().day();
        }
        QCOMPARE(seen, days);
    }

    // Years outside 1 to 9999 and months outside 1 to 12 are ignored by setYear, setMonth and
    // ShowMonth alike. The shown month and the selection stay put, and neither change signal
    // fires. The spies are attached after construction, so only the calls below are counted.
    void outOfRangeIsIgnored() {
        Calendar c(QDate(2006, 1, 24));
        QSignalSpy years(c.grid, &TkmwMonthCtrl::OnYearChange);
        QSignalSpy months(c.grid, &TkmwMonthCtrl::OnMonthChange);
        c.grid->setYear(0);
        c.grid->setYear(10000);
        c.grid->setMonth(0);
        c.grid->setMonth(13);
        c.grid->ShowMonth(0, 5);
        c.grid->ShowMonth(10000, 5);
        c.grid->ShowMonth(2006, 13);
        QCOMPARE(c.grid->year(), 2006);
        QCOMPARE(c.grid->month(), 1);
        QCOMPARE(c.grid->SelectedDate(), QDate(2006, 1, 24));
        QCOMPARE(years.count() + months.count(), 0);
    }

    // MarkDays takes day numbers separated by '|'. "||" holds no number, so nothing is marked.
    // "|1|2|12|5|" marks days 1, 2, 12 and 5, but day 12 is selected, so it keeps the select
    // colour over the event colour.
    void marks() {
        Calendar c(QDate(2006, 1, 12));
        const QColor plain = c.grid->dateCtrlColor();
        c.grid->MarkDays("||");  // too short to name a day
        QCOMPARE(c.CellOf(1)->color(), plain);

        c.grid->MarkDays("|1|2|12|5|");
        QCOMPARE(c.CellOf(1)->color(), c.grid->eventColor());
        QCOMPARE(c.CellOf(5)->color(), c.grid->eventColor());
        QCOMPARE(c.CellOf(12)->color(), c.grid->selectColor());  // the selected day stays selected
        QCOMPARE(c.CellOf(3)->color(), plain);

        // A marked day, once selected and left again, shows its mark.
        c.ClickDay(2);
        // Selecting a marked day shows the select colour. Leaving it afterwards restores the event
        // colour, while day 12, left earlier, goes back to plain.
        QCOMPARE(c.CellOf(2)->color(), c.grid->selectColor());
        c.ClickDay(3);
        QCOMPARE(c.CellOf(2)->color(), c.grid->eventColor());
        QCOMPARE(c.CellOf(12)->color(), plain);

        // Clearing the marks while a marked day is selected keeps the highlight, and leaving
        // the day afterwards gives the plain colour back, not the old mark.
        c.ClickDay(5);
        // Clearing removes the marks, but the selected day 5 keeps its highlight. Once it is left,
        // it returns to plain, because its mark is gone.
        c.grid->ClearMarks();
        QCOMPARE(c.CellOf(5)->color(), c.grid->selectColor());
        QCOMPARE(c.CellOf(1)->color(), plain);
        c.ClickDay(6);
        QCOMPARE(c.CellOf(5)->color(), plain);

        // Another month starts unmarked.
        c.grid->MarkDays("|1|");
        // Marks belong to the month they were set on. Turning to February drops them, so day 1
        // there is plain.
        c.grid->setMonth(2);
        QCOMPARE(c.CellOf(1)->color(), plain);
    }

    // yearEvents and monthEvents are the expected counts of the two change signals. Crossing a
    // year boundary fires both signals, and moving within a year fires only the month signal. At
    // January of year 1 going back, or December of 9999 going forward, nothing moves and nothing
    // fires. Every row starts on the 15th, which every month has, so the selection is always
    // (year, month, 15).
    void navigation_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("yearEvents");
        QTest::addColumn<int>("monthEvents");
        QTest::newRow("<< within a year") << QDate(2006, 5, 15) << false << 2006 << 4 << 0 << 1;
        QTest::newRow("<< from January") << QDate(2006, 1, 15) << false << 2005 << 12 << 1 << 1;
        QTest::newRow("<< at January of year 1") << QDate(1, 1, 15) << false << 1 << 1 << 0 << 0;
        QTest::newRow("<< to January of year 1") << QDate(1, 2, 15) << false << 1 << 1 << 0 << 1;
        QTest::newRow(">> from December") << QDate(2005, 12, 15) << true << 2006 << 1 << 1 << 1;
        QTest::newRow(">> at December of 9999")
            << QDate(9999, 12, 15) << true << 9999 << 12 << 0 << 0;
        QTest::newRow(">> to December of 9999")
            << QDate(9999, 11, 15) << true << 9999 << 12 << 0 << 1;
    }
    // One click on the prior or next button. The test then checks the grid, the bar's year label
    // (the bare number), its month label (the number followed by 月), the selection, and both
    // signal counts.
    void navigation() {
        QFETCH(QDate, start);
        QFETCH(bool, forward);
        QFETCH(int, year);
        QFETCH(int, month);
        Calendar c(start);
        QSignalSpy years(c.grid, &TkmwMonthCtrl::OnYearChange);
        QSignalSpy months(c.grid, &TkmwMonthCtrl::OnMonthChange);
        c.Click(forward ? c.bar->nextButton() : c.bar->priorButton());
        QCOMPARE(c.grid->year(), year);
        QCOMPARE(c.grid->month(), month);
        QCOMPARE(c.bar->yearLabel()->text(), QString::number(year));
        QCOMPARE(c.bar->monthLabel()->text(), QString::number(month) + "月");
        QCOMPARE(c.grid->SelectedDate(), QDate(year, month, 15));
        QTEST(int(years.count()), "yearEvents");
        QTEST(int(months.count()), "monthEvents");
    }

    // What the year edit lets through and what the typed text becomes. Every row starts the
    // entry with a click on the year (today's, 2010), types over it and ends the entry.
    void yearEntry_data() {
        // typed is the text typed in, where "<bs>" stands for a single Backspace. end is how the
        // entry closes: Return, a click on the bar away from the edit, or the prior or next
        // button. edit is the text the edit must hold before the entry ends. The rows show that
        // letters and spaces are dropped, at most four characters are kept, and 0 becomes year 1.
        // In the last two rows, the button only closes the entry: the typed year is applied and
        // the month stays 5.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("year");
        QTest::newRow("a year") << "1999"
                                << "enter"
                                << "1999" << 1999;
        QTest::newRow("letters and spaces are dropped") << "a1 b9c"
                                                        << "enter"
                                                        << "19" << 19;
        QTest::newRow("only letters leave the year") << "abc"
                                                     << "enter"
                                                     << "2010" << 2010;
        QTest::newRow("a dot is no number") << "."
                                            << "enter"
                                            << "." << 2006;
        QTest::newRow("a percent sign is no number") << "7%"
                                                     << "bar"
                                                     << "7%" << 2006;
        QTest::newRow("nothing is no number") << "<bs>"
                                              << "bar"
                                              << "" << 2006;
        QTest::newRow("zero becomes 1") << "0"
                                        << "enter"
                                        << "0" << 1;
        QTest::newRow("at most four digits") << "12345"
                                             << "enter"
                                             << "1234" << 1234;
        QTest::newRow("<< only ends the entry") << "1888"
                                                << "prior"
                                                << "1888" << 1888;
        QTest::newRow(">> only ends the entry") << "1888"
                                                << "next"
                                                << "1888" << 1888;
    }
    // A click on the year label opens the entry: the edit, hidden until then, shows the current
    // year. The month spy is attached after typing, so it counts only what ending the entry does.
    // No row may change the month.
    void yearEntry() {
        QFETCH(QString, typed);
        QFETCH(QString, end);
        QFETCH(QString, edit);
        QFETCH(int, year);
        Calendar c(Now_);
        QLineEdit* e = c.bar->yearEdit();
        QVERIFY(!e->isVisible());
        c.Click(c.bar->yearLabel());
        QVERIFY(c.bar->isYearEntryOpen());
        QCOMPARE(e->text(), "2010");
        QCOMPARE(e->y(), 7);

        // Typing "1999" gives "1999", not "20101999", so the year text is all selected when the
        // entry opens. For the same reason, a single Backspace empties the edit.
        if (typed == "<bs>")
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, typed);
        QCOMPARE(e->text(), edit);

        QSignalSpy months(c.grid, &TkmwMonthCtrl::OnMonthChange);
        if (end == "enter")
            QTest::keyClick(e, Qt::Key_Return);
        else if (end == "bar")
            QTest::mouseClick(c.bar, Qt::LeftButton, {}, QPoint(60, 16));
        else
            c.Click(end == "prior" ? c.bar->priorButton() : c.bar->nextButton());
        QVERIFY(!c.bar->isYearEntryOpen());
        QCOMPARE(c.bar->yearLabel()->text(), QString::number(year));
        QCOMPARE(c.grid->year(), year);
        QCOMPARE(c.grid->month(), 5);
        QCOMPARE(months.count(), 0);
    }

    // Starts one year below the top of the range, so the first up click reaches 9999 and the
    // second one stays there. The arrow buttons are found by their object names.
    void yearEntryArrowsAndInputMethod() {
        Calendar c(QDate(9998, 3, 1));
        c.bar->startYearEntry();
        QLineEdit* e = c.bar->yearEdit();
        auto* up = c.bar->findChild<QToolButton*>("btnUp");
        auto* down = c.bar->findChild<QToolButton*>("btnDown");
        QVERIFY(up && down && up->isVisible());
        up->click();
        QCOMPARE(e->text(), "9999");
        up->click();
        QCOMPARE(e->text(), "9999");
        down->click();
        QCOMPARE(e->text(), "9998");

        // Chinese (or full-width) text from an input method is not a year either.
        e->setText("12");
        e->setCursorPosition(2);
        QInputMethodEvent chinese;
        chinese.setCommitString("二〇");
        QCoreApplication::sendEvent(e, &chinese);
        QCOMPARE(e->text(), "12");
        QInputMethodEvent digits;
        digits.setCommitString("34");
        QCoreApplication::sendEvent(e, &digits);
        QCOMPARE(e->text(), "1234");

        // A click on the bar when no entry is open changes nothing.
        c.bar->endYearEntry();
        QCOMPARE(c.grid->year(), 1234);
        QTest::mouseClick(c.bar, Qt::LeftButton, {}, QPoint(60, 16));
        QCOMPARE(c.grid->year(), 1234);
    }

    // The menu holds twelve actions, 一月 through 十二月. A click on the month label pops it up; QTRY
    // waits, because the popup need not show at once. Triggering the fourth action switches to
    // April with the year unchanged. Since the chosen day is 31, the selection falls to 30 April,
    // and exactly one month signal fires.
    void monthMenu() {
        Calendar c(QDate(2006, 1, 31));
        QMenu* menu = c.bar->monthMenu();
        const QList<QAction*> items = menu->actions();
        QCOMPARE(items.size(), 12);
        QCOMPARE(items.first()->text(), "一月");
        QCOMPARE(items.last()->text(), "十二月");

        QTest::mouseClick(c.bar->monthLabel(), Qt::LeftButton);
        QTRY_VERIFY(menu->isVisible());
        QSignalSpy months(c.grid, &TkmwMonthCtrl::OnMonthChange);
        items.at(3)->trigger();  // "四月"
        // Hidden by hand so that no popup stays open once the test ends.
        menu->hide();
        QCOMPARE(c.bar->monthLabel()->text(), "4月");
        QCOMPARE(c.grid->month(), 4);
        QCOMPARE(c.grid->year(), 2006);
        QCOMPARE(c.grid->SelectedDate(), QDate(2006, 4, 30));
        QCOMPARE(months.count(), 1);
    }

    // clickDay 0 means no click before the double click. The middle row starts in May 2010 and
    // clicks the 31st, so the chosen day differs from today's 17 even though the month is today's.
    void doubleClickGoesToToday_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("clickDay");
        QTest::newRow("another year") << QDate(2006, 1, 24) << 0;
        QTest::newRow("this month, another day clicked") << QDate(2010, 5, 2) << 31;
        QTest::newRow("showing today") << Now_ << 0;
    }
    // A double click on the bar away from its buttons and labels goes to today: it selects Now_
    // and shows 2010 and 5月 in the labels. The year spy is attached after the optional click, so
    // it fires once only when the start year differs from 2010.
    void doubleClickGoesToToday() {
        QFETCH(QDate, start);
        QFETCH(int, clickDay);
        Calendar c(start);
        if (clickDay) c.ClickDay(clickDay);
        QSignalSpy years(c.grid, &TkmwMonthCtrl::OnYearChange);
        QTest::mouseDClick(c.bar, Qt::LeftButton, {}, QPoint(60, 16));
        QCOMPARE(c.grid->SelectedDate(), Now_);
        QCOMPARE(c.bar->yearLabel()->text(), "2010");
        QCOMPARE(c.bar->monthLabel()->text(), "5月");
        QCOMPARE(int(years.count()), start.year() != Now_.year() ? 1 : 0);
    }
};

// QTEST_MAIN creates a full QApplication, which the widgets need. The moc include is required
// because the Q_OBJECT class sits in this .cpp file.
QTEST_MAIN(TestDateCtrl)
#include "tst_datectrl.moc"
