#pragma once
// The password safe's list "密码管理": the signed-in user's accounts and remarks (never the
// passwords), filtered by category or found by a keyword, with the buttons that add, change,
// view, delete, import and copy a password through the clipboard. The window holds the
// unlocked safe: closing it locks the safe, and the safe locking (idle time, the screen lock,
// the program ending) closes it.

#include "gui/BaseFrm.h"
#include "pwsafe/PwSaveRecords.h"

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
template <class Row>
class RecordListModel;
class TkmwIDComboBox;
class Vault;
class VaultWatch;

class TPwSaveForm : public TBaseForm {
    Q_OBJECT
public:
    // Takes the unlocked safe it shows.
    explicit TPwSaveForm(std::unique_ptr<Vault> vault, QWidget* owner = nullptr);
    ~TPwSaveForm() override;

    Vault& vault() { return *vault_; }
    VaultWatch& watch() { return *watch_; }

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
    void btnImportClick();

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
    QPushButton* btnImport;
    QLabel* lblCopied;
    QPushButton* Button1;

protected:
    void changeEvent(QEvent* event) override;
    // Closing the window locks the safe at once (the window itself goes a moment later).
    void closeEvent(QCloseEvent* event) override;

private:
    // Handlers that open a modal dialog (the editor, a question) hold one while it runs: when
    // the safe locks meanwhile, the window closes only once they are done, not under their feet.
    class ModalRun;
    void safeLocked();
    void showRows(Result<QList<PwSaveRow>> rows);
    static QString copiedNotice(int delayMs);

    std::unique_ptr<Vault> vault_;
    VaultWatch* watch_;
    RecordListModel<PwSaveRow>* rows_;
    int modalRuns_ = 0;
    bool closeAfterModal_ = false;
};

// The open window, while there is one.
inline TPwSaveForm* PwSaveForm = nullptr;
