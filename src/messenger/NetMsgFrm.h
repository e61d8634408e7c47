#pragma once
// A message that arrived: a small window above the others, captioned with the address the
// connection came from. The user and machine names are what the sender claims and are shown
// as such, never in the caption.

#include "gui/BaseFrm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
struct NetMessage;

class TNetMsgForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TNetMsgForm(const NetMessage& message, QWidget* owner = nullptr);

    QLabel* lblUser;  // the claimed user name
    QLabel* lblHost;  // the claimed machine name
    QLabel* lblTime;
    QPlainTextEdit* memText;
    QLabel*
        lblDropped;  // what was lost before this message (see DescribeLosses); hidden when nothing
    QPushButton* btnClose;  // "关闭(&C)"

    // Its place among the message windows open at once (0 .. kMaxNetMessageWindows - 1).
    int place() const { return place_; }
    void setPlace(int place) { place_ = place; }

private:
    int place_ = 0;
};

// The message windows' frame: their margins and spacing, and a right-aligned "关闭(&C)" button
// (btnClose) added as the last row, which closes the window.
QVBoxLayout* NewMessageWindowLayout(QWidget* window);
QPushButton* AddCloseButton(QVBoxLayout* layout, QWidget* window);

// Message windows open at once; later messages are gathered in one list window.
inline constexpr int kMaxNetMessageWindows = 5;

// Shows a message without taking the keyboard from what the user is typing in: in a new
// window of its own, at a free place a step apart from the other message windows, while fewer
// than kMaxNetMessageWindows are open and no list window is; else as a line of the list
// window. Returns the window that shows it.
QWidget* ShowNetMessage(const NetMessage& message, QWidget* owner = nullptr);
