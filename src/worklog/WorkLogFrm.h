#pragma once
// The work log's list "工作日志": the signed-in user's entries of a range of days (ready-made
// ranges, a free range or every day), optionally only those whose title or text holds a
// keyword, newest first; with the buttons that add, change, view and delete them.

#include "gui/BaseFrm.h"
#include "worklog/WorkLogRecords.h"

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
template <class Row>
class RecordListModel;

class TWorkLogForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TWorkLogForm(QWidget* owner = nullptr);
    ~TWorkLogForm() override;

    // Lists the entries of `range` (every day when there is none) holding `keyword`; the
    // query is remembered and run again after a change.
    void OpenLog(const std::optional<DateRange>& range, const QString& keyword);
    // A ready-made range: its days go into Edit1 and Edit2 and are listed, without keyword.
    void QueryRange(LogRange range);
    // The entry of the current row; nothing on an empty list.
    std::optional<int> currentId() const;

    void Button13Click();  // "全部"
    void Button14Click();  // the first day
    void Button15Click();  // the last day
    void Button16Click();  // "查询(&Q)"
    void btnAddClick();
    void btnEditClick();
    void btnViewClick();
    void btnDeleteClick();

    // "今天" … "去年" are Button5 … Button12, "全部" Button13.
    QPushButton* rangeButton(LogRange range) const;
    QPushButton* Button13;
    QLineEdit* Edit1;
    QToolButton* Button14;
    QLineEdit* Edit2;
    QToolButton* Button15;
    QCheckBox* cbAllTime;
    QPushButton* Button16;
    QLineEdit* edtEvent;
    QTableView* DBGridEh1;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnView;
    QPushButton* btnDelete;
    QPushButton* Button1;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rerun(int keepId);

    QList<QPushButton*> rangeButtons_;
    RecordListModel<WorkLogRow>* rows_;
    std::optional<DateRange> range_;
    QString keyword_;
};

// The open window, while there is one.
inline TWorkLogForm* WorkLogForm = nullptr;
