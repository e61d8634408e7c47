#pragma once
// The password safe's editor: one entry's category, account, password and remark. Opened
// modally by the list window to add (mode 0), change (1) or view (2) an entry. The password is
// masked until the user presses "显示"; it reaches the clipboard only through "复制密码" (taken
// off again after 30 seconds) and never the primary selection. A generator makes new
// passwords, and a hint under the field tells how hard the password is to guess. The editor
// closes, discarding what was typed, when the safe locks.

#include <QDialog>

#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TkmwIDComboBox;
class Vault;

class TPwSaveEditForm : public QDialog {
    Q_OBJECT
public:
    enum Mode { NewMode = 0, ChangeMode = 1, ViewMode = 2 };

    TPwSaveEditForm(Vault& vault, QWidget* owner = nullptr);
    ~TPwSaveEditForm() override;

    // Takes the entry and the mode (FormShow): fills the fields, says so when the entry is
    // gone, makes everything read-only for viewing.
    void Setup(int id, int mode);
    int mode() const { return FMode; }
    bool modified() const { return FModified; }
    // The entry written by the last successful save, -1 before.
    int savedId() const { return FSavedID; }

    void btnSaveClick();
    void btnClearClick();
    void btnShowClick(bool shown);
    void btnCopyPwClick();
    void btnGenerateClick();

    QLabel* Label1;
    TkmwIDComboBox* lidcbType;
    QLineEdit* Edit1;  // account
    QLineEdit* Edit2;  // password, masked until shown
    QLineEdit* Edit3;  // remark
    QPushButton* btnShow;
    QPushButton* btnCopyPw;
    QLabel* lblStrength;
    QGroupBox* gbGenerate;
    QSpinBox* sePwLength;
    QCheckBox* cbLower;
    QCheckBox* cbUpper;
    QCheckBox* cbDigits;
    QCheckBox* cbSymbols;
    QCheckBox* cbNoLookAlike;
    QPushButton* btnGenerate;
    QPushButton* btnSave;
    QPushButton* btnClear;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setFields(int type, const QString& title, const QString& password, const QString& info);
    void showStrength();

    Vault& vault_;
    int FMode = NewMode;
    int FID = -1;
    int FSavedID = -1;
    bool FModified = false;
};

// The open editor, while there is one: the list window brings it to the front.
inline TPwSaveEditForm* PwSaveEditForm = nullptr;

// Opens the editor modally for entry `id` (-1 for a new one) of `vault`'s safe in `mode`; the
// id of the entry the user saved, or nothing.
std::optional<int> ExecutePwSaveEdit(QWidget* owner, Vault& vault, int id, int mode);
