#include "PwSaveEditFrm.h"

#include "core/Categories.h"
#include "core/MessageSink.h"
#include "gui/DiscardQuestion.h"
#include "gui/kmwIDComboBox.h"
#include "pwsafe/PwSaveRecords.h"
#include "pwsafe/SecretLineEdit.h"
#include "gui/Controls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QLineEdit* NewEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

}  // namespace

TPwSaveEditForm::TPwSaveEditForm(QWidget* owner) : QDialog(owner) {
    PwSaveEditForm = this;
    setObjectName(QStringLiteral("PwSaveEditForm"));
    setWindowTitle(tr("密码管理"));

    Label1 = new QLabel(tr("分类"), this);
    lidcbType = new TkmwIDComboBox(this);
    lidcbType->setObjectName(QStringLiteral("lidcbType"));
    lidcbType->setToolTip(tr("分类太少？现在您可以在设置窗口中的分类信息下为密码保管箱新建分类项目"));
    lidcbType->LoadCategories(PasswordCategory);
    Edit1 = NewEdit(QStringLiteral("Edit1"), this);
    // The password is shown as typed here, on purpose: this is where the user reads it. It
    // is not handed to other programs through a selection or an unmarked copy.
    Edit2 = new SecretLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = NewEdit(QStringLiteral("Edit3"), this);
    btnSave = NewButton(QStringLiteral("btnSave"), tr("保存"), this);
    btnClear = NewButton(QStringLiteral("btnClear"), tr("清空"), this);
    btnCancel = NewButton(QStringLiteral("btnCancel"), tr("放弃"), this);
    // Enter on the save button saves (the fields' own Enter only moves on).
    btnSave->setAutoDefault(true);

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(lidcbType, 0, 1);
    fields->addWidget(new QLabel(tr("账户"), this), 1, 0);
    fields->addWidget(Edit1, 1, 1);
    fields->addWidget(new QLabel(tr("密码"), this), 2, 0);
    fields->addWidget(Edit2, 2, 1);
    fields->addWidget(new QLabel(tr("备注"), this), 3, 0);
    fields->addWidget(Edit3, 3, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClear);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    for (QLineEdit* e : {Edit1, Edit2, Edit3}) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this] { FModified = true; });
    }
    connect(lidcbType, &QComboBox::currentIndexChanged, this, [this] { FModified = true; });
    connect(btnSave, &QPushButton::clicked, this, &TPwSaveEditForm::btnSaveClick);
    connect(btnClear, &QPushButton::clicked, this, &TPwSaveEditForm::btnClearClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TPwSaveEditForm::~TPwSaveEditForm() {
    if (PwSaveEditForm == this) PwSaveEditForm = nullptr;
}

void TPwSaveEditForm::setFields(int type, const QString& title, const QString& password,
                                const QString& info) {
    const QSignalBlocker b1(Edit1), b2(Edit2), b3(Edit3), b4(lidcbType);
    if (type == -2)
        lidcbType->setCurrentIndex(lidcbType->count() > 0 ? 0 : -1);
    else
        lidcbType->SelectID(type);
    Edit1->setText(title);
    Edit2->setText(password);
    Edit3->setText(info);
}

void TPwSaveEditForm::Setup(int id, int mode) {
    FMode = mode;
    FID = id;
    std::optional<PwSaveEntry> entry;
    if (mode != NewMode) {
        auto loaded = LoadPwSave(id);
        if (!loaded) {
            ShowError(loaded.message());
        } else {
            entry = std::move(*loaded);
        }
    }
    if (entry) {
        setFields(entry->row.type, entry->row.title, entry->password, entry->row.info);
    } else {
        setFields(-2, QString(), QString(), QString());  // the first category
        if (mode != NewMode) {
            ShowInfo(tr("未找到相关的记录！"));
            btnSave->setEnabled(false);
            btnClear->setEnabled(false);
        }
    }
    if (mode == ViewMode) {
        lidcbType->setEnabled(false);
        for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->setReadOnly(true);
        btnSave->hide();
        btnClear->hide();
        btnCancel->setText(tr("关闭(&C)"));
    }
    FModified = false;
    Edit1->setFocus();
    AskBeforeDiscard(this);
}

void TPwSaveEditForm::btnClearClick() {
    setFields(-2, QString(), QString(), QString());
    FModified = true;
    Edit1->setFocus();
}

void TPwSaveEditForm::btnSaveClick() {
    if (!btnSave->isEnabled() || FMode == ViewMode) return;
    if (!FModified && FMode != NewMode) {
        reject();
        return;
    }
    if (Edit1->text().trimmed().isEmpty()) {
        ShowInfo(tr("账号不能空！"));
        Edit1->setFocus();
        return;
    }
    if (Edit3->text().trimmed().isEmpty() &&
        AskYesNo(tr("为了以后查找方便，建议您输入备注，您想现在输入备注吗？"))) {
        Edit3->setFocus();
        return;
    }
    PwSaveEdit edit;
    edit.type = lidcbType->GetSelectedID();
    edit.title = Edit1->text();
    edit.password = Edit2->text();
    edit.info = Edit3->text();
    const auto saved = SavePwSave(FMode == NewMode ? -1 : FID, edit);
    if (!OkOrShowError(saved.status())) return;
    FSavedID = *saved;
    accept();
}

bool TPwSaveEditForm::eventFilter(QObject* watched, QEvent* event) {
    // Enter walks down the fields to the save button instead of closing the dialog.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QWidget* next = watched == Edit1   ? static_cast<QWidget*>(Edit2)
                            : watched == Edit2 ? static_cast<QWidget*>(Edit3)
                            : watched == Edit3 ? static_cast<QWidget*>(btnSave)
                                               : nullptr;
            if (next) {
                if (next->isVisible())
                    next->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<int> ExecutePwSaveEdit(QWidget* owner, int id, int mode) {
    // On the heap: when the owner goes while the editor is open, the editor goes with it.
    QPointer<TPwSaveEditForm> form = new TPwSaveEditForm(owner);
    // Shown before loading, so that "未找到相关的记录！" stands over the editor it concerns.
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    form->Setup(id, mode);
    if (!form) return std::nullopt;
    const bool saved = form->exec() == QDialog::Accepted;
    std::optional<int> result;
    if (form && saved) result = form->savedId();
    delete form.data();
    return result;
}
