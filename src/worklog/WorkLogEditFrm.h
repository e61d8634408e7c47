#pragma once
// The work log's editor: one entry's day, category, title and text. Opened modally by the list
// window to add (mode 0), change (1) or view (2) an entry.

#include <QDate>
#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TkmwIDComboBox;

class TWorkLogEditForm : public QDialog {
    Q_OBJECT
public:
    enum Mode { NewMode = 0, ChangeMode = 1, ViewMode = 2 };

    explicit TWorkLogEditForm(QWidget* owner = nullptr);
    ~TWorkLogEditForm() override;

    // Takes the entry and the mode (FormShow): fills the fields, says so when the entry is
    // gone, makes everything read-only for viewing.
    void Setup(int logId, int mode);
    int mode() const { return FMode; }
    QDate logDate() const { return FLogDate; }
    bool modified() const { return FModified; }
    // The entry written by the last successful save, -1 before.
    int savedId() const { return FSavedID; }

    void lidcbTypeClick();
    void Button4Click();
    void btnClearClick();
    void btnSaveClick();

    QLineEdit* Edit1;  // the day, chosen with Button4
    QToolButton* Button4;
    TkmwIDComboBox* lidcbType;
    QLineEdit* Edit2;  // the title
    QPlainTextEdit* Memo1;
    QPushButton* btnSave;
    QPushButton* btnClear;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setDate(QDate date);
    // The title the editor proposes: the day, a blank and the category's name.
    QString proposedTitle() const;

    int FLogID = -1;
    int FMode = NewMode;
    int FSavedID = -1;
    QDate FLogDate;
    bool FModified = false;
};

// The open editor, while there is one: the list window brings it to the front.
inline TWorkLogEditForm* WorkLogEditForm = nullptr;

// Opens the editor modally for entry `logId` (-1 for a new one) in `mode`; the id of the entry
// the user saved, or nothing.
std::optional<int> ExecuteWorkLogEdit(QWidget* owner, int logId, int mode);
