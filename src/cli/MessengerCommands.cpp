// The messenger from a script: one message to one computer, exactly as the send window sends
// it, and an exit status that says whether it arrived.

#include "CliCommand.h"
#include "messenger/NetSend.h"
#include "messenger/NetSendTransport.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("MessengerCommands", text);
}

int Send(const QStringList& args) {
    QStringList rest = args;
    quint16 port = kDefaultNetSendPort;
    if (rest.size() >= 2 && rest.first() == u"--port") {
        bool ok = false;
        const uint n = rest[1].toUInt(&ok);
        if (!ok || n < 1 || n > 65535) return CliFail(Tr("端口无效：%1").arg(rest[1]));
        port = quint16(n);
        rest = rest.mid(2);
    }
    if (rest.size() != 2) return CliUsage();
    const QString text = rest[1].trimmed();
    if (text.isEmpty()) return CliFail(Tr("必须输入要发送的消息内容！"));
    const Result<QByteArray> record = EncodeNetSendRecord(OwnNetSendIdentity(text));
    if (!record) return CliFail(record.message());
    const Status sent = SendNetRecordAndWait(rest[0], port, *record);
    if (!sent) return CliFail(sent.message());
    return 0;
}

const CliCommand send(
    "send",
    "  send [--port N] HOST TEXT\n"
    "                       sends TEXT to the messenger of the pxa tray program on HOST\n"
    "                       (a name or address, HOST:PORT or [IPv6]:PORT; default port 48764);\n"
    "                       status 1 when it did not arrive\n",
    Send);

}  // namespace
