/*
 * Builds the additional-password prompt in code and decides on 确定 whether the typed text passes.
 * Button1 is the default button, so Enter in the edit box runs Button1Click; Button2 rejects.
 * Button1Click uses the check set by setCheck when there is one, otherwise the data module's
 * credential check. ExecuteExtPassword runs the prompt modally on the stack and reports whether it
 * was accepted.
 */
#include "ExtPassWordFrm.h"

#include "core/DMUnit.h"
#include "core/MessageSink.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TExtPassWordForm::TExtPassWordForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ExtPassWordForm"));
    setWindowTitle(tr("附加密码"));
    Label1 = new QLabel(tr("请输入附加密码，这个密码不同于您登陆软件时的密码，设置此密码是为了保护"
                           "您的关键信息的安全。"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(tr("附加密码"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Label2->setBuddy(Edit1);
    Button1 = new QPushButton(tr("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(tr("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Keeps the cancel button from becoming the default when it has focus, so Enter stays with 确定.
    Button2->setAutoDefault(false);

    auto* field = new QHBoxLayout;
    field->addWidget(Label2);
    field->addWidget(Edit1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(field);
    layout->addLayout(buttons);
    setFixedWidth(320);

    connect(Button1, &QPushButton::clicked, this, &TExtPassWordForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Edit1->setFocus();
}

Failure TExtPassWordForm::wrongPassword() {
    return Failure{tr("附加密码不正确！")};
}

void TExtPassWordForm::Button1Click() {
    // A check set through setCheck takes precedence. Without it, a missing DM always yields
    // wrongPassword, so nothing passes.
    const Status checked = check_                                      ? check_(Edit1->text())
                           : DM && DM->CheckExtPassword(Edit1->text()) ? Status()
                                                                       : Status(wrongPassword());
    if (checked) {
        accept();
        return;
    }
    // Failures from a custom check show their own message here, not necessarily "附加密码不正确！".
    ShowInfo(checked.message());
    // What was typed stays masked but selected, so that the next try simply replaces it.
    Edit1->setFocus();
    Edit1->selectAll();
}

bool ExecuteExtPassword(QWidget* owner) {
    // Lives on the stack and is destroyed on return, after exec has given its result.
    TExtPassWordForm form(owner);
    return form.exec() == QDialog::Accepted;
}
