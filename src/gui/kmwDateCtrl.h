#pragma once
// The month calendar with lunar dates: one day cell (TkmwDateCtrl), a month grid of 7 weekday
// headers over 42 cells (TkmwMonthCtrl) and the navigation bar above it (TkmwYearCtrl).
//
// Dates are QDate; an invalid QDate is the empty value (an empty cell, no selection).
// Lunar texts exist for 1901 to 2050 only; cells of other years show the Gregorian day alone.
//
// The calendar has a fixed look of its own (maroon day numbers on white cells, black week-day
// names on yellow, green year and month on sky blue) that must read the same under every skin.
// A skin is an application style sheet, and its rules ("QWidget { color: … }", "QLabel { … }")
// reach every widget's palette and font. So the controls paint their own backgrounds, captions
// and figures from colours and fonts they hold themselves, and never from the palette: no
// style sheet can recolour them, whatever its selectors.

#include <QColor>
#include <QDate>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <array>

class QLineEdit;
class QMenu;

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
// The caption is black in the program font unless set otherwise.
class TkmwPanel : public QWidget {
    Q_OBJECT
public:
    enum class Bevel { None, Raised, Lowered };

    explicit TkmwPanel(QWidget* parent = nullptr);

    // An invalid colour means the window's background (the skin's), read when painting; white
    // instead when the caption could not be read on it.
    QColor color() const { return color_; }
    void setColor(const QColor& c);
    QString caption() const { return caption_; }
    void setCaption(const QString& text);
    QColor captionColor() const { return captionColor_; }
    void setCaptionColor(const QColor& c);
    QFont captionFont() const { return captionFont_; }
    void setCaptionFont(const QFont& f);
    void setBevels(Bevel outer, Bevel inner);
    // Width taken by the bevels on each side: children are placed inside it.
    int borderWidth() const;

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
    QFont captionFont_;
    QString caption_;
    Bevel outer_ = Bevel::Raised;
    Bevel inner_ = Bevel::None;
    bool pressed_ = false;
};

// A label with a clear background that draws its text in its own colour and font. It is a
// plain widget, not a QLabel: a skin's rules for labels (background, border, padding) would
// reach a QLabel however it paints its text. Stacked, it breaks its text into lines of the
// font's own height, one character at least per line (the lunar day's two characters in two
// lines; a wrapping QLabel would use the line spacing of the CJK fonts here, half as much again
// as the glyphs, and push the second line out of the cell). A click on it reaches its parent.
class TkmwLabel : public QWidget {
    Q_OBJECT
public:
    explicit TkmwLabel(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void clear() { setText(QString()); }
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment a);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& c);
    QFont textFont() const { return textFont_; }
    void setTextFont(const QFont& f);
    void setStacked(bool on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    QColor textColor_;
    QFont textFont_;
    bool stacked_ = false;
};

// A flat speed button: no face of its own, a raised bevel under the mouse and a lowered one
// while pressed; a black caption in the program font.
class TkmwSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TkmwSpeedButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One day cell: the Gregorian day large, the lunar day (or the month name on the first day of
// a lunar month) small on the right. The tooltips carry the full texts.
class TkmwDateCtrl : public TkmwPanel {
    Q_OBJECT
public:
    explicit TkmwDateCtrl(QWidget* parent = nullptr);

    QDate date() const { return date_; }
    void setDate(QDate value);
    // Day of month of date(); 0 for an empty cell.
    int day() const { return day_; }
    TkmwLabel* dateLabel() const { return dateLabel_; }
    TkmwLabel* lunarDateLabel() const { return lunarDateLabel_; }
    // "2006年1月24日".
    QString dateText() const;
    // "农历贰零零伍年(乙酉鸡年)腊月廿五"; empty outside 1901 to 2050.
    QString lunarDateText() const;
    QString dateCaption() const;
    void setDateCaption(const QString& text);
    QString lunarDateCaption() const;
    void setLunarDateCaption(const QString& text);
    // Empties the cell: no date, no captions, no tooltips.
    void Clear();

private:
    QDate date_;
    int day_ = 0;
    TkmwLabel* dateLabel_ = nullptr;
    TkmwLabel* lunarDateLabel_ = nullptr;
};

// The month grid. The week starts on Sunday. day() is the day the user chose: clicking a cell
// (or setDay) selects it and makes its day the control's day(); showing another month selects
// the same day there, or the month's last day when the month is shorter. That stand-in does not
// replace the choice: from 31 January, February shows the 28th and March the 31st again.
class TkmwMonthCtrl : public TkmwPanel {
    Q_OBJECT
public:
    static constexpr int CellCount = 42;

    explicit TkmwMonthCtrl(QWidget* parent = nullptr);

    int year() const { return year_; }
    // Ignored outside 1 to 9999 or when unchanged; else shows the month and emits OnYearChange.
    void setYear(int value);
    int month() const { return month_; }
    // Ignored outside 1 to 12 or when unchanged; else shows the month and emits OnMonthChange.
    void setMonth(int value);
    int day() const { return day_; }
    void setDay(int value);

    // dateText() and lunarDateText() of the selected cell; empty when none is selected.
    QString currDateText() const;
    QString currLunarDateText() const;

    // The colours of the selected cell and of marked days. Plain values: a cell already painted
    // keeps its colour, the new one is used from the next selection or marking on.
    QColor selectColor() const { return selectColor_; }
    void setSelectColor(const QColor& c) { selectColor_ = c; }
    QColor eventColor() const { return eventColor_; }
    void setEventColor(const QColor& c) { eventColor_ = c; }
    QColor headerColor() const { return headerColor_; }
    void setHeaderColor(const QColor& c);
    QColor dateCtrlColor() const { return dateCtrlColor_; }
    // Repaints every cell; the selected cell keeps its highlight.
    void setDateCtrlColor(const QColor& c);

    // Refills the grid for a month without change events; years outside 1 to 9999 are ignored.
    void ShowMonth(int year, int month);
    // Selects the cell whose day is day() (the last day of the month when there is none).
    void SelectDay();
    // The date of the selected cell; invalid when none is selected.
    QDate SelectedDate() const;
    TkmwDateCtrl* selectedCell() const { return selected_; }
    // Cell 1 to 42 (row by row, Sunday first); null outside.
    TkmwDateCtrl* cell(int index) const;

    // Days is a list of day numbers each enclosed by "|", e.g. "|1|2|12|": those days, except
    // the selected one, are painted eventColor() until ClearMarks (or the next ShowMonth).
    void MarkDays(const QString& days);
    void ClearMarks();

signals:
    void DateCtrlClick(TkmwDateCtrl* DateCtrl);
    void OnYearChange(int Year);
    void OnMonthChange(int Month);

private:
    // Selects `cell`; a cell chosen by the user (not a stand-in for a missing day) also sets day().
    void SelectCell(TkmwDateCtrl* cell, bool chosen = true);
    bool IsMarked(const QString& marks, const TkmwDateCtrl* cell) const;

    int year_ = 0;
    int month_ = 0;
    int day_ = 0;
    QColor savedColor_;
    QColor selectColor_;
    QColor eventColor_;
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

    TkmwMonthCtrl* monthCtrl() const { return monthCtrl_; }
    // Links a month control (not owned; the link clears itself when it is destroyed) and shows
    // its year and month.
    void setMonthCtrl(TkmwMonthCtrl* ctrl);
    QFont labelFont() const { return labelFont_; }
    void setLabelFont(const QFont& font);
    QColor labelColor() const { return labelColor_; }
    void setLabelColor(const QColor& c);

    // Shows the month of `date` and selects its day.
    void ShowDate(QDate date);
    // The keyboard's way through the days: moves the selection by `days` (a day, a week), into
    // the neighbouring month when it leaves this one, within the years 1 to 9999.
    void moveDay(int days);

    // The steps behind the bar's mouse actions, callable directly.
    void startYearEntry();
    void endYearEntry();
    bool isYearEntryOpen() const;
    void priorMonth();
    void nextMonth();
    void goToday();
    void selectMonth(int month);

    TkmwLabel* yearLabel() const { return yearLabel_; }
    TkmwLabel* monthLabel() const { return monthLabel_; }
    QLineEdit* yearEdit() const { return yearEdit_; }
    QToolButton* priorButton() const { return btnPrior_; }
    QToolButton* nextButton() const { return btnNext_; }
    QMenu* monthMenu() const { return monthMenu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowYearMonth(int year, int month);
    void StepYear(int delta);
    void ApplyToMonthCtrl();

    int year_ = 0;
    int month_ = 0;
    TkmwLabel* yearLabel_ = nullptr;
    TkmwLabel* nianLabel_ = nullptr;
    TkmwLabel* monthLabel_ = nullptr;
    QLineEdit* yearEdit_ = nullptr;
    QWidget* upDown_ = nullptr;
    TkmwSpeedButton* btnPrior_ = nullptr;
    TkmwSpeedButton* btnNext_ = nullptr;
    QMenu* monthMenu_ = nullptr;
    QPointer<TkmwMonthCtrl> monthCtrl_;
    QFont labelFont_;
    QColor labelColor_;
};
