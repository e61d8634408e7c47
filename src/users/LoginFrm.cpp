/*
 * Builds the login dialog, which lists the user names and checks the typed password through
 * DM->Login; on success it records the default user and accepts. The new-user button runs the
 * new-user dialog, reloads the list, selects the last name and fills in the password that was just
 * chosen, so one press of OK signs in. SignIn tries the stored automatic sign-in first and shows
 * this dialog only when that fails.
 */
#include "LoginFrm.h"

#include "NewUserFrm.h"
#include "UserAccounts.h"
#include "core/DMUnit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TLoginForm::TLoginForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(tr("登录"));
    // Delete-on-close stays off, because ExecuteLogin keeps the dialog on its stack and destroys
    // it there.
    setAttribute(Qt::WA_DeleteOnClose, false);

    cbUser = new QComboBox(this);
    cbUser->setObjectName(QStringLiteral("cbUser"));
    cbUser->setEditable(false);
    cbUser->setMinimumWidth(180);
    cbUser->setToolTip(tr("在这里选择您要登陆的用户名，如果还没有用户，请点击新建用户按钮"));
    edtPass = new QLineEdit(this);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setEchoMode(QLineEdit::Password);
    // Keystrokes reach the password field directly instead of going through an input method's
    // composition.
    edtPass->setAttribute(Qt::WA_InputMethodEnabled, false);

    Button1 = new QPushButton(tr("新建用户(&N)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(tr("点击此按钮增加新用户"));
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(tr("确定(&O)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    Button3 = new QPushButton(tr("取消(&C)"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("用户名"), this), 0, 0);
    grid->addWidget(cbUser, 0, 1);
    grid->addWidget(new QLabel(tr("密码"), this), 1, 0);
    grid->addWidget(edtPass, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The height follows the layout and the width is at least 320.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));

    connect(Button1, &QPushButton::clicked, this, &TLoginForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TLoginForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);

    LoadUsers();
    edtPass->setFocus();
}

void TLoginForm::LoadUsers() {
    const auto users = DM->LoadUserNames();
    cbUser->clear();
    // When loading fails the list stays empty, and Button2Click treats that as a first start and
    // sends the user to create a user.
    if (!OkOrShowError(users.status())) return;
    cbUser->addItems(users->names);
    cbUser->setCurrentIndex(users->defaultIndex);
}

void TLoginForm::Button1Click() {
    const auto created = ExecuteNewUser();
    if (!created) return;
    LoadUsers();
    // This takes the last name of the reloaded list to be the one just created.
    cbUser->setCurrentIndex(cbUser->count() - 1);
    edtPass->setText(created->password);
    Button2->setFocus();
}

void TLoginForm::Button2Click() {
    // An empty list means there is nobody to sign in, so OK turns into creating the first user.
    if (cbUser->count() == 0) {
        ShowInfo(tr("您是第一次使用本软件，还没有任何用户，请先新建用户！"));
        Button1Click();
        return;
    }
    // The name is trimmed as NewUserFrm trims the names it creates; the password is compared
    // exactly as typed.
    if (DM->Login(cbUser->currentText().trimmed(), edtPass->text())) {
        SetDefaultUser(CurUserID);
        accept();
        return;
    }
    ShowInfo(tr("密码错误！"));
    edtPass->setFocus();
    edtPass->selectAll();
}

bool ExecuteLogin() {
    TLoginForm form;
    return form.exec() == QDialog::Accepted;
}

bool SignIn() {
    // The dialog is shown only when automatic sign-in answers false.
    return AutoSignIn() || ExecuteLogin();
}
