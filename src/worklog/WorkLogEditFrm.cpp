/*
 * An editor dialog for one work-log entry. The constructor builds the fields and wires every edit
 * to set FModified. Setup then loads the entry, or fills in defaults with signals blocked, and
 * clears the flag. btnSaveClick validates the fields, writes them through SaveWorkLog and keeps
 * the id for savedId. The day is held in FLogDate and kept in step with its read-only edit by
 * setDate, and the title is re-proposed from the day and the category whenever the user picks
 * either. ExecuteWorkLogEdit shows the dialog, runs Setup and then the modal loop, and guards
 * against the owner deleting it meanwhile.
 */
#include "WorkLogEditFrm.h"

#include "core/Categories.h"
#include "core/Clock.h"
#include "core/MessageSink.h"
#include "gui/Controls.h"
#include "gui/DiscardQuestion.h"
#include "gui/FeatureRegistry.h"
#include "gui/kmwIDComboBox.h"
#include "worklog/WorkLogRecords.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The same format is used for the day edit and for the day part of the proposed title.
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

}  // namespace

TWorkLogEditForm::TWorkLogEditForm(QWidget* owner) : QDialog(owner) {
    // Registered so the list window can raise this editor; the destructor clears the pointer only
    // while it still points here.
    WorkLogEditForm = this;
    setObjectName(QStringLiteral("WorkLogEditForm"));
    setWindowTitle(tr("工作日志"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The day is chosen with the button beside it; typing there would change nothing.
    Edit1->setReadOnly(true);
    Edit1->setToolTip(tr("请点击右边的按钮选择日期"));
    // The width is enough for ten digits plus a margin for the frame.
    Edit1->setFixedWidth(Edit1->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 16);
    Button4 = new QToolButton(this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setText(QStringLiteral("..."));
    lidcbType = new TkmwIDComboBox(this);
    lidcbType->setObjectName(QStringLiteral("lidcbType"));
    lidcbType->setToolTip(tr("分类太少？现在您可以在设置窗口中的分类信息下为工作日志新建分类项目"));
    lidcbType->setMinimumWidth(140);
    lidcbType->LoadCategories(WorkLogCategory);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Tab moves on to the next control instead of inserting a tab into the text.
    Memo1->setTabChangesFocus(true);
    btnSave = NewButton(QStringLiteral("btnSave"), tr("保存"), this);
    btnClear = NewButton(QStringLiteral("btnClear"), tr("清空"), this);
    btnCancel = NewButton(QStringLiteral("btnCancel"), tr("放弃"), this);

    auto* day = new QHBoxLayout;
    day->setSpacing(2);
    day->addWidget(Edit1);
    day->addWidget(Button4);
    day->addSpacing(16);
    day->addWidget(new QLabel(tr("分类"), this));
    day->addWidget(lidcbType, 1);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(tr("日期"), this), 0, 0);
    fields->addLayout(day, 0, 1);
    fields->addWidget(new QLabel(tr("标题"), this), 1, 0);
    fields->addWidget(Edit2, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClear);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    resize(460, 340);

    Edit2->installEventFilter(this);
    // Any text change sets the flag, including changes made by code; Setup blocks these signals
    // while filling and resets the flag afterwards.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { FModified = true; });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { FModified = true; });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { FModified = true; });
    // activated is emitted only for the user's own choices, so SelectID and setCurrentIndex in
    // Setup and btnClearClick do not rewrite the title.
    connect(lidcbType, &QComboBox::activated, this, &TWorkLogEditForm::lidcbTypeClick);
    connect(Button4, &QToolButton::clicked, this, &TWorkLogEditForm::Button4Click);
    connect(btnSave, &QPushButton::clicked, this, &TWorkLogEditForm::btnSaveClick);
    connect(btnClear, &QPushButton::clicked, this, &TWorkLogEditForm::btnClearClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TWorkLogEditForm::~TWorkLogEditForm() {
    if (WorkLogEditForm == this) WorkLogEditForm = nullptr;
}

void TWorkLogEditForm::setDate(QDate date) {
    FLogDate = date;
    Edit1->setText(date.toString(DateFormat));
}

QString TWorkLogEditForm::proposedTitle() const {
    // With no category selected the name is empty and the title is just the day; otherwise it is
    // the day, one blank and the category name.
    const QString name = lidcbType->currentIndex() >= 0 ? lidcbType->currentText() : QString();
    return name.isEmpty() ? Edit1->text() : Edit1->text() + QLatin1Char(' ') + name;
}

void TWorkLogEditForm::Setup(int logId, int mode) {
    FLogID = logId;
    FMode = mode;
    std::optional<WorkLogEntry> entry;
    if (mode != NewMode) {
        auto loaded = LoadWorkLog(logId);
        if (!loaded)
            ShowError(loaded.message());
        else
            entry = std::move(*loaded);
    }
    {
        // Blocking signals keeps the fill-in from setting FModified or re-proposing the title.
        const QSignalBlocker b1(Edit1), b2(Edit2), b3(Memo1), b4(lidcbType);
        if (entry) {
            // A stored entry without a valid date is shown with today's date.
            setDate(entry->row.date.isValid() ? entry->row.date : Today());
            lidcbType->SelectID(entry->row.type);
            Edit2->setText(entry->row.title);
            Memo1->setPlainText(entry->text);
        } else {
            setDate(Today());
            // The first shared category; the first of the list when it is not offered.
            lidcbType->SelectID(1);
            if (lidcbType->currentIndex() < 0 && lidcbType->count() > 0)
                lidcbType->setCurrentIndex(0);
            Edit2->setText(proposedTitle());
            Memo1->clear();
        }
    }
    // A change or view of an entry that could not be loaded shows the defaults with Save and Clear
    // disabled; after a load error both that error and this notice appear.
    if (!entry && mode != NewMode) {
        ShowInfo(tr("未找到相关的记录！"));
        btnSave->setEnabled(false);
        btnClear->setEnabled(false);
    }
    // Viewing makes every field read-only and turns Cancel into Close, so the dialog can only be
    // closed.
    if (mode == ViewMode) {
        Edit2->setReadOnly(true);
        Memo1->setReadOnly(true);
        lidcbType->setEnabled(false);
        Button4->setEnabled(false);
        btnSave->hide();
        btnClear->hide();
        btnCancel->setText(tr("关闭(&C)"));
    }
    // Reset last, so whatever was done to fill the form does not count as a change.
    FModified = false;
    Memo1->setFocus();
    AskBeforeDiscard(this);
}

void TWorkLogEditForm::lidcbTypeClick() {
    Edit2->setText(proposedTitle());
    FModified = true;
}

void TWorkLogEditForm::Button4Click() {
    const QDate chosen = Features().selectDate(FLogDate.isValid() ? FLogDate : Today());
    if (!chosen.isValid()) return;
    setDate(chosen);
    // FModified is set by Edit1's textChanged through setDate. Picking a day replaces any typed
    // title with the proposed one.
    Edit2->setText(proposedTitle());
}

void TWorkLogEditForm::btnClearClick() {
    setDate(Today());
    // Unlike Setup, which prefers category id 1, this takes the first entry of the list.
    lidcbType->setCurrentIndex(lidcbType->count() > 0 ? 0 : -1);
    Edit2->clear();
    Memo1->clear();
    FModified = true;
}

void TWorkLogEditForm::btnSaveClick() {
    // This also guards calls made other than through the button: Setup disables Save for a missing
    // entry and hides it for viewing.
    if (!btnSave->isEnabled() || FMode == ViewMode) return;
    // An unchanged existing entry closes as if cancelled, so the caller gets no id and does not
    // requery. A new entry is always validated.
    if (!FModified && FMode != NewMode) {
        reject();
        return;
    }
    // Answering yes goes back to the title; answering no saves without a title.
    if (Edit2->text().trimmed().isEmpty() &&
        AskYesNo(tr("为了以后查找方便，建议您输入标题，您想现在输入标题吗？"))) {
        Edit2->setFocus();
        return;
    }
    if (Memo1->toPlainText().trimmed().isEmpty()) {
        ShowInfo(tr("正文内容不能空！"));
        Memo1->setFocus();
        return;
    }
    WorkLogEdit edit;
    edit.date = FLogDate;
    edit.type = lidcbType->GetSelectedID();
    edit.title = Edit2->text();
    edit.text = Memo1->toPlainText();
    // An id of -1 asks SaveWorkLog for a new entry.
    const auto saved = SaveWorkLog(FMode == NewMode ? -1 : FLogID, edit);
    if (!OkOrShowError(saved.status())) return;
    FSavedID = *saved;
    accept();
}

bool TWorkLogEditForm::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the title goes on to the text instead of closing the dialog.
    if (watched == Edit2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Memo1->setFocus();
            // The key is consumed here, so the default button never sees it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<int> ExecuteWorkLogEdit(QWidget* owner, int logId, int mode) {
    // On the heap: when the owner goes while the editor is open, the editor goes with it.
    QPointer<TWorkLogEditForm> form = new TWorkLogEditForm(owner);
    // Shown before loading, so that "未找到相关的记录！" stands over the editor it concerns.
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    form->Setup(logId, mode);
    // A nested event loop during Setup, such as a message box, may have let the owner delete the
    // editor, which nulls the QPointer.
    if (!form) return std::nullopt;
    const bool saved = form->exec() == QDialog::Accepted;
    std::optional<int> result;
    if (form && saved) result = form->savedId();
    // When the owner has already deleted the editor, data() is null and delete does nothing.
    delete form.data();
    return result;
}
