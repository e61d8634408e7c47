/*
 * Shows the scheduler's list for today (TodayWarns()) in a read-only grid and lets the user drop
 * one entry for today. The grid reads a private copy in TodayListModel. A one-second timer runs
 * refresh(), which compares that copy with the live list, replaces it only when something changed,
 * and puts the current row back on the same entry. Dropping asks first, then finds the entry again
 * in the live list by its content, removes it by fid and, for a put-off alert, stores the snoozes.
 * TodayWarnForm points to the open window from construction until its destruction.
 */
#include "TodayWarnFrm.h"

#include "core/MessageSink.h"
#include "gui/BaseFrm.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {

// Two entries match when they are the same reminder at the same time with the same text and
// put-off state. fid and fired are ignored, so an entry is still found after the list has been
// renumbered or after it has fired.
bool SameEntry(const WarnEntry& a, const WarnEntry& b) {
    return a.warnId == b.warnId && a.time == b.time && a.text == b.text && a.later == b.later;
}

// Stricter than SameEntry: fid and fired must also agree row by row. A renumbered list or a newly
// fired entry therefore counts as a change and redraws the grid.
bool SameList(const QList<WarnEntry>& a, const QList<WarnEntry>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].fid != b[i].fid || a[i].fired != b[i].fired || !SameEntry(a[i], b[i]))
            return false;
    return true;
}

}  // namespace

// A copy of today's list: the scheduler may rebuild the list while the window is open, and
// the grid must never read past its end.
class TodayListModel : public QAbstractTableModel {
public:
    // ColumnCount comes last, so its value is the number of columns.
    enum Column { FText, FTime, FWarnState, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    const QList<WarnEntry>& entries() const { return entries_; }
    // A full reset invalidates the grid's current index, which refresh() sets again afterwards.
    void setEntries(QList<WarnEntry> entries) {
        beginResetModel();
        entries_ = std::move(entries);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(entries_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : ColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // A row past the copy's end answers nothing instead of reading out of range.
        if (!index.isValid() || index.row() >= entries_.size()) return {};
        const WarnEntry& e = entries_[index.row()];
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
                case FText:
                    return e.text;
                case FTime:
                    return e.time.toString(QStringLiteral("HH:mm:ss"));
                case FWarnState:
                    return e.fired ? TTodayWarnForm::tr("是") : TTodayWarnForm::tr("否");
                default:
                    return {};
            }
        }
        if (role == Qt::TextAlignmentRole && index.column() == FWarnState)
            return int(Qt::AlignCenter);
        // The whole text as a tooltip, since the 150-pixel column with word wrap off may cut it
        // short.
        if (role == Qt::ToolTipRole && index.column() == FText && !e.text.isEmpty()) return e.text;
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal) return {};
        // Header alignment follows the cells: the state column is centred, the others are
        // left-aligned.
        if (role == Qt::TextAlignmentRole)
            return int(section == FWarnState ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return {};
        switch (section) {
            case FText:
                return TTodayWarnForm::tr("提醒信息");
            case FTime:
                return TTodayWarnForm::tr("提醒时间");
            case FWarnState:
                return TTodayWarnForm::tr("是否已提醒");
            default:
                return {};
        }
    }

private:
    QList<WarnEntry> entries_;
};

TTodayWarnForm::TTodayWarnForm(QWidget* owner) : QDialog(owner) {
    // Set first; the destructor clears it only while it still points here, so destroying an older
    // window cannot clear a newer one.
    TodayWarnForm = this;
    setObjectName(QStringLiteral("TodayWarnForm"));
    setWindowTitle(tr("今日提醒"));
    setFont(ProgramFont());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    entries_ = new TodayListModel(this);
    grdTodayWarn = new QTableView(this);
    grdTodayWarn->setObjectName(QStringLiteral("grdTodayWarn"));
    grdTodayWarn->setModel(entries_);
    grdTodayWarn->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdTodayWarn->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdTodayWarn->setSelectionMode(QAbstractItemView::SingleSelection);
    grdTodayWarn->setWordWrap(false);
    grdTodayWarn->verticalHeader()->hide();
    grdTodayWarn->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    grdTodayWarn->horizontalHeader()->setHighlightSections(false);
    grdTodayWarn->horizontalHeader()->setStretchLastSection(false);
    grdTodayWarn->setColumnWidth(TodayListModel::FText, 150);
    grdTodayWarn->setColumnWidth(TodayListModel::FTime, 70);
    grdTodayWarn->setColumnWidth(TodayListModel::FWarnState, 80);
    // With the scroll bar always present, the minimum width is fixed: the columns 150 + 70 + 80 =
    // 300, plus the frame on both sides, plus the scroll bar.
    grdTodayWarn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grdTodayWarn->setMinimumSize(300 + 2 * grdTodayWarn->frameWidth() +
                                     grdTodayWarn->verticalScrollBar()->sizeHint().width(),
                                 200);

    btnNoWarn = new QPushButton(tr("今天暂不提醒"), this);
    btnNoWarn->setObjectName(QStringLiteral("btnNoWarn"));
    // Neither button is auto-default, so Enter in the grid presses neither of them.
    btnNoWarn->setAutoDefault(false);
    Button1 = new QPushButton(tr("关闭(&C)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnNoWarn);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdTodayWarn);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    follow_ = new QTimer(this);
    follow_->setInterval(1000);
    connect(follow_, &QTimer::timeout, this, &TTodayWarnForm::refresh);
    follow_->start();
    connect(btnNoWarn, &QPushButton::clicked, this, &TTodayWarnForm::btnNoWarnClick);
    connect(Button1, &QPushButton::clicked, this, &TTodayWarnForm::Button1Click);
    // Fills the grid at once instead of waiting for the first timer tick.
    refresh();
}

TTodayWarnForm::~TTodayWarnForm() {
    if (TodayWarnForm == this) TodayWarnForm = nullptr;
}

void TTodayWarnForm::refresh() {
    const QList<WarnEntry>& now = TodayWarns().entries();
    // An unchanged list is left alone only when a row is current. An unchanged list with no
    // current row goes on, so that row 0 gets selected.
    if (SameList(now, entries_->entries()) && grdTodayWarn->currentIndex().isValid()) return;
    const QModelIndex current = grdTodayWarn->currentIndex();
    std::optional<WarnEntry> kept;
    // The entry under the cursor is taken from the old copy, before the reset replaces it.
    if (current.isValid()) kept = entries_->entries().value(current.row());
    entries_->setEntries(now);
    // An empty list leaves no current row.
    if (now.isEmpty()) return;
    // Row 0 is used when nothing was current or the kept entry is gone. Example: kept at old row
    // 3, and the entry at row 1 was removed, so it is found again at row 2.
    int row = 0;
    for (qsizetype i = 0; kept && i < now.size(); ++i)
        if (SameEntry(now[i], *kept)) {
            row = int(i);
            break;
        }
    grdTodayWarn->setCurrentIndex(entries_->index(row, 0));
}

void TTodayWarnForm::btnNoWarnClick() {
    // Refreshed first, so the question names what the live list holds now.
    refresh();
    const QModelIndex current = grdTodayWarn->currentIndex();
    if (!current.isValid()) return;
    // Copied by value, because the model is reset by the timer while the question below is open.
    const WarnEntry chosen = entries_->entries().at(current.row());
    if (!AskYesNo(tr("今天暂时不提醒 ") + chosen.text + tr(" 吗？"))) return;
    // The list may have been rebuilt (and renumbered) while the question was open: the entry
    // is found again by what it is.
    for (const WarnEntry& e : TodayWarns().entries()) {
        if (!SameEntry(e, chosen)) continue;
        const bool putOff = e.later;
        // Only the first matching entry is removed; the break also stops iterating a list that
        // removeEntry has just changed.
        TodayWarns().removeEntry(e.fid);
        // An alert put off that is dropped stays dropped after a restart.
        if (putOff) OkOrShowError(StoreSnoozes());
        // Makes Button1Click close with OK.
        FChanged = true;
        break;
    }
    // Shows the list without the dropped entry.
    refresh();
}

void TTodayWarnForm::Button1Click() {
    if (FChanged)
        accept();
    else
        reject();
}

bool ExecuteTodayWarn(QWidget* owner) {
    // The dialog is a child of owner. If the owner is destroyed, the QPointer becomes null, and
    // deleting null does nothing.
    QPointer<TTodayWarnForm> form = new TTodayWarnForm(owner);
    const bool changed = form->exec() == QDialog::Accepted;
    delete form.data();
    return changed;
}
