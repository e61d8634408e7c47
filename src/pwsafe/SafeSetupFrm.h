#pragma once
// The password safe's first use: a user who never set an additional password sets one here,
// since the safe's passwords are encrypted with it. And the way any window opens the signed-in
// user's safe: this prompt the first time, the additional-password prompt afterwards.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class Vault;

class TSafeSetupForm : public QDialog {
    Q_OBJECT
public:
    // Sets the password of `vault`'s user and makes its key, which stays unlocked.
    TSafeSetupForm(Vault& vault, QWidget* parent = nullptr);

    // 确定: both boxes equal and not empty, then the password is set; otherwise says why.
    void btnOkClick();

    QLabel* Label1;
    QLineEdit* edtNewPw;
    QLineEdit* edtNewPw2;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    Vault& vault_;
};

// Unlocks the signed-in user's safe in `vault`: the first-use prompt when the user has no
// additional password, else the additional-password prompt (which converts entries of earlier
// versions on the first opening). False when the user cancelled.
bool UnlockSafe(QWidget* owner, Vault& vault);
