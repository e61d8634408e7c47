#pragma once
// The login dialog "登录" and the start-up's sign-in.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TLoginForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginForm(QWidget* parent = nullptr);

    QComboBox* cbUser;
    QLineEdit* edtPass;
    QPushButton* Button1;  // 新建用户
    QPushButton* Button2;  // 确定
    QPushButton* Button3;  // 取消

public slots:
    void Button1Click();
    void Button2Click();

private:
    void LoadUsers();
};

// Shows the login dialog; true when a user signed in (the globals then describe that user).
bool ExecuteLogin();

// The start-up's sign-in: AutoSignIn (UserAccounts.h), else the login dialog. True when a user is
// signed in.
bool SignIn();
