#pragma once
// The month calendar with lunar dates: one day cell (TkmwDateCtrl), a month grid of 7 weekday
// headers over 42 cells (TkmwMonthCtrl) and the navigation bar above it (TkmwYearCtrl).
//
// Dates are QDate; an invalid QDate is the empty value (an empty cell, no selection).
// Lunar texts exist for 1901 to 2050 only; cells of other years show the Gregorian day alone.

#include <QColor>
#include <QDate>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

// The classic colours the calendar is drawn in.
namespace kmwColors {
inline const QColor White{255, 255, 255};
inline const QColor Black{0, 0, 0};
inline const QColor Maroon{128, 0, 0};
inline const QColor Green{0, 128, 0};
inline const QColor Yellow{255, 255, 0};
inline const QColor MoneyGreen{192, 220, 192};
inline const QColor SkyBlue{166, 202, 240};
inline const QColor InfoBk{255, 255, 225};
}  // namespace kmwColors

// A plain panel: a background colour, an outer and an inner one-pixel bevel and an optional
// centred caption. The base of the calendar's controls and of the calendar window's panels.
class TkmwPanel : public QWidget {
    Q_OBJECT
public:
    enum class Bevel { None, Raised, Lowered };

    explicit TkmwPanel(QWidget* parent = nullptr);

    QColor Color() const { return color_; }
    void SetColor(const QColor& c);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& text);
    void SetCaptionColor(const QColor& c);
    void SetBevels(Bevel outer, Bevel inner);
    // Width taken by the bevels on each side: children are placed inside it.
    int BorderWidth() const;

signals:
    void Click();
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QColor color_;
    QColor captionColor_;
    QString caption_;
    Bevel outer_ = Bevel::Raised;
    Bevel inner_ = Bevel::None;
    bool pressed_ = false;
};

// One day cell: the Gregorian day large, the lunar day (or the month name on the first day of
// a lunar month) small on the right. The tooltips carry the full texts.
class TkmwDateCtrl : public TkmwPanel {
    Q_OBJECT
public:
    explicit TkmwDateCtrl(QWidget* parent = nullptr);

    QDate Date() const { return date_; }
    void SetDate(QDate value);
    // Day of month of Date; 0 for an empty cell.
    int Day() const { return day_; }
    QLabel* DateLabel() const { return dateLabel_; }
    QLabel* LunarDateLabel() const { return lunarDateLabel_; }
    // "2006年1月24日".
    QString DateText() const;
    // "农历贰零零伍年(乙酉鸡年)腊月廿五"; empty outside 1901 to 2050.
    QString LunarDateText() const;
    QString DateCaption() const;
    void SetDateCaption(const QString& text);
    QString LunarDateCaption() const;
    void SetLunarDateCaption(const QString& text);
    // Empties the cell: no date, no captions, no tooltips.
    void Clear();

private:
    QDate date_;
    int day_ = 0;
    QLabel* dateLabel_ = nullptr;
    QLabel* lunarDateLabel_ = nullptr;
};

// The month grid. The week starts on Sunday. `Day` is the selected day number: clicking a cell
// selects it and makes its day the control's `Day`; showing another month selects the same day
// there, or the month's last day when the month is shorter.
class TkmwMonthCtrl : public TkmwPanel {
    Q_OBJECT
public:
    static constexpr int CellCount = 42;

    explicit TkmwMonthCtrl(QWidget* parent = nullptr);

    int Year() const { return year_; }
    // Ignored outside 1 to 9999 or when unchanged; else shows the month and emits OnYearChange.
    void SetYear(int value);
    int Month() const { return month_; }
    // Ignored outside 1 to 12 or when unchanged; else shows the month and emits OnMonthChange.
    void SetMonth(int value);
    int Day() const { return day_; }
    void SetDay(int value);

    // DateText and LunarDateText of the selected cell; empty when none is selected.
    QString CurrDateText() const;
    QString CurrLunarDateText() const;

    QColor SelectColor;
    QColor EventColor;
    QColor HeaderColor() const { return headerColor_; }
    void SetHeaderColor(const QColor& c);
    QColor DateCtrlColor() const { return dateCtrlColor_; }
    // Repaints every cell; the selected cell keeps its highlight.
    void SetDateCtrlColor(const QColor& c);

    // Refills the grid for a month without change events; years outside 1 to 9999 are ignored.
    void ShowMonth(int year, int month);
    // Selects the cell whose day is `Day` (the last day of the month when there is none).
    void SelectDay();
    // The date of the selected cell; invalid when none is selected.
    QDate SelectedDate() const;
    TkmwDateCtrl* SelectedCell() const { return selected_; }
    // Cell 1 to 42 (row by row, Sunday first); null outside.
    TkmwDateCtrl* Cell(int index) const;

    // Days is a list of day numbers each enclosed by "|", e.g. "|1|2|12|": those days, except
    // the selected one, are painted EventColor until ClearMarks (or the next ShowMonth).
    void MarkDays(const QString& days);
    void ClearMarks();

signals:
    void DateCtrlClick(TkmwDateCtrl* DateCtrl);
    void OnYearChange(int Year);
    void OnMonthChange(int Month);

private:
    void SelectCell(TkmwDateCtrl* cell);
    bool IsMarked(const QString& marks, const TkmwDateCtrl* cell) const;

    int year_ = 0;
    int month_ = 0;
    int day_ = 0;
    QColor savedColor_;
    QColor headerColor_;
    QColor dateCtrlColor_;
    QString marks_;
    TkmwDateCtrl* selected_ = nullptr;
    std::array<TkmwPanel*, 7> headers_{};
    std::array<TkmwDateCtrl*, CellCount> cells_{};
};

// The navigation bar: year and month, "<<" and ">>", a click on the year to type one, a month
// menu on the month, a double click for today. Drives the linked month control.
class TkmwYearCtrl : public TkmwPanel {
    Q_OBJECT
public:
    explicit TkmwYearCtrl(QWidget* parent = nullptr);

    TkmwMonthCtrl* MonthCtrl() const { return monthCtrl_; }
    // Links a month control (not owned; the link clears itself when it is destroyed) and shows
    // its year and month.
    void SetMonthCtrl(TkmwMonthCtrl* ctrl);
    QFont LabelFont() const { return labelFont_; }
    void SetLabelFont(const QFont& font);
    QColor LabelColor() const { return labelColor_; }
    void SetLabelColor(const QColor& c);

    // Shows the month of `date` and selects its day.
    void ShowDate(QDate date);

    // The steps behind the bar's mouse actions, callable directly.
    void StartYearEntry();
    void EndYearEntry();
    bool YearEntryOpen() const;
    void PriorMonth();
    void NextMonth();
    void GoToday();
    void SelectMonth(int month);

    QLabel* YearLabel() const { return yearLabel_; }
    QLabel* MonthLabel() const { return monthLabel_; }
    QLineEdit* YearEdit() const { return yearEdit_; }
    QToolButton* PriorButton() const { return btnPrior_; }
    QToolButton* NextButton() const { return btnNext_; }
    QMenu* MonthMenu() const { return monthMenu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowYearMonth(int year, int month);
    void StepYear(int delta);
    void ApplyToMonthCtrl();

    int year_ = 0;
    int month_ = 0;
    QLabel* yearLabel_ = nullptr;
    QLabel* nianLabel_ = nullptr;
    QLabel* monthLabel_ = nullptr;
    QLineEdit* yearEdit_ = nullptr;
    QWidget* upDown_ = nullptr;
    QToolButton* btnPrior_ = nullptr;
    QToolButton* btnNext_ = nullptr;
    QMenu* monthMenu_ = nullptr;
    QPointer<TkmwMonthCtrl> monthCtrl_;
    QFont labelFont_;
    QColor labelColor_;
};
