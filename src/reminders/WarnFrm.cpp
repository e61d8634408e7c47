/*
 * Builds the reminder list window: a read-only table with single-row selection over a
 * RecordListModel of the user's WarnRecords, plus buttons that open the modal editor through
 * ExecuteWarnEdit. After a saved add or change it reloads the model, after a delete it drops the
 * one row, and either way it then calls PostWarnRebuild. While alive it is the global WarnForm.
 * When activated, it raises whichever of the editor or today's list is visible in front of itself.
 */
#include "WarnFrm.h"

#include "TodayWarnFrm.h"
#include "WarnEditFrm.h"
#include "WarnSchedule.h"
#include "core/Globals.h"
#include "core/MessageSink.h"
#include "gui/Controls.h"
#include "gui/RecordListModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

using WarnListModel = RecordListModel<WarnRecord>;

namespace {

// An invalid date, such as a single reminder's empty start and end dates, shows as an empty cell.
QString DayText(QDate day) {
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// The reminders as the grid shows them.
WarnListModel* NewListModel(QObject* parent) {
    // The column order here must match the widths table in the constructor, which is indexed by
    // model column.
    return new WarnListModel(
        {{TWarnForm::tr("提醒时间"),
          [](const WarnRecord& w) { return w.time.toString(QStringLiteral("HH:mm:ss")); }},
         {TWarnForm::tr("提醒日期"), [](const WarnRecord& w) { return DayText(w.date); }},
         {TWarnForm::tr("开始日期"), [](const WarnRecord& w) { return DayText(w.startDate); }},
         {TWarnForm::tr("结束日期"), [](const WarnRecord& w) { return DayText(w.endDate); }},
         {TWarnForm::tr("提醒次数"),
          [](const WarnRecord& w) {
              // The kind comes only from isSingle: anything not single is shown as a repeating
              // reminder.
              return w.isSingle() ? TWarnForm::tr("单一提醒") : TWarnForm::tr("循环提醒");
          }},
         {TWarnForm::tr("提醒信息"), [](const WarnRecord& w) { return w.text; }, true}},
        parent);
}

}  // namespace

TWarnForm::TWarnForm(QWidget* owner) : TBaseForm(owner) {
    WarnForm = this;
    setObjectName(QStringLiteral("WarnForm"));
    setWindowTitle(tr("定时提醒"));

    warns_ = NewListModel(this);
    grdWarn = new QTableView(this);
    grdWarn->setObjectName(QStringLiteral("grdWarn"));
    grdWarn->setModel(warns_);
    grdWarn->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdWarn->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdWarn->setSelectionMode(QAbstractItemView::SingleSelection);
    grdWarn->setWordWrap(false);
    grdWarn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grdWarn->verticalHeader()->hide();
    // Rows are the font height plus 6 pixels, so a row grows with the font.
    grdWarn->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* titles = grdWarn->horizontalHeader();
    titles->setFixedHeight(20);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    // The designed widths; a column whose values would be cut off in this font gets the room
    // they need.
    const int margin =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grdWarn) + 1);
    // Each sample string is the widest value its column shows. The message column has no sample,
    // so its 140 only grows if the margin plus 4 exceeds it. For example, with a focus-frame
    // margin of 2, margin is 6. If "00:00:00" measures 55, needed is 65 and replaces the designed
    // 60.
    const std::pair<int, const char*> widths[] = {{60, "00:00:00"},   {62, "0000-00-00"},
                                                  {62, "0000-00-00"}, {62, "0000-00-00"},
                                                  {60, "循环提醒"},   {140, ""}};
    int gridWidth = 0;
    for (int c = 0; c < warns_->columnCount(); ++c) {
        const int needed =
            fontMetrics().horizontalAdvance(QString::fromUtf8(widths[c].second)) + margin + 4;
        grdWarn->setColumnWidth(c, std::max(widths[c].first, needed));
        gridWidth += grdWarn->columnWidth(c);
    }
    // The scroll bar's width is counted because the policy keeps it always on, so at minimum size
    // every column fits without horizontal scrolling.
    grdWarn->setMinimumSize(
        gridWidth + 2 * grdWarn->frameWidth() + grdWarn->verticalScrollBar()->sizeHint().width(),
        260);
    // The Delete key takes the same path as the button, including the confirmation.
    OnDeleteKey(grdWarn, [this] { btnDeleteClick(); });

    btnAdd = NewButton(QStringLiteral("btnAdd"), tr("新增(&A)"), this);
    btnEdit = NewButton(QStringLiteral("btnEdit"), tr("修改(&E)"), this);
    btnView = NewButton(QStringLiteral("btnView"), tr("查看(&V)"), this);
    btnDelete = NewButton(QStringLiteral("btnDelete"), tr("删除(&D)"), this);
    Button1 = NewButton(QStringLiteral("Button1"), tr("今日最新提醒"), this);
    btnClose = NewButton(QStringLiteral("btnClose"), tr("退出(&Q)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton* b : {btnAdd, btnEdit, btnView, btnDelete}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdWarn);
    layout->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, &TWarnForm::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TWarnForm::btnEditClick);
    connect(btnView, &QPushButton::clicked, this, &TWarnForm::btnViewClick);
    connect(btnDelete, &QPushButton::clicked, this, &TWarnForm::btnDeleteClick);
    connect(Button1, &QPushButton::clicked, this, &TWarnForm::Button1Click);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(grdWarn, &QTableView::doubleClicked, this, &TWarnForm::btnViewClick);

    // Reload runs last because it sets the current index on grdWarn, which must already have its
    // model.
    Reload();
}

TWarnForm::~TWarnForm() {
    // The pointer is cleared only if it still names this window, so a newer list window stays
    // registered.
    if (WarnForm == this) WarnForm = nullptr;
}

void TWarnForm::Reload(int keepId) {
    auto warns = LoadWarnList(CurUserID);
    // On a load failure the error is shown and the model keeps its previous rows.
    if (!OkOrShowError(warns.status())) return;
    warns_->setRows(std::move(*warns));
    if (warns_->rowCount() == 0) return;
    // rowOf gives a negative row for an unlisted id, including the default -1, and the clamp turns
    // that into the first row.
    const int row = std::max(0, warns_->rowOf(keepId));
    grdWarn->setCurrentIndex(warns_->index(row, 0));
}

std::optional<int> TWarnForm::currentWarnId() const {
    const int count = warns_->rowCount();
    if (count == 0) return std::nullopt;
    const QModelIndex current = grdWarn->currentIndex();
    // No current row: the last one, as a cursor that stood after the end.
    const int row = current.isValid() ? current.row() : count - 1;
    return warns_->rows().at(row).id;
}

void TWarnForm::btnAddClick() {
    // The editor does not return the new id, so the ids listed before it opens are remembered to
    // find the added row after the reload.
    QList<int> listed;
    for (const WarnRecord& w : warns_->rows()) listed << w.id;
    if (!ExecuteWarnEdit(this, -1, TWarnEditForm::NewMode)) return;
    Reload();
    // The new reminder becomes the current row, wherever its day puts it.
    for (const WarnRecord& w : warns_->rows())
        if (!listed.contains(w.id)) {
            grdWarn->setCurrentIndex(warns_->index(warns_->rowOf(w.id), 0));
            break;
        }
    // Every saved change ends by asking for today's schedule to be rebuilt; a cancelled editor
    // returns before this.
    PostWarnRebuild();
}

void TWarnForm::btnEditClick() {
    const auto id = currentWarnId();
    if (!id || !ExecuteWarnEdit(this, *id, TWarnEditForm::ChangeMode)) return;
    // Passing the id keeps the changed reminder current even if its new day moves it to another
    // row.
    Reload(*id);
    PostWarnRebuild();
}

void TWarnForm::btnViewClick() {
    // Viewing saves nothing, so there is neither a reload nor a rebuild.
    if (const auto id = currentWarnId()) ExecuteWarnEdit(this, *id, TWarnEditForm::ViewMode);
}

void TWarnForm::btnDeleteClick() {
    const auto id = currentWarnId();
    if (!id || !AskYesNo(tr("确实要删除本条提醒吗？"))) return;
    // A failed delete leaves the list as it was.
    if (!OkOrShowError(DeleteWarn(*id))) return;
    const int row = warns_->rowOf(*id);
    // Only the deleted row is removed locally, without reading the list again; the other rows keep
    // their order.
    if (row >= 0) warns_->dropRow(row);
    PostWarnRebuild();
}

void TWarnForm::Button1Click() {
    // The stop is posted only when the dialog returned true and today's list is then empty.
    if (ExecuteTodayWarn(this) && TodayWarns().isEmpty()) PostWarnStop();
}

void TWarnForm::changeEvent(QEvent* event) {
    TBaseForm::changeEvent(event);
    // Brought to the front (from its taskbar entry, say) while the editor or today's list is
    // open: those go in front of it, so that the window waiting for the user is not hidden.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    // A null pointer means that window is not open; a hidden one is skipped as well.
    for (QWidget* open : std::initializer_list<QWidget*>{WarnEditForm, TodayWarnForm}) {
        if (!open || !open->isVisible()) continue;
        open->raise();
        open->activateWindow();
    }
}
