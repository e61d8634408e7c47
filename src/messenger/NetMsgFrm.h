#pragma once
// A message that arrived: a small window above the others, captioned with the address the
// connection came from. The user and machine names are what the sender claims and are shown
// as such, never in the caption.

#include "gui/BaseFrm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
struct NetMessage;

class TNetMsgForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TNetMsgForm(const NetMessage& message, QWidget* owner = nullptr);

    QLabel* lblUser;     // the claimed user name
    QLabel* lblHost;     // the claimed machine name
    QLabel* lblTime;
    QPlainTextEdit* memText;
    QLabel* lblDropped;  // messages of this address dropped since the last window; hidden when none
    QPushButton* btnClose;  // "关闭(&C)"
};

// Shows a message in a new window of its own, placed a little apart from the message windows
// already open so that none hides another; it does not take the keyboard from what the user is
// typing in.
TNetMsgForm* ShowNetMessage(const NetMessage& message, QWidget* owner = nullptr);
