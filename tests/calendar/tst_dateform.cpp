// The calendar window "万年历" in both roles: the tray's modeless window and the modal date
// picker ExecuteSelectDate; its keyboard, and its fixed colours under every skin.

#include "calendar/DateFrm.h"
#include "core/Clock.h"
#include "gui/kmwDateCtrl.h"
#include "support/ModalDriver.h"
#include "support/Skins.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace {

const QDate Now_{2010, 5, 17};

TkmwDateCtrl* CellOf(TkmwMonthCtrl* grid, int day) {
    for (int j = 1; j <= TkmwMonthCtrl::CellCount; ++j)
        if (grid->cell(j)->day() == day) return grid->cell(j);
    return nullptr;
}

void Click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
}

// The contrast ratio of two colours as the accessibility guidelines define it (4.5 and more
// reads comfortably).
double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto ch = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

class TestDateForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SetClockForTests([] { return QDateTime(Now_, QTime(23, 59)); });
    }
    void cleanupTestCase() { SetClockForTests({}); }

    // The tray menu's way to open the window.
    void trayWindow() {
        QPointer<TDateForm> f = new TDateForm();
        f->showToday();
        QCOMPARE(f->Label1->text(), "2010年5月17日");
        QCOMPARE(f->Label2->text(), "农历贰零壹零年(庚寅虎年)四月初四");
        QCOMPARE(f->Panel2->caption(), "今天是：2010-05-17");
        QCOMPARE(f->windowTitle(), "万年历");
        f->show();
        QCOMPARE(f->size(), QSize(286, 307));
        QVERIFY(f->testAttribute(Qt::WA_DeleteOnClose));

        // The labels follow the selection, the arrows and a typed year.
        Click(CellOf(f->kmwMonthCtrl1, 3)->dateLabel());
        QCOMPARE(f->Label1->text(), "2010年5月3日");
        QCOMPARE(f->Label2->text(), "农历贰零壹零年(庚寅虎年)三月二十");
        Click(f->kmwYearCtrl1->nextButton());
        QCOMPARE(f->Label1->text(), "2010年6月3日");
        Click(f->kmwYearCtrl1->yearLabel());
        QTest::keyClicks(f->kmwYearCtrl1->yearEdit(), "2006");
        QTest::keyClick(f->kmwYearCtrl1->yearEdit(), Qt::Key_Return);
        QCOMPARE(f->Label1->text(), "2006年6月3日");
        QCOMPARE(f->Label2->text(), "农历贰零零陆年(丙戌狗年)五月初八");
        QVERIFY(f->isVisible());  // Enter in the year ended the entry, nothing else

        // A double click on the "today" line goes back to today.
        QTest::mouseDClick(f->Panel2, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(f->kmwMonthCtrl1->SelectedDate(), Now_);
        QCOMPARE(f->Label1->text(), "2010年5月17日");

        // OK has nothing to confirm here; Cancel closes and frees the window.
        f->Button1->click();
        QVERIFY(f->isVisible());
        f->Button2->click();
        QTRY_VERIFY(f.isNull());
    }

    // The calendar's own colours hold under every skin: what a skin's style sheet says about
    // widgets in general must not reach the figures, the week-day names or the bar.
    void fixedColoursUnderSkins_data() {
        AddSkinRows();
        QTest::newRow("a skin that restyles every widget and label")
            << "QWidget { color: #ffffff; background: #000000; font-size: 30px; }"
               " QLabel { color: #ff0000; background: #0000ff; border: 2px solid #ff00ff;"
               " padding: 6px; }"
               " QToolButton { color: #ff0000; background: #000000; }";
    }
    void fixedColoursUnderSkins() {
        QFETCH(QString, styleSheet);
        AppliedSkin skin(styleSheet);
        QPointer<TDateForm> f = new TDateForm();
        f->showToday();
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        const QImage shot = f->grab().toImage();
        const auto at = [&](QWidget* w, QPoint p) { return shot.pixelColor(w->mapTo(f, p)); };

        // Day 10 is neither selected nor marked: a white cell, the day in maroon, the lunar day
        // in black.
        using namespace kmwColors;
        TkmwDateCtrl* cell = CellOf(f->kmwMonthCtrl1, 10);
        QCOMPARE(at(cell, {3, 3}), White);
        QVERIFY(InkPixels(shot, AreaIn(f, cell->dateLabel()), Maroon, White) >= 20);
        QVERIFY(InkPixels(shot, AreaIn(f, cell->lunarDateLabel()), Black, White) >= 10);
        // The week-day names: black on yellow.
        auto* sunday = f->kmwMonthCtrl1->findChild<TkmwPanel*>("Header1");
        QVERIFY(sunday);
        QCOMPARE(at(sunday, {3, 3}), Yellow);
        QVERIFY(InkPixels(shot, AreaIn(f, sunday), Black, Yellow) >= 10);
        // The bar: green year and month on sky blue, black arrows.
        TkmwYearCtrl* bar = f->kmwYearCtrl1;
        QCOMPARE(at(bar, {3, 3}), SkyBlue);
        QVERIFY(InkPixels(shot, AreaIn(f, bar->yearLabel()), Green, SkyBlue) >= 20);
        QVERIFY(InkPixels(shot, AreaIn(f, bar->monthLabel()), Green, SkyBlue) >= 10);
        QVERIFY(InkPixels(shot, AreaIn(f, bar->nextButton()), Black, SkyBlue) >= 6);
        QCOMPARE(at(bar->nextButton(), {2, 2}), SkyBlue);
        // The "today" line: maroon, on a background it can be read on.
        const QColor behind = at(f->Panel2, {3, 3});
        QVERIFY2(Contrast(behind, Maroon) >= 4.5, qPrintable(behind.name()));
        QVERIFY(InkPixels(shot, AreaIn(f, f->Panel2), Maroon, behind) >= 20);
        f->close();
    }

    // The arrows move the selected day by a day or a week, PgUp and PgDn by a month, also
    // across months and years and whatever button has the focus; the labels follow. The day
    // chosen survives a shorter month.
    void keyboard_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("selected");
        QTest::newRow("right, a day") << QDate(2010, 5, 17) << "Right" << QDate(2010, 5, 18);
        QTest::newRow("left, into the month before")
            << QDate(2010, 5, 1) << "Left" << QDate(2010, 4, 30);
        QTest::newRow("up, a week") << QDate(2010, 5, 17) << "Up" << QDate(2010, 5, 10);
        QTest::newRow("up, into the year before")
            << QDate(2010, 1, 3) << "Up" << QDate(2009, 12, 27);
        QTest::newRow("down, into the next month")
            << QDate(2010, 5, 28) << "Down" << QDate(2010, 6, 4);
        QTest::newRow("left at the first day of year 1")
            << QDate(1, 1, 1) << "Left" << QDate(1, 1, 1);
        QTest::newRow("PgDn twice from 31 January")
            << QDate(2010, 1, 31) << "PgDn PgDn" << QDate(2010, 3, 31);
        QTest::newRow("PgDn to February") << QDate(2010, 1, 31) << "PgDn" << QDate(2010, 2, 28);
        QTest::newRow("PgUp from March 31, then back")
            << QDate(2010, 3, 31) << "PgUp PgDn" << QDate(2010, 3, 31);
        QTest::newRow("PgUp into the year before")
            << QDate(2010, 1, 15) << "PgUp" << QDate(2009, 12, 15);
        QTest::newRow("a day moved in February is a new choice")
            << QDate(2010, 1, 31) << "PgDn Left PgDn" << QDate(2010, 3, 27);
    }
    void keyboard() {
        QFETCH(QDate, start);
        QFETCH(QString, keys);
        QFETCH(QDate, selected);
        QPointer<TDateForm> f = new TDateForm();
        f->ShowDate(start);
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        f->Button2->setFocus();  // a focused button must not take the arrows
        const QHash<QString, Qt::Key> names{{"Left", Qt::Key_Left},   {"Right", Qt::Key_Right},
                                            {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down},
                                            {"PgUp", Qt::Key_PageUp}, {"PgDn", Qt::Key_PageDown}};
        for (const QString& key : keys.split(' ')) QTest::keyClick(f->Button2, names.value(key));
        QCOMPARE(f->kmwMonthCtrl1->SelectedDate(), selected);
        QCOMPARE(f->kmwYearCtrl1->yearLabel()->text(), QString::number(selected.year()));
        QCOMPARE(f->kmwYearCtrl1->monthLabel()->text(), QString::number(selected.month()) + "月");
        QCOMPARE(f->Label1->text(), CellOf(f->kmwMonthCtrl1, selected.day())->dateText());
        QCOMPARE(f->Label2->text(), CellOf(f->kmwMonthCtrl1, selected.day())->lunarDateText());
        QVERIFY(f->Button2->hasFocus());
        delete f.data();
    }

    // While a year is typed, Left and Right move in the edit, not through the days.
    void arrowsInTheYearEntry() {
        QPointer<TDateForm> f = new TDateForm();
        f->ShowDate(QDate(2010, 5, 17));
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        f->kmwYearCtrl1->startYearEntry();
        QLineEdit* e = f->kmwYearCtrl1->yearEdit();
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClick(e, Qt::Key_Left);
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), "200");
        QCOMPARE(f->kmwMonthCtrl1->SelectedDate(), QDate(2010, 5, 17));
        delete f.data();
    }

    void picker_data() {
        QTest::addColumn<QDate>("given");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QDate>("answer");
        const QDate d(2006, 1, 24);
        QTest::newRow("confirmed unchanged") << d << "ok" << d;
        QTest::newRow("Enter confirms") << d << "enter" << d;
        QTest::newRow("another day confirmed") << d << "day10" << QDate(2006, 1, 10);
        QTest::newRow("typed year, then confirmed") << d << "year" << QDate(2008, 1, 24);
        QTest::newRow("cancelled") << d << "cancel" << QDate();
        QTest::newRow("Escape") << d << "escape" << QDate();
        QTest::newRow("window closed") << d << "close" << QDate();
        QTest::newRow("no date opens on today") << QDate() << "ok" << Now_;
    }
    void picker() {
        QFETCH(QDate, given);
        QFETCH(QString, action);
        bool shownRight = false;
        OnModal<TDateForm>([&](TDateForm* f) {
            const QDate start = given.isValid() ? given : Now_;
            shownRight =
                f->kmwMonthCtrl1->SelectedDate() == start &&
                f->Label1->text() == CellOf(f->kmwMonthCtrl1, start.day())->dateText() &&
                f->Label2->text() == CellOf(f->kmwMonthCtrl1, start.day())->lunarDateText();
            if (action == "ok") {
                f->Button1->click();
            } else if (action == "enter") {
                QTest::keyClick(f, Qt::Key_Return);
            } else if (action == "day10") {
                Click(CellOf(f->kmwMonthCtrl1, 10)->dateLabel());
                f->Button1->click();
            } else if (action == "year") {
                f->kmwYearCtrl1->startYearEntry();
                QLineEdit* e = f->kmwYearCtrl1->yearEdit();
                QTest::keyClicks(e, "2008");
                QTest::keyClick(e, Qt::Key_Return);  // ends the entry, does not confirm
                shownRight = shownRight && f->isVisible();
                f->Button1->click();
            } else if (action == "cancel") {
                f->Button2->click();
            } else if (action == "escape") {
                QTest::keyClick(f, Qt::Key_Escape);
            } else {
                f->close();
            }
        });
        QTEST(ExecuteSelectDate(given), "answer");
        QVERIFY(shownRight);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestDateForm)
#include "tst_dateform.moc"
