// The calendar window "万年历" in both roles: the tray's modeless window and the modal date
// picker ExecuteSelectDate.

#include "calendar/DateFrm.h"
#include "core/Clock.h"
#include "gui/kmwDateCtrl.h"
#include "support/ModalDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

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
