#pragma once
// "网络信使": sends a short message to the computers named in Edit1 (names or addresses,
// separated by semicolons). Sending runs in the background; the answer comes when every
// recipient has taken the message or failed, and the window stays usable meanwhile.

#include "gui/BaseFrm.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TNetSendForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TNetSendForm(QWidget* owner = nullptr);

    // The port a recipient without ":port" is sent to (the user's option by default).
    void setDefaultPort(quint16 port) { port_ = port; }
    // How long one recipient may take to answer.
    void setTimeout(int ms) { timeoutMs_ = ms; }
    // True while messages of the last click are still under way.
    bool sending() const { return sending_; }

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;  // "发送(&S)"
    QPushButton* Button2;  // "关闭(&C)"

signals:
    // Every recipient of the last click has answered (the message box has been shown).
    void sendFinished();

public slots:
    void Button1Click();
    void Button2Click();

private:
    quint16 port_;
    int timeoutMs_;
    bool sending_ = false;
};
