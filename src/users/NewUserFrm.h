#pragma once
// The dialog "新建用户": a user row and its credential record, made together or not at all.

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

class TNewUserForm : public QDialog {
    Q_OBJECT
public:
    explicit TNewUserForm(QWidget* parent = nullptr);

    QLineEdit* edtUser;
    QLineEdit* edtPass;
    QLineEdit* edtPass2;
    QPushButton* btnOk;
    QPushButton* btnCancel;

public slots:
    void btnOkClick();
};

struct NewUser {
    QString name;      // trimmed
    QString password;  // as typed
};
// Shows the dialog; the user created, or nothing when the dialog was cancelled.
std::optional<NewUser> ExecuteNewUser();
