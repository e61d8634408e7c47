#pragma once
// Small password prompts: one field (TPassForm) and login + additional password
// (TCheckPasswordForm).

#include <QDialog>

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

// On entry `text` is the prompt ("请输入密码：" when empty). On OK returns true with `text` :=
// what was typed; on cancel returns false and leaves `text` as it was.
bool InputPassword(QString& text);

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

// Asks for the login and the additional password; true on OK. Checks nothing itself.
bool ExecuteCheckPassword(QString& password, QString& extPassword);
