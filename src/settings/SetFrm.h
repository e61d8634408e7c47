#pragma once
// The settings dialog (设置): general options, passwords, the other users and the categories.
// The options, the password changes and automatic sign-in are applied together by 确定; the
// users page and the categories page change the data at once, whatever closes the dialog.

#include "SettingsModel.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class TkmwIDComboBox;

class TSetForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetForm(QWidget* parent = nullptr);

    void btnOkClick();
    void Button1Click();  // delete the selected user
    void Button2Click();  // merge the selected user into the signed-in one
    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    // Shows the categories of the type chosen in cbClassType.
    void LoadClassType();

    QTabWidget* PageControl1;
    // General options.
    QCheckBox* cbWarn;
    QCheckBox* cbHelp;
    QCheckBox* cbAutoDel;
    QCheckBox* cbWarnInfo;
    QLineEdit* edtTimeOut;
    QCheckBox* cbOnlyBalloon;
    QCheckBox* cbAutoRun;
    QCheckBox* cbSavePass;
    QCheckBox* cbNetSendListen;
    QCheckBox* cbNetSendAll;
    QSpinBox* edtNetSendPort;
    QCheckBox* cbDailyBackup;
    // Passwords (信息安全).
    QLineEdit* edtOriPass;
    QLineEdit* edtNewPass;
    QLineEdit* edtNewPass2;
    QLineEdit* edtOriPw;
    QLineEdit* edtNewPw;
    QLineEdit* edtNewPw2;
    QCheckBox* cbWorkLogPass;
    QSpinBox* seSafeLock;  // minutes after which an unused password safe locks
    // Users.
    QTableWidget* grdUser;
    QPushButton* Button1;
    QPushButton* Button2;
    // Categories (分类信息).
    TkmwIDComboBox* cbClassType;
    QTableWidget* DBGridEh1;
    QLineEdit* Edit1;
    QPushButton* btnNew;
    QPushButton* btnEdit;
    QPushButton* btnDelete;

    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    QWidget* makeGeneralPage();
    QWidget* makePasswordPage();
    QWidget* makeUsersPage();
    QWidget* makeClassPage();
    void FormCreate();
    void loadUsers();
    void userRowChanged();
    int selectedUserId() const;
    void classRowChanged();
    void showClassRows(int selectId);
    int classType() const;
    GeneralSettings shownSettings() const;
    bool applyPassword(const Result<PasswordChange>& change, QLineEdit* original, QLineEdit* fresh,
                       QLineEdit* again, const QString& wrongOriginal, const QString& mismatch);

    GeneralSettings loaded_;
    QString program_;
    bool classesLoaded_ = false;
};

// Shows the settings dialog modally; true when it was closed with 确定 after applying.
bool ExecuteSettings(QWidget* owner = nullptr);
