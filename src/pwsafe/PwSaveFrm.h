#pragma once
// The password safe's list "密码管理": the signed-in user's accounts and remarks (never the
// passwords), filtered by category or found by a keyword, with the buttons that add, change,
// view, delete and copy a password through the clipboard.

#include "gui/BaseFrm.h"
#include "pwsafe/PwSaveRecords.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
template <class Row>
class RecordListModel;
class TkmwIDComboBox;

class TPwSaveForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TPwSaveForm(QWidget* owner = nullptr);
    ~TPwSaveForm() override;

    // Lists the entries of category `typeId`, or all of them for -1.
    void OpenByType(int typeId);
    // The entry of the current row; nothing on an empty list.
    std::optional<int> currentId() const;

    void ComboBox1Click();
    void btnQueryClick();
    void btnAllClick();
    void btnAddClick();
    void btnEditClick();
    void btnViewClick();
    void btnDeleteClick();
    void btnCopyClick();

    QLineEdit* Edit1;  // the keyword
    QPushButton* btnQuery;
    TkmwIDComboBox* ComboBox1;
    QPushButton* btnAll;
    QTableView* DBGridEh1;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnView;
    QPushButton* btnDelete;
    QPushButton* btnCopy;
    QLabel* lblCopied;
    QPushButton* Button1;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showRows(Result<QList<PwSaveRow>> rows);
    static QString copiedNotice(int delayMs);

    RecordListModel<PwSaveRow>* rows_;
};

// The open window, while there is one.
inline TPwSaveForm* PwSaveForm = nullptr;
