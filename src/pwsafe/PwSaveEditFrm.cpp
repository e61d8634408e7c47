/*
 * Builds and runs the modal editor for one entry of the password safe. Setup loads the entry
 * through LoadPwSave and fills the widgets via setFields, which blocks change signals so that only
 * the user's own edits set FModified. btnSaveClick checks that flag and the fields, writes through
 * SavePwSave and keeps the returned id in FSavedID. ExecutePwSaveEdit ties construction, Setup and
 * exec together and checks after each step that the form still exists.
 */
#include "PwSaveEditFrm.h"

#include "core/Categories.h"
#include "core/MessageSink.h"
#include "gui/Controls.h"
#include "gui/DiscardQuestion.h"
#include "gui/kmwIDComboBox.h"
#include "pwsafe/PasswordClipboard.h"
#include "pwsafe/PasswordGenerator.h"
#include "pwsafe/PwSaveRecords.h"
#include "pwsafe/SecretLineEdit.h"
#include "pwsafe/Vault.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QLineEdit* NewEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QCheckBox* NewTick(const char* name, const QString& text, bool on, QWidget* parent) {
    auto* box = Named(new QCheckBox(text, parent), name);
    box->setChecked(on);
    return box;
}

}  // namespace

TPwSaveEditForm::TPwSaveEditForm(Vault& vault, QWidget* owner) : QDialog(owner), vault_(vault) {
    // The destructor clears the global only while it still points here, so an editor going away
    // never clears a newer editor's entry.
    PwSaveEditForm = this;
    setObjectName(QStringLiteral("PwSaveEditForm"));
    setWindowTitle(tr("密码管理"));

    Label1 = new QLabel(tr("分类"), this);
    lidcbType = new TkmwIDComboBox(this);
    lidcbType->setObjectName(QStringLiteral("lidcbType"));
    lidcbType->setToolTip(
        tr("分类太少？现在您可以在设置窗口中的分类信息下为密码保管箱新建分类项目"));
    lidcbType->LoadCategories(PasswordCategory);
    Edit1 = NewEdit(QStringLiteral("Edit1"), this);
    Edit2 = new SecretLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit3 = NewEdit(QStringLiteral("Edit3"), this);
    btnShow = NewButton(QStringLiteral("btnShow"), tr("显示"), this);
    btnShow->setCheckable(true);
    btnShow->setToolTip(tr("显示或隐藏密码"));
    btnCopyPw = NewButton(QStringLiteral("btnCopyPw"), tr("复制密码"), this);
    btnCopyPw->setToolTip(tr("把密码复制到剪贴板，30秒后自动清除"));
    lblStrength = Named(new QLabel(this), "lblStrength");

    gbGenerate = Named(new QGroupBox(tr("生成密码"), this), "gbGenerate");
    sePwLength = Named(new QSpinBox(gbGenerate), "sePwLength");
    // The spin box and ticks take their start values from a default-constructed PasswordRecipe,
    // and btnGenerateClick reads them back field by field into a fresh one.
    sePwLength->setRange(PasswordRecipe::MinLength, PasswordRecipe::MaxLength);
    const PasswordRecipe recipe;
    sePwLength->setValue(recipe.length);
    cbLower = NewTick("cbLower", tr("小写字母"), recipe.lower, gbGenerate);
    cbUpper = NewTick("cbUpper", tr("大写字母"), recipe.upper, gbGenerate);
    cbDigits = NewTick("cbDigits", tr("数字"), recipe.digits, gbGenerate);
    cbSymbols = NewTick("cbSymbols", tr("符号"), recipe.symbols, gbGenerate);
    cbNoLookAlike = NewTick("cbNoLookAlike", tr("不用易混淆的字符（0 O o 1 l I |）"),
                            recipe.noLookAlikes, gbGenerate);
    btnGenerate = NewButton(QStringLiteral("btnGenerate"), tr("生成(&G)"), gbGenerate);
    auto* generator = new QGridLayout(gbGenerate);
    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(new QLabel(tr("长度"), gbGenerate));
    lengthRow->addWidget(sePwLength);
    lengthRow->addStretch();
    lengthRow->addWidget(btnGenerate);
    generator->addLayout(lengthRow, 0, 0, 1, 4);
    generator->addWidget(cbLower, 1, 0);
    generator->addWidget(cbUpper, 1, 1);
    generator->addWidget(cbDigits, 1, 2);
    generator->addWidget(cbSymbols, 1, 3);
    generator->addWidget(cbNoLookAlike, 2, 0, 1, 4);

    btnSave = NewButton(QStringLiteral("btnSave"), tr("保存"), this);
    btnClear = NewButton(QStringLiteral("btnClear"), tr("清空"), this);
    btnCancel = NewButton(QStringLiteral("btnCancel"), tr("放弃"), this);
    // Enter on the save button saves (the fields' own Enter only moves on).
    btnSave->setAutoDefault(true);

    auto* passwordRow = new QHBoxLayout;
    passwordRow->setSpacing(4);
    passwordRow->addWidget(Edit2, 1);
    passwordRow->addWidget(btnShow);
    passwordRow->addWidget(btnCopyPw);
    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(lidcbType, 0, 1);
    fields->addWidget(new QLabel(tr("账户"), this), 1, 0);
    fields->addWidget(Edit1, 1, 1);
    fields->addWidget(new QLabel(tr("密码"), this), 2, 0);
    fields->addLayout(passwordRow, 2, 1);
    fields->addWidget(lblStrength, 3, 1);
    fields->addWidget(new QLabel(tr("备注"), this), 4, 0);
    fields->addWidget(Edit3, 4, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClear);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(gbGenerate);
    layout->addLayout(buttons);
    setMinimumWidth(400);

    for (QLineEdit* e : {Edit1, Edit2, Edit3}) {
        e->installEventFilter(this);
        // setFields suppresses these signals while it fills the fields, so only typing by the user
        // marks the form modified.
        connect(e, &QLineEdit::textChanged, this, [this] { FModified = true; });
    }
    // Only password changes refresh the hint; account and remark go to EstimateStrength as
    // context, but editing them alone leaves the hint unchanged.
    connect(Edit2, &QLineEdit::textChanged, this, &TPwSaveEditForm::showStrength);
    connect(lidcbType, &QComboBox::currentIndexChanged, this, [this] { FModified = true; });
    connect(btnShow, &QPushButton::toggled, this, &TPwSaveEditForm::btnShowClick);
    connect(btnCopyPw, &QPushButton::clicked, this, &TPwSaveEditForm::btnCopyPwClick);
    connect(btnGenerate, &QPushButton::clicked, this, &TPwSaveEditForm::btnGenerateClick);
    connect(btnSave, &QPushButton::clicked, this, &TPwSaveEditForm::btnSaveClick);
    connect(btnClear, &QPushButton::clicked, this, &TPwSaveEditForm::btnClearClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The safe locked (idle time, the screen locked): what the editor shows goes with it.
    connect(&vault_, &Vault::locked, this, &QDialog::reject);
    showStrength();
}

TPwSaveEditForm::~TPwSaveEditForm() {
    if (PwSaveEditForm == this) PwSaveEditForm = nullptr;
}

void TPwSaveEditForm::setFields(int type, const QString& title, const QString& password,
                                const QString& info) {
    // Account, remark and category stay blocked for the whole call; Edit2's own blocker also stops
    // its textChanged from reaching showStrength, so the hint is refreshed by hand at the end.
    const QSignalBlocker b1(Edit1), b3(Edit3), b4(lidcbType);
    // -2 asks for the first category, or index -1 on an empty list. -1 cannot serve, since RowOf
    // gives -1 as the type of a row with no category, and that value goes to SelectID like any
    // other id.
    if (type == -2)
        lidcbType->setCurrentIndex(lidcbType->count() > 0 ? 0 : -1);
    else
        lidcbType->SelectID(type);
    Edit1->setText(title);
    {
        const QSignalBlocker b2(Edit2);
        Edit2->setText(password);
    }
    Edit3->setText(info);
    showStrength();
}

void TPwSaveEditForm::Setup(int id, int mode) {
    FMode = mode;
    FID = id;
    std::optional<PwSaveEntry> entry;
    // In change and view modes, a load failure shows its error and then, like a missing entry,
    // leaves the fields blank.
    if (mode != NewMode) {
        auto loaded = LoadPwSave(vault_, id);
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
        // For a missing entry, save and clear are disabled, so btnSaveClick's first guard returns
        // at once and only cancel remains.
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
        gbGenerate->hide();
        btnCancel->setText(tr("关闭(&C)"));
    }
    // Reset after all filling, so a freshly opened form counts as unchanged: in change mode an
    // immediate save just rejects.
    FModified = false;
    Edit1->setFocus();
    AskBeforeDiscard(this);
}

void TPwSaveEditForm::btnClearClick() {
    setFields(-2, QString(), QString(), QString());
    // Because setFields blocks the change signals, clearing marks the form itself; otherwise
    // saving a cleared entry would close without writing. The save then refuses the empty account.
    FModified = true;
    Edit1->setFocus();
}

void TPwSaveEditForm::btnShowClick(bool shown) {
    Edit2->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
}

void TPwSaveEditForm::btnCopyPwClick() {
    if (Edit2->text().isEmpty()) {
        ShowInfo(tr("这个账号没有保存密码。"));
        return;
    }
    PasswordClipboard::instance().copy(Edit2->text());
}

void TPwSaveEditForm::btnGenerateClick() {
    PasswordRecipe recipe;
    recipe.length = sePwLength->value();
    recipe.lower = cbLower->isChecked();
    recipe.upper = cbUpper->isChecked();
    recipe.digits = cbDigits->isChecked();
    recipe.symbols = cbSymbols->isChecked();
    recipe.noLookAlikes = cbNoLookAlike->isChecked();
    const QString password = GeneratePassword(recipe);
    // An empty result is taken to mean no character class is ticked, and the old password stays.
    if (password.isEmpty()) {
        ShowInfo(tr("请至少选择一种字符！"));
        return;
    }
    // Setting the text fires textChanged, which marks the form modified and refreshes the hint.
    Edit2->setText(password);
}

void TPwSaveEditForm::showStrength() {
    const PasswordStrength s = EstimateStrength(Edit2->text(), {Edit1->text(), Edit3->text()});
    lblStrength->setText(s.text.isEmpty() ? QString() : tr("强度：%1").arg(s.text));
}

void TPwSaveEditForm::btnSaveClick() {
    // Guards direct calls as well: a disabled save (entry not found) or view mode never writes.
    if (!btnSave->isEnabled() || FMode == ViewMode) return;
    // An untouched existing entry closes as rejected, so the caller gets no saved id and reloads
    // nothing.
    if (!FModified && FMode != NewMode) {
        reject();
        return;
    }
    if (Edit1->text().trimmed().isEmpty()) {
        ShowInfo(tr("账号不能空！"));
        Edit1->setFocus();
        return;
    }
    // A blank remark only prompts. Yes returns to the remark; no saves it empty.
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
    // -1 makes SavePwSave insert. On failure the error is shown and the dialog stays open with the
    // input intact.
    const auto saved = SavePwSave(vault_, FMode == NewMode ? -1 : FID, edit);
    if (!OkOrShowError(saved.status())) return;
    FSavedID = *saved;
    accept();
}

bool TPwSaveEditForm::eventFilter(QObject* watched, QEvent* event) {
    // Enter walks down the fields to the save button instead of closing the dialog.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key is consumed even when the target is hidden. In view mode, Enter in the
            // remark therefore does nothing instead of reaching the dialog's default-button
            // handling.
            QWidget* next = watched == Edit1   ? static_cast<QWidget*>(Edit2)
                            : watched == Edit2 ? static_cast<QWidget*>(Edit3)
                            : watched == Edit3 ? static_cast<QWidget*>(btnSave)
                                               : nullptr;
            if (next) {
                if (next->isVisible()) next->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<int> ExecutePwSaveEdit(QWidget* owner, Vault& vault, int id, int mode) {
    if (!vault.isUnlocked()) return std::nullopt;
    // On the heap: when the owner goes while the editor is open, the editor goes with it.
    QPointer<TPwSaveEditForm> form = new TPwSaveEditForm(vault, owner);
    // Shown before loading, so that "未找到相关的记录！" stands over the editor it concerns.
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    form->Setup(id, mode);
    // Setup may show message boxes with their own event loops; if the owner was destroyed
    // meanwhile, the QPointer is null and the form is gone with it.
    if (!form) return std::nullopt;
    // exec runs the loop of the already shown dialog until accept (after a save) or reject
    // (cancel, an unchanged save, the safe locking).
    const bool saved = form->exec() == QDialog::Accepted;
    std::optional<int> result;
    // Checked again because the form can be destroyed during exec; deleting the null pointer from
    // data() does nothing.
    if (form && saved) result = form->savedId();
    delete form.data();
    return result;
}
