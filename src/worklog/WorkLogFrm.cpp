/*
 * The work-log list window. Range buttons, a date span and a keyword choose what ::OpenLog
 * returns, and the grid shows the rows through a RecordListModel of WorkLogRow. The last query is
 * kept in range_ and keyword_ so that rerun can repeat it after the editor saves, with the saved
 * entry made current. Adding, changing and viewing all open TWorkLogEditForm through
 * ExecuteWorkLogEdit. Deleting drops the row from the model without requerying. The window
 * registers itself in WorkLogForm and, when it is activated, puts an open editor in front of
 * itself.
 */
#include "WorkLogFrm.h"

#include "WorkLogEditFrm.h"
#include "core/Categories.h"
#include "core/Clock.h"
#include "core/MessageSink.h"
#include "gui/Controls.h"
#include "gui/FeatureRegistry.h"
#include "gui/RecordListModel.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The same format is used to show dates and to parse the typed span back in Button16Click.
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

QLineEdit* NewDateEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    // Read-only like the editor's day field: dates are chosen with the button beside it, and the
    // width fits ten digits plus a margin.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 16);
    return edit;
}

QToolButton* NewPickButton(const QString& name, const QString& hint, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    button->setToolTip(hint);
    return button;
}

}  // namespace

using WorkLogListModel = RecordListModel<WorkLogRow>;

namespace {

// The entries as the grid shows them: day, category name (nothing for a category not
// listed), title.
WorkLogListModel* NewListModel(QHash<int, QString> names, QObject* parent) {
    // Category names are captured once, so a category added later shows blank until the window is
    // reopened.
    return new WorkLogListModel(
        {{TWorkLogForm::tr("日期"),
          [](const WorkLogRow& r) { return r.date.toString(DateFormat); }},
         {TWorkLogForm::tr("分类"), [names](const WorkLogRow& r) { return names.value(r.type); }},
         {TWorkLogForm::tr("标题"), [](const WorkLogRow& r) { return r.title; }, true}},
        parent);
}

}  // namespace

TWorkLogForm::TWorkLogForm(QWidget* owner) : TBaseForm(owner) {
    WorkLogForm = this;
    setObjectName(QStringLiteral("WorkLogForm"));
    setWindowTitle(tr("工作日志"));

    auto* ranges = new QHBoxLayout;
    ranges->setSpacing(2);
    ranges->addWidget(new QLabel(tr("查询范围"), this));
    // The captions must stay in the order of LogRange's values, because button i queries
    // LogRange(i) and rangeButton looks buttons up by int(range).
    static const char* const captions[] = {
        QT_TR_NOOP("今天"), QT_TR_NOOP("昨天"), QT_TR_NOOP("本周"), QT_TR_NOOP("上周"),
        QT_TR_NOOP("本月"), QT_TR_NOOP("上月"), QT_TR_NOOP("今年"), QT_TR_NOOP("去年")};
    for (int i = 0; i < 8; ++i) {
        // The buttons are named Button5 to Button12 in caption order.
        QPushButton* b = NewButton(QStringLiteral("Button%1").arg(5 + i), tr(captions[i]), this);
        connect(b, &QPushButton::clicked, this, [this, i] { QueryRange(LogRange(i)); });
        rangeButtons_ << b;
        ranges->addWidget(b);
    }
    Button13 = NewButton(QStringLiteral("Button13"), tr("全部"), this);
    ranges->addWidget(Button13);
    ranges->addStretch();

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    Edit1 = NewDateEdit(QStringLiteral("Edit1"), this);
    Button14 = NewPickButton(QStringLiteral("Button14"), tr("选择查询起始时间"), this);
    Edit2 = NewDateEdit(QStringLiteral("Edit2"), this);
    Button15 = NewPickButton(QStringLiteral("Button15"), tr("选择查询结束时间"), this);
    cbAllTime = new QCheckBox(tr("不限时间"), this);
    cbAllTime->setObjectName(QStringLiteral("cbAllTime"));
    Button16 = NewButton(QStringLiteral("Button16"), tr("查询(&Q)"), this);
    edtEvent = new QLineEdit(this);
    edtEvent->setObjectName(QStringLiteral("edtEvent"));
    edtEvent->setMaxLength(30);
    auto* days = new QHBoxLayout;
    days->setSpacing(2);
    days->addWidget(new QLabel(tr("查询时间范围"), this));
    days->addWidget(Edit1);
    days->addWidget(Button14);
    days->addWidget(new QLabel(tr("到"), this));
    days->addWidget(Edit2);
    days->addWidget(Button15);
    days->addSpacing(8);
    days->addWidget(cbAllTime);
    days->addStretch();
    auto* keyword = new QHBoxLayout;
    keyword->setSpacing(2);
    auto* keywordLabel = new QLabel(tr("查询事件线索，请输入关键词"), this);
    keywordLabel->setBuddy(edtEvent);
    keyword->addWidget(keywordLabel);
    keyword->addWidget(edtEvent, 1);
    keyword->addWidget(Button16);

    QHash<int, QString> names;
    // When categories fail to load the map stays empty and the category column shows nothing.
    if (const auto categories = LoadCategories(WorkLogCategory))
        for (const Category& c : *categories) names.insert(c.id.toInt(), c.name);
    rows_ = NewListModel(std::move(names), this);
    DBGridEh1 = NewRecordGrid(QStringLiteral("DBGridEh1"), rows_, this);
    // These are widths for the date, category and title columns.
    SetColumnWidths(DBGridEh1, {90, 100, 290}, 300);
    OnDeleteKey(DBGridEh1, [this] { btnDeleteClick(); });

    btnAdd = NewButton(QStringLiteral("btnAdd"), tr("新增(&A)"), this);
    btnEdit = NewButton(QStringLiteral("btnEdit"), tr("修改(&E)"), this);
    btnView = NewButton(QStringLiteral("btnView"), tr("查看(&V)"), this);
    btnDelete = NewButton(QStringLiteral("btnDelete"), tr("删除(&D)"), this);
    Button1 = NewButton(QStringLiteral("Button1"), tr("关闭(&C)"), this);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    for (QPushButton* b : {btnAdd, btnEdit, btnView, btnDelete}) bottom->addWidget(b);
    bottom->addStretch();
    bottom->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ranges);
    layout->addWidget(line);
    layout->addLayout(days);
    layout->addLayout(keyword);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(bottom);

    connect(Button13, &QPushButton::clicked, this, &TWorkLogForm::Button13Click);
    connect(Button14, &QToolButton::clicked, this, &TWorkLogForm::Button14Click);
    connect(Button15, &QToolButton::clicked, this, &TWorkLogForm::Button15Click);
    connect(Button16, &QPushButton::clicked, this, &TWorkLogForm::Button16Click);
    // Return in the keyword field runs the same query as the Query button.
    connect(edtEvent, &QLineEdit::returnPressed, this, &TWorkLogForm::Button16Click);
    connect(btnAdd, &QPushButton::clicked, this, &TWorkLogForm::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TWorkLogForm::btnEditClick);
    connect(btnView, &QPushButton::clicked, this, &TWorkLogForm::btnViewClick);
    connect(btnDelete, &QPushButton::clicked, this, &TWorkLogForm::btnDeleteClick);
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    // A double click opens the entry read-only, never for changing.
    connect(DBGridEh1, &QTableView::doubleClicked, this, &TWorkLogForm::btnViewClick);

    // The window opens on this week's entries.
    QueryRange(LogRange::ThisWeek);
}

TWorkLogForm::~TWorkLogForm() {
    if (WorkLogForm == this) WorkLogForm = nullptr;
}

QPushButton* TWorkLogForm::rangeButton(LogRange range) const {
    // QList::value answers a null pointer for a range without a button.
    return rangeButtons_.value(int(range));
}

void TWorkLogForm::OpenLog(const std::optional<DateRange>& range, const QString& keyword) {
    range_ = range;
    keyword_ = keyword;
    // -1 matches no entry, so rerun makes the first row current.
    rerun(-1);
}

void TWorkLogForm::rerun(int keepId) {
    // The leading :: calls the free query function rather than this member OpenLog.
    auto rows = ::OpenLog(range_, keyword_);
    // On failure the grid keeps its old rows while range_ and keyword_ already hold the new query.
    if (!OkOrShowError(rows.status())) return;
    rows_->setRows(std::move(*rows));
    if (rows_->rowCount() == 0) return;
    // rowOf answers a negative row for an id not listed, which is clamped to the first row. For
    // example, an entry saved outside the shown range leaves row 0 current.
    const int row = std::max(0, rows_->rowOf(keepId));
    DBGridEh1->setCurrentIndex(rows_->index(row, 0));
}

void TWorkLogForm::QueryRange(LogRange range) {
    const DateRange days = RangeOf(range, Today());
    // The days shown are the days listed, so that a keyword searched next searches them.
    Edit1->setText(days.from.toString(DateFormat));
    Edit2->setText(days.to.toString(DateFormat));
    OpenLog(days, QString());
}

void TWorkLogForm::Button13Click() {
    // Lists every entry without a keyword. The date edits keep showing the last range, so a later
    // query with the dates goes back to that span.
    OpenLog(std::nullopt, QString());
}

void TWorkLogForm::Button14Click() {
    // An empty or unparsable edit opens the picker on today's date. Picking a date only fills the
    // edit; the query waits for Button16.
    const QDate shown = QDate::fromString(Edit1->text(), DateFormat);
    const QDate chosen = Features().selectDate(shown.isValid() ? shown : Today());
    if (chosen.isValid()) Edit1->setText(chosen.toString(DateFormat));
}

void TWorkLogForm::Button15Click() {
    const QDate shown = QDate::fromString(Edit2->text(), DateFormat);
    const QDate chosen = Features().selectDate(shown.isValid() ? shown : Today());
    if (chosen.isValid()) Edit2->setText(chosen.toString(DateFormat));
}

void TWorkLogForm::Button16Click() {
    // Ignoring time ignores both date edits, whatever they show.
    if (cbAllTime->isChecked()) {
        OpenLog(std::nullopt, edtEvent->text());
        return;
    }
    // The span is parsed from the edits as shown, including dates picked since the last query.
    OpenLog(DateRange{QDate::fromString(Edit1->text(), DateFormat),
                      QDate::fromString(Edit2->text(), DateFormat)},
            edtEvent->text());
}

std::optional<int> TWorkLogForm::currentId() const {
    const int count = rows_->rowCount();
    // An empty list has no entry to act on, so edit, view and delete do nothing.
    if (count == 0) return std::nullopt;
    const QModelIndex current = DBGridEh1->currentIndex();
    // No current row: the last one, as a cursor that stood after the end.
    const int row = current.isValid() ? current.row() : count - 1;
    return rows_->rows().at(row).id;
}

void TWorkLogForm::btnAddClick() {
    // The editor answers an id only when something was saved; the query then reruns with that
    // entry made current.
    if (const auto saved = ExecuteWorkLogEdit(this, -1, TWorkLogEditForm::NewMode)) rerun(*saved);
}

void TWorkLogForm::btnEditClick() {
    const auto id = currentId();
    if (!id) return;
    if (const auto saved = ExecuteWorkLogEdit(this, *id, TWorkLogEditForm::ChangeMode))
        rerun(*saved);
}

void TWorkLogForm::btnViewClick() {
    // Viewing cannot change anything, so the list is not requeried.
    if (const auto id = currentId()) ExecuteWorkLogEdit(this, *id, TWorkLogEditForm::ViewMode);
}

void TWorkLogForm::btnDeleteClick() {
    const auto id = currentId();
    // Nothing is asked when no entry is current.
    if (!id || !AskYesNo(tr("您确定要删除这条记录吗？"))) return;
    if (!OkOrShowError(DeleteWorkLog(*id))) return;
    const int row = rows_->rowOf(*id);
    // The row is dropped locally instead of rerunning the query, and only when the id is still
    // listed.
    if (row >= 0) rows_->dropRow(row);
}

void TWorkLogForm::changeEvent(QEvent* event) {
    // The base class handles the event first; the editor is raised only when this window has just
    // become active.
    TBaseForm::changeEvent(event);
    // Brought to the front while the editor is open: the editor goes in front of it.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    if (WorkLogEditForm && WorkLogEditForm->isVisible()) {
        WorkLogEditForm->raise();
        WorkLogEditForm->activateWindow();
    }
}
