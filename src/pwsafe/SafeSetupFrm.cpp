/*
 * Lets a user with no additional password choose one, which creates the vault key for their safe.
 * UnlockSafe picks the prompt: straight to this form when neither a stored key nor a
 * credential-file password exists, else the additional-password prompt, whose check may report
 * that a password still has to be set and so lead on to this form.
 */
#include "SafeSetupFrm.h"

#include "Vault.h"
#include "core/DMUnit.h"
#include "core/MessageSink.h"
#include "gui/Controls.h"
#include "gui/ExtPassWordFrm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSafeSetupForm::TSafeSetupForm(Vault& vault, QWidget* parent) : QDialog(parent), vault_(vault) {
    setObjectName(QStringLiteral("SafeSetupForm"));
    setWindowTitle(tr("设置附加密码"));
    Label1 = Named(new QLabel(tr("您还没有设置附加密码。密码保管箱中的密码用附加密码加密保存，"
                                 "请先设置一个附加密码，它不同于您登陆软件时的密码。\n"
                                 "请牢记附加密码：忘记了它，保管箱中的密码将无法找回。"),
                              this),
                   "Label1");
    Label1->setWordWrap(true);
    // Each password box is a named, masked line edit parented to the dialog.
    const auto box = [this](const char* name) {
        auto* e = Named(new QLineEdit(this), name);
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    edtNewPw = box("edtNewPw");
    edtNewPw2 = box("edtNewPw2");
    btnOk = Named(new QPushButton(tr("确定(&O)"), this), "btnOk");
    btnOk->setDefault(true);
    btnCancel = Named(new QPushButton(tr("取消(&C)"), this), "btnCancel");
    btnCancel->setAutoDefault(false);

    auto* fields = new QFormLayout;
    fields->addRow(tr("附加密码"), edtNewPw);
    fields->addRow(tr("再输入一次"), edtNewPw2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setFixedWidth(360);

    connect(btnOk, &QPushButton::clicked, this, &TSafeSetupForm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtNewPw->setFocus();
}

void TSafeSetupForm::btnOkClick() {
    if (edtNewPw->text().isEmpty()) {
        ShowInfo(tr("附加密码不能为空！"));
        edtNewPw->setFocus();
        return;
    }
    if (edtNewPw->text() != edtNewPw2->text()) {
        ShowInfo(tr("两次输入的附加密码不一致，请检查输入！"));
        edtNewPw->setFocus();
        return;
    }
    // Without a data module nothing happens; on a failing create the error is shown and the dialog
    // stays open.
    if (!DM || !OkOrShowError(vault_.create(edtNewPw->text(), *DM))) return;
    accept();
}

bool UnlockSafe(QWidget* owner, Vault& vault) {
    if (!DM) return false;
    const auto exists = vault.exists();
    if (!OkOrShowError(exists.status())) return false;
    // True only when there is neither a stored key nor a password in the credential file.
    bool needsPassword = !*exists && !DM->HasExtPassword(vault.userId());
    if (!needsPassword) {
        TExtPassWordForm prompt(owner);
        prompt.setCheck([&vault, &needsPassword](const QString& typed) -> Status {
            const auto opened = vault.unlock(typed, *DM);
            if (!opened) return opened.status();
            switch (*opened) {
                case Vault::Unlocking::Unlocked:
                    return {};
                case Vault::Unlocking::WrongPassword:
                    return TExtPassWordForm::wrongPassword();
                case Vault::Unlocking::NeedsPassword:
                    // The prompt closes as if accepted, and the setup form follows.
                    needsPassword = true;
                    return {};
            }
            // Reached only for a value outside the three cases, treated as a wrong password.
            return TExtPassWordForm::wrongPassword();
        });
        if (prompt.exec() != QDialog::Accepted) return false;
        // The prompt's success alone is not trusted; the answer is whether the key is actually
        // open.
        if (!needsPassword) return vault.isUnlocked();
    }
    TSafeSetupForm setup(vault, owner);
    return setup.exec() == QDialog::Accepted && vault.isUnlocked();
}
