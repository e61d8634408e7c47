#pragma once
// Small password prompts: one field (TPassForm) and login + additional password
// (TCheckPasswordForm).

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class TPassForm : public QDialog {
    Q_OBJECT
public:
    explicit TPassForm(QWidget* parent = nullptr);
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// Asks with `prompt` ("请输入密码：" when empty): what was typed, or nothing when cancelled.
std::optional<QString> InputPassword(const QString& prompt = QString());

class TCheckPasswordForm : public QDialog {
    Q_OBJECT
public:
    explicit TCheckPasswordForm(QWidget* parent = nullptr);
    QLineEdit* edtPass;
    QLineEdit* edtExtPass;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

struct TypedPasswords {
    QString password;     // the login password
    QString extPassword;  // the additional password
};
// Asks for the login and the additional password; nothing when cancelled. Checks nothing itself.
std::optional<TypedPasswords> ExecuteCheckPassword();
