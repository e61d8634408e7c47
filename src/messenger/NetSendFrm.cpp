/*
 * Builds the messenger window and sends its text to the recipients typed into Edit1. The
 * constructor lays out the inputs and buttons and takes the default port from the user's settings.
 * Button1Click checks the inputs, encodes one record carrying this computer's identity, and hands
 * it to SendNetRecords with the application as context. sending_ and the disabled button stop a
 * second batch from starting until the callback for the whole batch has run. sendFinished is
 * emitted only after the outcome message has been shown.
 */
#include "NetSendFrm.h"

#include "NetSendTransport.h"

#include "core/MessageSink.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TNetSendForm::TNetSendForm(QWidget* owner)
    : TBaseForm(owner), port_(LoadNetSendSettings().port), timeoutMs_(kNetSendTimeoutMs) {
    setObjectName(QStringLiteral("NetSendForm"));
    setWindowTitle(tr("网络信使"));

    Label1 = new QLabel(tr("发送到哪些机器（多个机器名或IP地址用分号分隔）"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2 = new QLabel(tr("输入要发送的消息"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTabChangesFocus(true);
    Button1 = new QPushButton(tr("发送(&S)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(tr("关闭(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addWidget(Label2);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    setClientSize(322, 261);

    connect(Button1, &QPushButton::clicked, this, &TNetSendForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TNetSendForm::Button2Click);
    Edit1->setFocus();
}

void TNetSendForm::Button1Click() {
    // The button is already disabled while sending, but this also stops a direct call to the slot.
    if (sending_) return;
    if (Edit1->text().trimmed().isEmpty()) {
        ShowInfo(tr("必须输入要发送的机器名或IP地址！"));
        Edit1->setFocus();
        return;
    }
    const QString message = Memo1->toPlainText().trimmed();
    if (message.isEmpty()) {
        ShowInfo(tr("必须输入要发送的消息内容！"));
        Memo1->setFocus();
        return;
    }
    // Encoding comes first, so a text or name over its byte limit is reported here and nothing
    // goes out to any recipient.
    const Result<QByteArray> record = EncodeNetSendRecord(OwnNetSendIdentity(message));
    if (!record) {
        ShowInfo(record.message());
        Memo1->setFocus();
        return;
    }
    sending_ = true;
    Button1->setEnabled(false);
    // The sending belongs to the application, not to this window: closing the window does not
    // take back a message already on its way, and the answer still comes.
    QPointer<TNetSendForm> self(this);
    SendNetRecords(
        SplitRecipients(Edit1->text()), port_, *record, QCoreApplication::instance(),
        [self](const QList<NetSendDelivery>& deliveries) {
            if (self) {
                self->sending_ = false;
                self->Button1->setEnabled(true);
            }
            const NetSendSummary summary = SummarizeDeliveries(deliveries);
            if (summary.allDelivered)
                ShowInfo(summary.text);
            else
                ShowError(summary.text);
            if (self) emit self->sendFinished();
        },
        timeoutMs_);
}

void TNetSendForm::Button2Click() {
    close();
}
