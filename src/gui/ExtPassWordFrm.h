#pragma once
// The additional-password prompt (附加密码): the second password of the signed-in user that
// guards the password safe, and the work log when the user asked for it. Only the data
// module's credential check sees what was typed; a wrong password keeps the prompt open.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TExtPassWordForm : public QDialog {
    Q_OBJECT
public:
    explicit TExtPassWordForm(QWidget* parent = nullptr);

    // 确定: closes with OK when Edit1 holds the user's additional password; otherwise says so
    // and stays open for another try.
    void Button1Click();

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;
};

// Asks for the signed-in user's additional password; true once it was given, false when the
// user cancelled. A user who never set one passes with the field left empty.
bool ExecuteExtPassword(QWidget* owner = nullptr);
