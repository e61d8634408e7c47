/*
 * Builds two modal password dialogs in code and wraps each in a function that runs it on the
 * stack. The function returns the typed text only when the dialog was accepted, and nothing for
 * Cancel, Escape or closing the window. Both dialogs share the same OK/Cancel row, with OK as the
 * default button. TCheckPasswordForm filters key presses on its first field so that Enter moves to
 * the second field; only there does Enter accept. Neither form checks what was typed.
 */
#include "PassFrm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QHBoxLayout* OkCancelRow(QPushButton* ok, QPushButton* cancel) {
    ok->setDefault(true);
    // Cancel does not become the default button when it has focus, so Enter still accepts through
    // OK.
    cancel->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace

TPassForm::TPassForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PassForm"));
    setWindowTitle(tr("校验密码"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    btnOk = new QPushButton(tr("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(tr("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addLayout(OkCancelRow(btnOk, btnCancel));
    setMinimumWidth(280);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Focus is given before exec(), so typing can begin at once.
    Edit1->setFocus();
}

std::optional<QString> InputPassword(const QString& prompt) {
    TPassForm form;
    form.Label1->setText(prompt.isEmpty() ? TPassForm::tr("请输入密码：") : prompt);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    // An accepted empty field yields an empty string, which differs from nullopt for a cancel.
    return form.Edit1->text();
}

TCheckPasswordForm::TCheckPasswordForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CheckPasswordForm"));
    setWindowTitle(tr("校验密码"));
    // Both fields are masked: they hold the user's passwords, and the screen may be seen by
    // others.
    edtPass = new QLineEdit(this);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setEchoMode(QLineEdit::Password);
    edtExtPass = new QLineEdit(this);
    edtExtPass->setObjectName(QStringLiteral("edtExtPass"));
    edtExtPass->setEchoMode(QLineEdit::Password);
    btnOk = new QPushButton(tr("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(tr("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* form = new QFormLayout;
    form->addRow(tr("输入用户密码"), edtPass);
    form->addRow(tr("输入用户附加密码"), edtExtPass);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(OkCancelRow(btnOk, btnCancel));
    setMinimumWidth(300);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The filter covers only edtPass, so Enter in edtExtPass still reaches the default OK button.
    edtPass->installEventFilter(this);
    edtPass->setFocus();
}

bool TCheckPasswordForm::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the first field moves on to the second instead of closing the dialog.
    if (watched == edtPass && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            edtExtPass->setFocus();
            // Returning true consumes the key, so the dialog's default button never sees it; key
            // releases pass through.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<TypedPasswords> ExecuteCheckPassword() {
    TCheckPasswordForm form;
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    // Both texts are returned as typed, either possibly empty.
    return TypedPasswords{form.edtPass->text(), form.edtExtPass->text()};
}
