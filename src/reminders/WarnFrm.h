#pragma once
// The reminder list "定时提醒": every reminder of the signed-in user, newest day first, with
// the buttons that add, change, view and delete them through the editor, and the way to
// today's firing list. After every change the tray program is told to rebuild today's list.

#include "gui/BaseFrm.h"
#include "reminders/WarnRecords.h"

#include <optional>

class QPushButton;
class QTableView;
template <class Row>
class RecordListModel;

class TWarnForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TWarnForm(QWidget* owner = nullptr);
    ~TWarnForm() override;

    // Reads the user's reminders again; the current row stays on `keepId` when it is listed,
    // else goes to the first row.
    void Reload(int keepId = -1);
    // The reminder of the current row; nothing on an empty list.
    std::optional<int> currentWarnId() const;

    void btnAddClick();
    void btnEditClick();
    void btnViewClick();
    void btnDeleteClick();
    void Button1Click();  // "今日最新提醒"

    QTableView* grdWarn;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnView;
    QPushButton* btnDelete;
    QPushButton* Button1;
    QPushButton* btnClose;

protected:
    void changeEvent(QEvent* event) override;

private:
    RecordListModel<WarnRecord>* warns_;
};

// The open list window, while there is one.
inline TWarnForm* WarnForm = nullptr;
