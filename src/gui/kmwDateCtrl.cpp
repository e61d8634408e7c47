/*
 * Builds a calendar from plain painted widgets. TkmwPanel is a filled, bevelled rectangle with an
 * optional caption and Click/DblClick signals, and TkmwLabel paints text on one line or stacked.
 * TkmwDateCtrl puts two labels on a panel for one solar day and its lunar short text.
 * TkmwMonthCtrl lays out weekday headers over a grid of date cells, fills them for a year and
 * month, keeps one cell highlighted and paints marked days. TkmwYearCtrl is the bar above it: its
 * arrows, month menu, year entry and double click change its own year and month, then drive the
 * month control through setYear, setMonth and setDay.
 */
#include "kmwDateCtrl.h"

#include "calendar/LunarCalendar.h"
#include "core/Clock.h"
#include "gui/BaseFrm.h"
#include "gui/ProgramStyle.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

// This is the year range used everywhere below. ShowMonth, setYear, ShowDate and moveDay refuse
// years outside it, while the year entry and its arrows clamp to it.
constexpr int FirstYear = 1;
constexpr int LastYear = 9999;
// What a typed year becomes when the text is not a number.
constexpr int FallbackYear = 2006;

const QColor BevelLight{255, 255, 255};
const QColor BevelShadow{128, 128, 128};

// The bevel lines of a rectangle, outer to inner; answers the rectangle inside them.
QRect DrawBevel(QPainter& p, QRect r, TkmwPanel::Bevel b) {
    // No line is drawn and nothing is taken off; borderWidth counts only the bevels that are not
    // None, to match.
    if (b == TkmwPanel::Bevel::None) return r;
    // Raised is light at the top-left and dark at the bottom-right; Lowered swaps the two.
    const QColor& topLeft = b == TkmwPanel::Bevel::Raised ? BevelLight : BevelShadow;
    const QColor& bottomRight = b == TkmwPanel::Bevel::Raised ? BevelShadow : BevelLight;
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    // Each bevel takes one pixel off every side. A 40×26 rectangle with two bevels leaves a 36×22
    // inside at (2,2).
    return r.adjusted(1, 1, -1, -1);
}

}  // namespace

// ---- TkmwPanel -------------------------------------------------------------------------------

TkmwPanel::TkmwPanel(QWidget* parent)
    : QWidget(parent),
      color_(kmwColors::White),
      captionColor_(kmwColors::Black),
      captionFont_(ProgramFont()) {}

void TkmwPanel::setColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    update();
}

void TkmwPanel::setCaptionFont(const QFont& f) {
    captionFont_ = f;
    update();
}

void TkmwPanel::setCaption(const QString& text) {
    caption_ = text;
    update();
}

void TkmwPanel::setCaptionColor(const QColor& c) {
    captionColor_ = c;
    update();
}

void TkmwPanel::setBevels(Bevel outer, Bevel inner) {
    outer_ = outer;
    inner_ = inner;
    update();
}

int TkmwPanel::borderWidth() const {
    return (outer_ != Bevel::None ? 1 : 0) + (inner_ != Bevel::None ? 1 : 0);
}

void TkmwPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor background = color_;
    if (!background.isValid()) {
        // The window's colour, as long as the caption, whose colour is fixed, can be read on
        // it; on a dark skin the panel turns white like the calendar's cells.
        background = palette().color(QPalette::Window);
        // With a caption whose contrast against the window colour is under 4.5:1, the fill
        // switches to white. Without a caption the window colour is kept, whatever it is.
        if (!caption_.isEmpty() && ContrastRatio(background, captionColor_) < 4.5)
            background = kmwColors::White;
    }
    p.fillRect(rect(), background);
    QRect r = rect();
    // The outer bevel is drawn first and the inner one inside it, so the caption is centred in the
    // space both leave.
    for (Bevel b : {outer_, inner_}) r = DrawBevel(p, r, b);
    if (!caption_.isEmpty()) {
        p.setPen(captionColor_);
        p.setFont(captionFont_);
        p.drawText(r, Qt::AlignCenter, caption_);
    }
}

void TkmwPanel::mousePressEvent(QMouseEvent* event) {
    // The press is accepted for any button, so it does not go on to the parent widget.
    if (event->button() == Qt::LeftButton) pressed_ = true;
    event->accept();
}

void TkmwPanel::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press on this panel and a left release still inside it; dragging out
    // before releasing cancels it.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // pressed_ is cleared on every release, whichever button, so a later release cannot finish an
    // old press.
    pressed_ = false;
    event->accept();
    if (click) emit Click();
}

void TkmwPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    // Qt sends the second press of a double click here instead of to mousePressEvent. pressed_
    // therefore stays false and the following release gives no second Click, so a double click
    // yields one Click, then one DblClick.
    if (event->button() == Qt::LeftButton) emit DblClick();
}

// ---- TkmwLabel -------------------------------------------------------------------------------

TkmwLabel::TkmwLabel(const QString& text, QWidget* parent)
    : QWidget(parent), text_(text), textColor_(kmwColors::Black), textFont_(ProgramFont()) {
    setFont(textFont_);
}

void TkmwLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // The geometry is updated because sizeHint follows the width of the text.
    updateGeometry();
    update();
}

void TkmwLabel::setAlignment(Qt::Alignment a) {
    alignment_ = a;
    update();
}

void TkmwLabel::setTextColor(const QColor& c) {
    textColor_ = c;
    update();
}

void TkmwLabel::setTextFont(const QFont& f) {
    textFont_ = f;
    setFont(f);  // for whoever reads the widget's font; the painting uses textFont_
    updateGeometry();
    update();
}

void TkmwLabel::setStacked(bool on) {
    stacked_ = on;
    update();
}

QSize TkmwLabel::sizeHint() const {
    const QFontMetrics fm(textFont_);
    return {fm.horizontalAdvance(text_) + 1, fm.height()};
}

void TkmwLabel::paintEvent(QPaintEvent*) {
    const QString& s = text_;
    if (s.isEmpty()) return;
    QPainter p(this);
    p.setFont(textFont_);
    p.setPen(textColor_);
    if (!stacked_) {
        p.drawText(rect(), int(alignment_), s);
        return;
    }
    const QFontMetrics fm(textFont_);
    // Split into lines that fit the width, one character at least per line.
    QStringList lines;
    QString line;
    for (QChar c : s) {
        // A character starts a new line when adding it would pass the width. The first character
        // of a line is always kept, so a character wider than the label still gets a line of its
        // own.
        if (!line.isEmpty() && fm.horizontalAdvance(line + c) > width()) {
            lines << line;
            line.clear();
        }
        line += c;
    }
    lines << line;
    // Line height comes from the pixel size, not from the font metrics: a pixel size of 10 gives
    // 11-pixel lines. The floor of 1 covers the -1 that a font sized in points reports.
    const int lineHeight = std::max(textFont_.pixelSize(), 1) + 1;
    const int total = lineHeight * int(lines.size());
    // The lines are centred as a block. Two 11-pixel lines in a 22-pixel label start at 0; a
    // taller block starts above the top.
    int y = (height() - total) / 2;
    for (const QString& l : lines) {
        p.drawText(QRect(0, y, width(), lineHeight), Qt::AlignCenter, l);
        y += lineHeight;
    }
}

// ---- TkmwSpeedButton -------------------------------------------------------------------------

TkmwSpeedButton::TkmwSpeedButton(const QString& text, QWidget* parent) : QToolButton(parent) {
    setText(text);
    setAutoRaise(true);
    setFont(ProgramFont());
    // With NoFocus, clicking the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void TkmwSpeedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect();
    if (isDown())
        r = DrawBevel(p, r, TkmwPanel::Bevel::Lowered);
    else if (underMouse() && isEnabled())
        r = DrawBevel(p, r, TkmwPanel::Bevel::Raised);
    p.setPen(isEnabled() ? kmwColors::Black : BevelShadow);
    p.setFont(ProgramFont());
    // While pressed, the text shifts one pixel down and right.
    p.drawText(isDown() ? r.translated(1, 1) : r, Qt::AlignCenter, text());
}

// ---- TkmwDateCtrl ----------------------------------------------------------------------------

TkmwDateCtrl::TkmwDateCtrl(QWidget* parent) : TkmwPanel(parent) {
    setFixedSize(40, 26);
    setBevels(Bevel::Lowered, Bevel::Raised);
    const int bw = borderWidth();

    lunarDateLabel_ = new TkmwLabel(tr("初一"), this);
    lunarDateLabel_->setObjectName(QStringLiteral("LunarDateLabel"));
    lunarDateLabel_->setTextFont(HeiTiFont(10));
    lunarDateLabel_->setTextColor(kmwColors::Black);
    lunarDateLabel_->setStacked(true);
    // Two bevels make the border 2 pixels. The lunar label gets the 16 pixels from x 22 (40−2−16)
    // and 22 in height (26−4); the day label gets x 2 with width 40−4−16 = 20.
    lunarDateLabel_->setGeometry(width() - bw - 16, bw, 16, height() - 2 * bw);

    dateLabel_ = new TkmwLabel(QStringLiteral("1"), this);
    dateLabel_->setObjectName(QStringLiteral("DateLabel"));
    QFont dayFont = HeiTiFont(14);
    dayFont.setBold(true);
    dateLabel_->setTextFont(dayFont);
    dateLabel_->setTextColor(kmwColors::Maroon);
    dateLabel_->setAlignment(Qt::AlignCenter);
    dateLabel_->setGeometry(bw, bw, width() - 2 * bw - 16, height() - 2 * bw);

    // The cell starts on today, so it shows a date before any month is filled in.
    setDate(Today());
}

void TkmwDateCtrl::setDate(QDate value) {
    // An equal date returns at once, so redrawing a month already shown changes no labels.
    if (value == date_) return;
    if (!value.isValid()) {
        Clear();
        return;
    }
    date_ = value;
    // day_ stays 0 on a cleared cell, and the month control uses that to skip empty cells.
    day_ = value.day();
    dateLabel_->setText(QString::number(day_));
    // The full solar date is kept only as the tooltip; dateText reads it back from there.
    dateLabel_->setToolTip(tr("%1年%2月%3日").arg(value.year()).arg(value.month()).arg(day_));
    // Both texts are empty outside the years the lunar tables cover.
    lunarDateLabel_->setText(LunarShortText(value));
    lunarDateLabel_->setToolTip(LunarFullText(value));
}

QString TkmwDateCtrl::dateText() const {
    return dateLabel_ ? dateLabel_->toolTip() : QString();
}

QString TkmwDateCtrl::lunarDateText() const {
    return lunarDateLabel_ ? lunarDateLabel_->toolTip() : QString();
}

QString TkmwDateCtrl::dateCaption() const {
    // This returns the caption, not the date. It is empty when the cell shows no day, unless
    // setDateCaption put other text there; SelectCell relies on this.
    return dateLabel_ ? dateLabel_->text() : QString();
}

void TkmwDateCtrl::setDateCaption(const QString& text) {
    if (dateLabel_) dateLabel_->setText(text);
}

QString TkmwDateCtrl::lunarDateCaption() const {
    return lunarDateLabel_ ? lunarDateLabel_->text() : QString();
}

void TkmwDateCtrl::setLunarDateCaption(const QString& text) {
    if (lunarDateLabel_) lunarDateLabel_->setText(text);
}

// Only the date and texts go; the panel colour is left as it is.
void TkmwDateCtrl::Clear() {
    date_ = QDate();
    day_ = 0;
    dateLabel_->clear();
    dateLabel_->setToolTip(QString());
    lunarDateLabel_->clear();
    lunarDateLabel_->setToolTip(QString());
}

// ---- TkmwMonthCtrl ---------------------------------------------------------------------------

TkmwMonthCtrl::TkmwMonthCtrl(QWidget* parent)
    : TkmwPanel(parent),
      selectColor_(kmwColors::MoneyGreen),
      eventColor_(kmwColors::SkyBlue),
      headerColor_(kmwColors::White),
      dateCtrlColor_(kmwColors::White) {
    setFixedSize(284, 186);
    setBevels(Bevel::Lowered, Bevel::Raised);

    static const char* const weekdays[7] = {"日", "一", "二", "三", "四", "五", "六"};
    for (int k = 1; k <= 7; ++k) {
        auto* h = new TkmwPanel(this);
        h->setObjectName(QStringLiteral("Header%1").arg(k));
        h->setBevels(Bevel::Lowered, Bevel::Raised);
        h->setColor(headerColor_);
        h->setCaption(tr(weekdays[k - 1]));
        // Headers sit at x = 40k − 38, from 2 for Sunday to 242 for Saturday, inside the 2-pixel
        // border of the 284-pixel control.
        h->setGeometry(40 * k - 38, 2, 40, 26);
        headers_[k - 1] = h;
    }
    for (int j = 1; j <= CellCount; ++j) {
        auto* c = new TkmwDateCtrl(this);
        c->setObjectName(QStringLiteral("DateCtrl%1").arg(j));
        c->setColor(dateCtrlColor_);
        // Cells run row by row from the top left, below the headers. Cell 9 is column 1, row 1, at
        // (42, 54).
        c->move(((j - 1) % 7) * 40 + 2, ((j - 1) / 7) * 26 + 28);
        // A click on a cell selects it as the chosen day.
        connect(c, &TkmwPanel::Click, this, [this, c] { SelectCell(c); });
        cells_[j - 1] = c;
    }

    const QDate today = Today();
    year_ = today.year();
    month_ = today.month();
    day_ = today.day();
    // ShowMonth sets year_ and month_ again and selects today through day_.
    ShowMonth(year_, month_);
}

TkmwDateCtrl* TkmwMonthCtrl::cell(int index) const {
    // The index is 1-based, like the object names; anything out of range gives null.
    return index >= 1 && index <= CellCount ? cells_[index - 1] : nullptr;
}

void TkmwMonthCtrl::ShowMonth(int year, int month) {
    // Out-of-range values are ignored and the shown month stays.
    if (year < FirstYear || year > LastYear || month < 1 || month > 12) return;
    const int first = SolarWeekDay(year, month, 1);  // 1 = Sunday
    const int n = SolarMonthDays(year, month);
    year_ = year;
    month_ = month;
    // IsMarked matches on each cell's day, so the marks must go before the cells change their
    // days.
    ClearMarks();
    for (int j = 1; j <= CellCount; ++j) {
        // Cell j holds day j − first + 1. For a month whose 1st is a Wednesday (first = 4), the
        // 1st is in cell 4. Cells 1 to 3 and those after the last day are cleared.
        const int d = j - first + 1;
        if (d >= 1 && d <= n)
            cells_[j - 1]->setDate(QDate(year, month, d));
        else
            cells_[j - 1]->Clear();
    }
    // The remembered day_ is selected again in the new month.
    SelectDay();
}

void TkmwMonthCtrl::SelectDay() {
    TkmwDateCtrl* last = nullptr;
    for (TkmwDateCtrl* c : cells_) {
        if (c->day() == 0) continue;
        if (c->day() == day_) {
            SelectCell(c);
            return;
        }
        // last ends on the month's last day, because filled cells run in order and the loop leaves
        // early only on a match.
        last = c;
    }
    // A day the month does not have (the 31st, then a 30-day month): the month's last day is
    // what the user means. Leaving the old selection would leave it on a cell that now holds
    // another day, or none. The stand-in does not become the chosen day: the next month with a
    // 31st shows the 31st again.
    if (last && day_ > last->day()) SelectCell(last, false);
}

void TkmwMonthCtrl::SelectCell(TkmwDateCtrl* cell, bool chosen) {
    // A cleared cell cannot be selected; nothing changes and no signal is sent.
    if (!cell || cell->dateCaption().isEmpty()) return;
    // The old cell gets back the colour it had before it was highlighted, which may be a mark
    // colour.
    if (selected_) selected_->setColor(savedColor_);
    // The cell's colour is saved before the highlight is painted, so it can be restored.
    savedColor_ = cell->color();
    cell->setColor(selectColor_);
    selected_ = cell;
    if (chosen) day_ = cell->day();
    emit DateCtrlClick(cell);
}

QDate TkmwMonthCtrl::SelectedDate() const {
    return selected_ ? selected_->date() : QDate();
}

QString TkmwMonthCtrl::currDateText() const {
    return selected_ ? selected_->dateText() : QString();
}

QString TkmwMonthCtrl::currLunarDateText() const {
    return selected_ ? selected_->lunarDateText() : QString();
}

void TkmwMonthCtrl::setYear(int value) {
    // An equal year does nothing and sends nothing. Otherwise the month is redrawn first, and then
    // the signal is sent.
    if (value == year_ || value < FirstYear || value > LastYear) return;
    year_ = value;
    ShowMonth(value, month_);
    emit OnYearChange(year_);
}

void TkmwMonthCtrl::setMonth(int value) {
    if (value == month_ || value < 1 || value > 12) return;
    month_ = value;
    ShowMonth(year_, value);
    emit OnMonthChange(month_);
}

void TkmwMonthCtrl::setDay(int value) {
    // Only the wanted day changes, and no month is redrawn.
    if (value == day_ || value < 1) return;
    day_ = value;
    SelectDay();
}

void TkmwMonthCtrl::setHeaderColor(const QColor& c) {
    if (c == headerColor_) return;
    headerColor_ = c;
    for (TkmwPanel* h : headers_) h->setColor(c);
}

void TkmwMonthCtrl::setDateCtrlColor(const QColor& c) {
    if (c == dateCtrlColor_) return;
    dateCtrlColor_ = c;
    for (TkmwDateCtrl* cell : cells_) cell->setColor(c);
    // Marks are painted over, but the selection stays visible; it gives back the new colour
    // when it moves on.
    savedColor_ = c;
    if (selected_) selected_->setColor(selectColor_);
}

bool TkmwMonthCtrl::IsMarked(const QString& marks, const TkmwDateCtrl* cell) const {
    // Marks are a '|'-separated list with a bar at each end: "|3|17|" marks the 3rd and the 17th.
    return marks.contains(QLatin1Char('|') + QString::number(cell->day()) + QLatin1Char('|'));
}

void TkmwMonthCtrl::MarkDays(const QString& days) {
    // Two characters or fewer hold no day; the old marks are then kept as they are.
    if (days.size() <= 2) return;
    for (TkmwDateCtrl* c : cells_) {
        // The cell showing day_ is not recoloured, so the selection highlight is not painted over.
        if (c->day() != day_ && IsMarked(days, c)) c->setColor(eventColor_);
    }
    // The marks are kept so ClearMarks can find the same cells again.
    marks_ = days;
}

void TkmwMonthCtrl::ClearMarks() {
    if (marks_.size() > 2) {
        for (TkmwDateCtrl* c : cells_) {
            if (!IsMarked(marks_, c)) continue;
            // A marked cell that the user selected keeps its highlight and gives back the
            // plain colour, not the mark, when the selection moves on.
            if (c == selected_)
                savedColor_ = dateCtrlColor_;
            else
                c->setColor(dateCtrlColor_);
        }
    }
    marks_.clear();
}

// ---- TkmwYearCtrl ----------------------------------------------------------------------------

namespace {

// The arrows beside the year edit: one step per click (repeating while held), within 1 to 9999.
class YearUpDown : public QWidget {
public:
    YearUpDown(const std::function<void(int)>& step, QWidget* parent) : QWidget(parent) {
        auto* up = new QToolButton(this);
        up->setObjectName(QStringLiteral("btnUp"));
        up->setArrowType(Qt::UpArrow);
        // With auto-repeat, clicked fires again and again while a button is held, one year per
        // repeat. The range is kept by StepYear.
        up->setAutoRepeat(true);
        up->setGeometry(0, 0, 19, 10);
        auto* down = new QToolButton(this);
        down->setObjectName(QStringLiteral("btnDown"));
        down->setArrowType(Qt::DownArrow);
        down->setAutoRepeat(true);
        down->setGeometry(0, 10, 19, 10);
        QObject::connect(up, &QToolButton::clicked, this, [step] { step(1); });
        QObject::connect(down, &QToolButton::clicked, this, [step] { step(-1); });
        setFixedSize(19, 20);
    }
};

bool IsYearKey(QChar c) {
    // '%' and '.' are let through, but text that holds them does not parse as a number.
    // endYearEntry then uses FallbackYear, and StepYear steps from the shown year.
    return (c >= u'0' && c <= u'9') || c == u'%' || c == u'.';
}

}  // namespace

TkmwYearCtrl::TkmwYearCtrl(QWidget* parent) : TkmwPanel(parent), labelColor_(kmwColors::Green) {
    setFixedHeight(33);
    setMinimumWidth(283);
    setMaximumWidth(284);
    resize(283, 33);
    setColor(kmwColors::SkyBlue);

    labelFont_ = ProgramFont();
    labelFont_.setPixelSize(14);
    labelFont_.setBold(true);

    const QDate today = Today();
    year_ = today.year();
    month_ = today.month();

    yearLabel_ = new TkmwLabel(QString(), this);
    yearLabel_->setObjectName(QStringLiteral("lblYear"));
    yearLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nianLabel_ = new TkmwLabel(tr("年"), this);
    nianLabel_->setObjectName(QStringLiteral("lblYearUnit"));
    monthLabel_ = new TkmwLabel(QString(), this);
    monthLabel_->setObjectName(QStringLiteral("lblMonth"));
    setLabelFont(labelFont_);
    setLabelColor(labelColor_);
    ShowYearMonth(year_, month_);
    // The labels' mouse events are handled in eventFilter. The year label opens the year entry and
    // the month label opens the month menu.
    yearLabel_->installEventFilter(this);
    monthLabel_->installEventFilter(this);

    yearEdit_ = new QLineEdit(this);
    yearEdit_->setObjectName(QStringLiteral("edtYear"));
    QFont editFont = ProgramFont();
    editFont.setPixelSize(12);
    yearEdit_->setFont(editFont);
    yearEdit_->setMaxLength(4);
    // The edit and its arrows start below the 33-pixel bar and hidden; startYearEntry moves them
    // to y 7 when it shows them.
    yearEdit_->setGeometry(92, 37, 68, 20);
    yearEdit_->hide();
    yearEdit_->installEventFilter(this);

    // The arrows change only the edit's text; the year is taken when the entry ends.
    upDown_ = new YearUpDown([this](int delta) { StepYear(delta); }, this);
    upDown_->setObjectName(QStringLiteral("udYear"));
    upDown_->move(160, 37);
    upDown_->hide();

    btnPrior_ = new TkmwSpeedButton(QStringLiteral("<<"), this);
    btnPrior_->setObjectName(QStringLiteral("btnPrior"));
    btnPrior_->setGeometry(7, 6, 31, 21);
    connect(btnPrior_, &QToolButton::clicked, this, &TkmwYearCtrl::priorMonth);
    btnNext_ = new TkmwSpeedButton(QStringLiteral(">>"), this);
    btnNext_->setObjectName(QStringLiteral("btnNext"));
    btnNext_->setGeometry(247, 6, 31, 21);
    connect(btnNext_, &QToolButton::clicked, this, &TkmwYearCtrl::nextMonth);

    monthMenu_ = new QMenu(this);
    monthMenu_->setObjectName(QStringLiteral("pmMonth"));
    static const char* const months[12] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                           "七月", "八月", "九月", "十月", "十一月", "十二月"};
    for (int tag = 1; tag <= 12; ++tag) {
        QAction* a = monthMenu_->addAction(tr(months[tag - 1]));
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { selectMonth(tag); });
    }

    // A click on the bar commits an open year entry, and a double click goes to today.
    connect(this, &TkmwPanel::Click, this, &TkmwYearCtrl::endYearEntry);
    connect(this, &TkmwPanel::DblClick, this, &TkmwYearCtrl::goToday);
}

void TkmwYearCtrl::ShowYearMonth(int year, int month) {
    year_ = year;
    month_ = month;
    yearLabel_->setText(QString::number(year));
    monthLabel_->setText(tr("%1月").arg(month));
    // Centred in the bar's height: the CJK fonts here have a taller line than their glyphs,
    // so a fixed top would sit the text low.
    const int h = yearLabel_->sizeHint().height();
    // The labels are centred in the 33-pixel bar: a 19-pixel line gives a top of 7.
    const int top = (33 - h) / 2;
    yearLabel_->setGeometry(93, top, 40, h);
    // The year label has a fixed, right-aligned 40-pixel box, so 年 stays in place for years of any
    // length. The unit and month labels are as wide as their text, at fixed x positions.
    nianLabel_->setGeometry(135, top, nianLabel_->sizeHint().width(), h);
    monthLabel_->setGeometry(150, top, monthLabel_->sizeHint().width(), h);
}

void TkmwYearCtrl::setMonthCtrl(TkmwMonthCtrl* ctrl) {
    monthCtrl_ = ctrl;
    if (ctrl) ShowYearMonth(ctrl->year(), ctrl->month());
}

void TkmwYearCtrl::setLabelFont(const QFont& font) {
    labelFont_ = font;
    for (TkmwLabel* l : {yearLabel_, nianLabel_, monthLabel_}) l->setTextFont(font);
    // Positions depend on the font's line height, so they are laid out again once a year is known.
    if (year_ > 0) ShowYearMonth(year_, month_);
}

void TkmwYearCtrl::setLabelColor(const QColor& c) {
    labelColor_ = c;
    for (TkmwLabel* l : {yearLabel_, nianLabel_, monthLabel_}) l->setTextColor(c);
}

void TkmwYearCtrl::ShowDate(QDate date) {
    if (!date.isValid() || date.year() < FirstYear || date.year() > LastYear) return;
    ShowYearMonth(date.year(), date.month());
    if (monthCtrl_) {
        // ShowMonth is called directly, unlike setYear and setMonth, so neither OnYearChange nor
        // OnMonthChange is sent.
        monthCtrl_->ShowMonth(date.year(), date.month());
        monthCtrl_->setDay(date.day());
    }
}

void TkmwYearCtrl::moveDay(int days) {
    if (!monthCtrl_) return;
    const QDate from = monthCtrl_->SelectedDate();
    if (!from.isValid()) return;
    const QDate to = from.addDays(days);
    // A step past year 1 or 9999 is refused and the selection stays.
    if (!to.isValid() || to.year() < FirstYear || to.year() > LastYear) return;
    if (to.year() != monthCtrl_->year() || to.month() != monthCtrl_->month()) {
        ShowYearMonth(to.year(), to.month());
        // Year and month are set one after the other. Crossing a year therefore first draws the
        // old month in the new year, then the right month, and both change signals are sent.
        monthCtrl_->setYear(to.year());
        monthCtrl_->setMonth(to.month());
    }
    monthCtrl_->setDay(to.day());
}

bool TkmwYearCtrl::isYearEntryOpen() const {
    return yearEdit_->isVisible();
}

void TkmwYearCtrl::startYearEntry() {
    yearEdit_->move(yearEdit_->x(), 7);
    upDown_->move(upDown_->x(), 7);
    yearEdit_->show();
    upDown_->show();
    yearEdit_->raise();
    upDown_->raise();
    // The edit opens on the shown year with all of it selected, so typing replaces it.
    yearEdit_->setText(QString::number(year_));
    yearEdit_->selectAll();
    yearEdit_->setFocus();
}

void TkmwYearCtrl::endYearEntry() {
    // A click on the bar outside an entry changes nothing.
    if (!isYearEntryOpen()) return;
    yearEdit_->hide();
    upDown_->hide();
    bool ok = false;
    // Empty or non-numeric text becomes FallbackYear, and any value is then clamped: "0" becomes
    // 1.
    int year = yearEdit_->text().toInt(&ok);
    if (!ok) year = FallbackYear;
    year = std::clamp(year, FirstYear, LastYear);
    ShowYearMonth(year, month_);
    // An unchanged year leaves the month control as it is.
    if (monthCtrl_) monthCtrl_->setYear(year);
}

void TkmwYearCtrl::StepYear(int delta) {
    bool ok = false;
    int year = yearEdit_->text().toInt(&ok);
    // Text that does not parse steps from the shown year: with "20%" and year 2024, the up arrow
    // writes 2025.
    if (!ok) year = year_;
    // The result is clamped, so at 9999 the up arrow leaves 9999.
    yearEdit_->setText(QString::number(std::clamp(year + delta, FirstYear, LastYear)));
}

void TkmwYearCtrl::ApplyToMonthCtrl() {
    if (!monthCtrl_) return;
    monthCtrl_->setYear(year_);
    // Year first, then month; each redraws the month control when it changes.
    monthCtrl_->setMonth(month_);
}

void TkmwYearCtrl::priorMonth() {
    // With the year entry open, the arrow only commits it; a second click is needed to move a
    // month.
    if (isYearEntryOpen()) {
        endYearEntry();
        return;
    }
    // Before January of year 1 nothing moves, and ApplyToMonthCtrl then finds nothing changed.
    if (month_ > 1)
        ShowYearMonth(year_, month_ - 1);
    else if (year_ > FirstYear)
        ShowYearMonth(year_ - 1, 12);
    ApplyToMonthCtrl();
}

void TkmwYearCtrl::nextMonth() {
    if (isYearEntryOpen()) {
        endYearEntry();
        return;
    }
    // Past December 9999 nothing moves.
    if (month_ < 12)
        ShowYearMonth(year_, month_ + 1);
    else if (year_ < LastYear)
        ShowYearMonth(year_ + 1, 1);
    ApplyToMonthCtrl();
}

void TkmwYearCtrl::selectMonth(int month) {
    if (month < 1 || month > 12) return;
    ShowYearMonth(year_, month);
    // Only the month changes; the month control selects its remembered day again.
    if (monthCtrl_) monthCtrl_->setMonth(month);
}

void TkmwYearCtrl::goToday() {
    const QDate today = Today();
    if (monthCtrl_) {
        monthCtrl_->setYear(today.year());
        monthCtrl_->setMonth(today.month());
        monthCtrl_->setDay(today.day());
    }
    // The month control is set first, and then the bar's labels follow today too.
    ShowYearMonth(today.year(), today.month());
}

bool TkmwYearCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == yearEdit_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter belongs to the year entry: it must not reach the window's default
                // button as well.
                endYearEntry();
                return true;
            }
            const QString text = key->text();
            // Keys without printable text (Backspace, arrows, Delete, shortcuts) pass; of the
            // printable ones only digits, "%" and "." do.
            if (!text.isEmpty() && text.at(0).unicode() >= 0x20 &&
                !std::all_of(text.begin(), text.end(), IsYearKey))
                return true;
        } else if (event->type() == QEvent::InputMethod) {
            // Text from an input method (Chinese, full-width digits) is no year either.
            auto* im = static_cast<QInputMethodEvent*>(event);
            // An empty commit string, which carries only pre-edit text, passes because all_of
            // holds on an empty range.
            const QString text = im->commitString();
            if (!std::all_of(text.begin(), text.end(), IsYearKey)) return true;
        }
        // Every other event reaches the edit.
        return false;
    }
    if (watched == yearLabel_ || watched == monthLabel_) {
        switch (event->type()) {
            // Presses on the labels never reach the bar. The bar's Click, which ends the year
            // entry, then comes only from clicks on the bar itself.
            case QEvent::MouseButtonPress:
                return true;
            case QEvent::MouseButtonDblClick:
                // A quick second click on a label is not a double click on the bar.
                return true;
            case QEvent::MouseButtonRelease: {
                auto* me = static_cast<QMouseEvent*>(event);
                auto* label = static_cast<TkmwLabel*>(watched);
                // The year label needs a left release inside it. The month label opens its menu at
                // the cursor on a release of any button.
                if (label == yearLabel_) {
                    if (me->button() == Qt::LeftButton &&
                        label->rect().contains(me->position().toPoint()))
                        startYearEntry();
                } else {
                    monthMenu_->popup(me->globalPosition().toPoint());
                }
                return true;
            }
            default:
                break;
        }
    }
    return TkmwPanel::eventFilter(watched, event);
}
