/*
 * Builds the new-user dialog. On OK it checks the name, then checks that the name is free, then
 * compares the two passwords, and only then asks CreateUser to make the user. The dialog is
 * accepted only after a successful creation, and any refusal leaves it open with the focus on the
 * field concerned. ExecuteNewUser gives the caller the trimmed name and the typed password, so the
 * login dialog can fill them in.
 */
#include "NewUserFrm.h"

#include "UserAccounts.h"
#include "core/MessageSink.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TNewUserForm::TNewUserForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NewUserForm"));
    setWindowTitle(tr("新建用户"));

    const auto makeEdit = [this](const char* name, int maxLength, bool masked) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        if (masked) e->setEchoMode(QLineEdit::Password);
        return e;
    };
    // The edits cap the name at 15 characters and each password at 16; btnOkClick does not check
    // lengths again.
    edtUser = makeEdit("edtUser", 15, false);
    edtPass = makeEdit("edtPass", 16, true);
    edtPass2 = makeEdit("edtPass2", 16, true);
    btnOk = new QPushButton(tr("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(tr("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* form = new QFormLayout;
    const auto row = [&](const QString& text, QLineEdit* edit) {
        auto* label = new QLabel(text, this);
        // The buddy makes the label's & mnemonic move the focus to its edit.
        label->setBuddy(edit);
        form->addRow(label, edit);
    };
    row(tr("用户名(&U)"), edtUser);
    row(tr("密码(&P)"), edtPass);
    row(tr("确认密码(&E)"), edtPass2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));

    connect(btnOk, &QPushButton::clicked, this, &TNewUserForm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtUser->setFocus();
}

void TNewUserForm::btnOkClick() {
    const QString name = edtUser->text().trimmed();
    // A blank name, or one with characters the login list cannot show, would make a user
    // nobody can pick there.
    if (Status usable = CheckUserName(name); !usable) {
        ShowInfo(usable.message());
        edtUser->setFocus();
        return;
    }
    // Checked before CreateUser so that a taken name is reported here rather than as a failed
    // insert; the check ignores letter case, so "Ann" blocks "ann".
    if (UserNameTaken(name)) {
        ShowError(tr("此用户已经存在！"));
        edtUser->setFocus();
        return;
    }
    // Two empty passwords are equal and pass this check.
    if (edtPass->text() != edtPass2->text()) {
        ShowInfo(tr("两次输入的密码不一致，请检查输入！"));
        edtPass2->setFocus();
        return;
    }
    // On failure the dialog stays open with everything as typed, so the user can try again.
    if (const auto created = CreateUser(name, edtPass->text()); !created) {
        ShowError(created.message());
        return;
    }
    accept();
}

std::optional<NewUser> ExecuteNewUser() {
    TNewUserForm form;
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    // The edits are read after exec returns, while the dialog still lives on this stack frame.
    return NewUser{form.edtUser->text().trimmed(), form.edtPass->text()};
}
