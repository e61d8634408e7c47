#pragma once
// The dialog "新建用户": a user row and its credential record, made together or not at all.

#include <QDialog>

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

// True when a user was created; name is the trimmed name, password as typed. Both are
// emptied when the dialog was cancelled.
bool ExecuteNewUser(QString& userName, QString& password);
