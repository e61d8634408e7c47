#pragma once
// The perpetual calendar "万年历": a month calendar with lunar dates and two lines that spell
// out the selected day. The same window is the tray's calendar (modeless, freed when closed)
// and the modal date picker ExecuteSelectDate. The arrow keys move the selected day by a day or
// a week, PgUp and PgDn turn the month.

#include "gui/BaseFrm.h"

#include <QDate>

class QLabel;
class QPushButton;
class TkmwDateCtrl;
class TkmwMonthCtrl;
class TkmwPanel;
class TkmwYearCtrl;

class TDateForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TDateForm(QWidget* owner = nullptr);

    // Shows today's month with today selected and fills Label1 and Label2; call it before the
    // window is shown from the tray menu.
    void showToday();
    // Shows the month of `date` (today when invalid) with that day selected and fills Label1
    // and Label2.
    void ShowDate(QDate date);
    // Shows the window modally until it closes; true when the user confirmed with Button1.
    // The window is not freed on close while this runs.
    bool showModal();

    TkmwPanel* Panel1;
    TkmwYearCtrl* kmwYearCtrl1;
    TkmwMonthCtrl* kmwMonthCtrl1;
    QLabel* Label1;  // the selected day, Gregorian: "2006年1月24日"
    QLabel* Label2;  // the selected day, lunar: "农历贰零零伍年(乙酉鸡年)腊月廿五"
    TkmwPanel* Panel2;     // "今天是：2006-01-24"; a double click goes to today
    QPushButton* Button1;  // "确定(&O)": confirms the picker; no effect in the tray window
    QPushButton* Button2;  // "取消(&C)": closes

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void kmwMonthCtrl1DateCtrlClick(TkmwDateCtrl* DateCtrl);
    void kmwMonthCtrl1YearChange(int Year);
    void kmwMonthCtrl1MonthChange(int Month);
    void Panel2DblClick();
    void Button1Click();
    void fillLabels();

    bool confirmed_ = false;
};

// The modal date picker: opens on the month of `ADate` with its day selected and answers the
// selected day when the user confirms, an invalid QDate ("no date chosen") when the user
// cancels or closes the window. An invalid `ADate` opens on today.
QDate ExecuteSelectDate(QDate ADate);
