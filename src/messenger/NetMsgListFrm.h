#pragma once
// Messages that came while the desktop already had its fill of message windows, gathered in
// one window: a line per message, the chosen one in full below. Like the message windows it
// stays above the others and does not take the keyboard.

#include "NetSendTransport.h"

#include "gui/BaseFrm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TNetMsgListForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TNetMsgListForm(QWidget* owner = nullptr);

    // Lists a message at the bottom; the oldest line goes when more than kKept are listed.
    void add(const NetMessage& message);
    // Messages gathered since the window opened, including lines no longer kept.
    int received() const { return received_; }

    static constexpr int kKept = 500;

    QLabel* lblInfo;
    QTableView* grdMessages;  // time, address, claimed user and machine, first line of the text
    QPlainTextEdit* memText;  // the chosen message
    QLabel* lblDropped;       // what was lost before the gathered messages; hidden when nothing
    QPushButton* btnClose;    // "关闭(&C)"

private:
    void showChosen();

    QStandardItemModel* model_;
    int received_ = 0;
    int dropped_ = 0;
    NetRefusedConnections refused_;
    int refusedMost_ = 0;  // the most connections closed before one message, for mostFrom
};
