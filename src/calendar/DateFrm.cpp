/*
 * The calendar window. Panel1 holds a year control linked to a month control; below it, Label1 and
 * Label2 spell out the selected day in Gregorian and lunar text, with a today panel and two
 * buttons at the bottom. The month control's click and its year and month changes refill the two
 * labels. Keyboard shortcuts move the selection through kmwYearCtrl1. The same class is the
 * modeless tray window and, through showModal and ExecuteSelectDate, the date picker. Button1 sets
 * confirmed_ only while a modal run is in progress, and showModal returns that flag once execModal
 * ends.
 */
#include "DateFrm.h"

#include "core/Clock.h"
#include "gui/kmwDateCtrl.h"

#include <QApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

TDateForm::TDateForm(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("DateForm"));
    setWindowTitle(tr("万年历"));
    // A dialog's frame: no minimise or maximise box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The two panels take the window's colour, whatever the skin makes it (an invalid colour).
    const QColor face;

    Panel1 = new TkmwPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setBevels(TkmwPanel::Bevel::Lowered, TkmwPanel::Bevel::None);
    Panel1->setColor(face);

    kmwMonthCtrl1 = new TkmwMonthCtrl(Panel1);
    kmwMonthCtrl1->setObjectName(QStringLiteral("kmwMonthCtrl1"));
    kmwMonthCtrl1->setSelectColor(kmwColors::MoneyGreen);
    kmwMonthCtrl1->setEventColor(kmwColors::InfoBk);
    kmwMonthCtrl1->setHeaderColor(kmwColors::Yellow);
    kmwMonthCtrl1->setDateCtrlColor(kmwColors::White);
    kmwMonthCtrl1->move(1, 33);

    kmwYearCtrl1 = new TkmwYearCtrl(Panel1);
    kmwYearCtrl1->setObjectName(QStringLiteral("kmwYearCtrl1"));
    kmwYearCtrl1->setColor(kmwColors::SkyBlue);
    kmwYearCtrl1->setGeometry(1, 1, 284, 33);
    // Linking the two controls lets the year control's ShowDate, day moves and month turns act on
    // the calendar shown below it.
    kmwYearCtrl1->setMonthCtrl(kmwMonthCtrl1);
    // Sized to what it holds and its bevel.
    Panel1->setGeometry(0, 0, kmwMonthCtrl1->geometry().right() + 2,
                        kmwMonthCtrl1->geometry().bottom() + 2);

    auto* solar = new QLabel(tr("公历"), this);
    solar->setObjectName(QStringLiteral("Label3"));
    solar->setGeometry(8, 228, 28, 16);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(38, 228, 244, 16);
    auto* lunar = new QLabel(tr("农历"), this);
    lunar->setObjectName(QStringLiteral("Label4"));
    lunar->setGeometry(8, 249, 28, 16);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(38, 249, 246, 16);

    Panel2 = new TkmwPanel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setBevels(TkmwPanel::Bevel::Lowered, TkmwPanel::Bevel::None);
    Panel2->setColor(face);
    Panel2->setCaptionColor(kmwColors::Maroon);
    Panel2->setCaption(tr("今天是：") + Today().toString(QStringLiteral("yyyy-MM-dd")));
    Panel2->setGeometry(6, 274, 132, 25);

    Button1 = new QPushButton(tr("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setGeometry(144, 274, 66, 25);
    Button2 = new QPushButton(tr("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(214, 274, 66, 25);

    connect(kmwMonthCtrl1, &TkmwMonthCtrl::DateCtrlClick, this,
            &TDateForm::kmwMonthCtrl1DateCtrlClick);
    connect(kmwMonthCtrl1, &TkmwMonthCtrl::OnYearChange, this, &TDateForm::kmwMonthCtrl1YearChange);
    connect(kmwMonthCtrl1, &TkmwMonthCtrl::OnMonthChange, this,
            &TDateForm::kmwMonthCtrl1MonthChange);
    connect(Panel2, &TkmwPanel::DblClick, this, &TDateForm::Panel2DblClick);
    connect(Button1, &QPushButton::clicked, this, &TDateForm::Button1Click);
    // Button2 only closes the window. In the picker that leaves confirmed_ false, so
    // ExecuteSelectDate answers an invalid date.
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);

    // The keyboard walks the days: the arrows by a day or a week, PgUp and PgDn by a month.
    // Shortcuts rather than key handlers, because a focused button would take the arrows to
    // move the focus. While a year is being typed the arrows are the edit's.
    const auto onKey = [this](QKeyCombination key, auto action) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    const auto moveDay = [this](int days) {
        // While the year entry is open the shortcut does nothing, so the arrows do not move the
        // day behind the user's typing.
        if (!kmwYearCtrl1->isYearEntryOpen()) kmwYearCtrl1->moveDay(days);
    };
    onKey(Qt::Key_Left, [moveDay] { moveDay(-1); });
    onKey(Qt::Key_Right, [moveDay] { moveDay(1); });
    onKey(Qt::Key_Up, [moveDay] { moveDay(-7); });
    onKey(Qt::Key_Down, [moveDay] { moveDay(7); });
    onKey(Qt::Key_PageUp, [this] { kmwYearCtrl1->priorMonth(); });
    onKey(Qt::Key_PageDown, [this] { kmwYearCtrl1->nextMonth(); });

    setClientSize(286, 307);
}

void TDateForm::fillLabels() {
    // Both lines are read from the month control's current day, after a year or month change has
    // moved it.
    Label1->setText(kmwMonthCtrl1->currDateText());
    Label2->setText(kmwMonthCtrl1->currLunarDateText());
}

void TDateForm::ShowDate(QDate date) {
    // An invalid date falls back to today before it reaches the year control, which then never
    // sees an invalid QDate.
    kmwYearCtrl1->ShowDate(date.isValid() ? date : Today());
    fillLabels();
}

void TDateForm::showToday() {
    ShowDate(Today());
}

void TDateForm::kmwMonthCtrl1DateCtrlClick(TkmwDateCtrl* DateCtrl) {
    // The clicked day control spells itself out directly, since it is the day just chosen.
    Label1->setText(DateCtrl->dateText());
    Label2->setText(DateCtrl->lunarDateText());
}

void TDateForm::kmwMonthCtrl1YearChange(int) {
    fillLabels();
}

void TDateForm::kmwMonthCtrl1MonthChange(int) {
    fillLabels();
}

void TDateForm::Panel2DblClick() {
    kmwYearCtrl1->ShowDate(Today());
}

void TDateForm::Button1Click() {
    // Only the picker has something to confirm.
    if (!inModalRun()) return;
    confirmed_ = true;
    close();
}

bool TDateForm::showModal() {
    // Reset first, so a confirmation from an earlier run cannot carry over into this one.
    confirmed_ = false;
    execModal();
    return confirmed_;
}

void TDateForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            // Escape acts exactly like 取消: the window closes without confirming.
            Button2->click();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter presses the button that has the focus, else the default button.
            if (auto* b = qobject_cast<QPushButton*>(focusWidget()))
                b->click();
            else
                Button1->click();
            return;
        default:
            TBaseForm::keyPressEvent(event);
    }
}

// The form lives on this stack frame, so delete-on-close is turned off; freeing a stack object
// when it closes would destroy it twice.
QDate ExecuteSelectDate(QDate ADate) {
    TDateForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.ShowDate(ADate);
    // A cancelled or closed picker answers an invalid QDate rather than the day that happened to
    // be selected.
    if (!form.showModal()) return QDate();
    return form.kmwMonthCtrl1->SelectedDate();
}
