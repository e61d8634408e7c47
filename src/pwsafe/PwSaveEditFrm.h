#pragma once
// The password safe's editor: one entry's category, account, password (in plain text, the
// only place it is ever shown) and remark. Opened modally by the list window to add (mode 0),
// change (1) or view (2) an entry.

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class TkmwIDComboBox;

class TPwSaveEditForm : public QDialog {
    Q_OBJECT
public:
    enum Mode { NewMode = 0, ChangeMode = 1, ViewMode = 2 };

    explicit TPwSaveEditForm(QWidget* owner = nullptr);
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

    QLabel* Label1;
    TkmwIDComboBox* lidcbType;
    QLineEdit* Edit1;  // account
    QLineEdit* Edit2;  // password, plain
    QLineEdit* Edit3;  // remark
    QPushButton* btnSave;
    QPushButton* btnClear;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setFields(int type, const QString& title, const QString& password, const QString& info);

    int FMode = NewMode;
    int FID = -1;
    int FSavedID = -1;
    bool FModified = false;
};

// The open editor, while there is one: the list window brings it to the front.
inline TPwSaveEditForm* PwSaveEditForm = nullptr;

// Opens the editor modally for entry `id` (-1 for a new one) in `mode`; the id of the entry the
// user saved, or nothing.
std::optional<int> ExecutePwSaveEdit(QWidget* owner, int id, int mode);
