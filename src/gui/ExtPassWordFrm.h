#pragma once
// The additional-password prompt (附加密码): the second password of the signed-in user that
// guards the password safe, and the work log when the user asked for it. Only the check sees
// what was typed (the data module's credential check, or the safe's unlocking); a wrong
// password keeps the prompt open.

#include "core/Result.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TExtPassWordForm : public QDialog {
    Q_OBJECT
public:
    explicit TExtPassWordForm(QWidget* parent = nullptr);

    // What decides whether the typed text is right: success closes the prompt with OK, a
    // failure shows its message and the prompt stays open. By default the signed-in user's
    // additional password ("附加密码不正确！" otherwise).
    using Check = std::function<Status(const QString& typed)>;
    void setCheck(Check check) { check_ = std::move(check); }
    static Failure wrongPassword();

    // 确定: closes with OK when the check accepts Edit1; otherwise says why and stays open for
    // another try.
    void Button1Click();

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    Check check_;
};

// Asks for the signed-in user's additional password; true once it was given, false when the
// user cancelled. A user who never set one passes with the field left empty.
bool ExecuteExtPassword(QWidget* owner = nullptr);
