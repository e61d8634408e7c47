#pragma once
// "今日提醒": today's firing list as the scheduler holds it, and the way to drop entries for
// today. The reminders themselves stay; a dropped entry comes back with the next rebuild.

#include "reminders/WarnSchedule.h"

#include <QDialog>

class QPushButton;
class QTableView;
class QTimer;
class TodayListModel;

class TTodayWarnForm : public QDialog {
    Q_OBJECT
public:
    explicit TTodayWarnForm(QWidget* owner = nullptr);
    ~TTodayWarnForm() override;

    // "今天暂不提醒": asks, then drops the current entry from today's list.
    void btnNoWarnClick();
    // "关闭(&C)": closes with OK when an entry was dropped, else as cancelled.
    void Button1Click();
    bool changed() const { return FChanged; }

    QTableView* grdTodayWarn;
    QPushButton* btnNoWarn;
    QPushButton* Button1;

private:
    // Shows the list as it is now, keeping the current entry where it still is.
    void refresh();

    TodayListModel* entries_;
    QTimer* follow_;  // the scheduler marks entries fired while the window is open
    bool FChanged = false;
};

// The open today window, while there is one.
inline TTodayWarnForm* TodayWarnForm = nullptr;

// Shows today's list modally; true when the user dropped at least one entry and closed with
// "关闭(&C)".
bool ExecuteTodayWarn(QWidget* owner = nullptr);
