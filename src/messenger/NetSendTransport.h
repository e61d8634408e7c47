#pragma once
// Sending and receiving the messenger's records over TCP, without ever blocking the thread:
// the sender reports through a callback, the listener through signals. Both give up on a peer
// that does not answer in time, so a silent machine cannot hold a connection open.

#include "NetSend.h"

#include <QHash>
#include <QHostAddress>
#include <QMetaType>
#include <QObject>
#include <QPointer>

#include <functional>

class QTcpServer;
class QTcpSocket;

// How long a sender waits for the other side to connect and take the record, and how long the
// listener gives a connection to deliver one.
inline constexpr int kNetSendTimeoutMs = 10000;

struct NetSendDelivery {
    QString recipient;  // as the user typed it
    Status status;
};

// Sends one record's bytes to `recipient` (see ParseRecipient) and calls `done` once, on this
// thread, with the outcome: delivered when the other side acknowledged the record. `context`
// owns the attempt: when it goes, the attempt ends without calling `done`.
void SendNetRecord(const QString& recipient, quint16 defaultPort, const QByteArray& record,
                   QObject* context, std::function<void(const Status&)> done,
                   int timeoutMs = kNetSendTimeoutMs);

// Sends to every recipient at once; `done` gets the outcomes in the recipients' order.
void SendNetRecords(const QStringList& recipients, quint16 defaultPort, const QByteArray& record,
                    QObject* context, std::function<void(const QList<NetSendDelivery>&)> done,
                    int timeoutMs = kNetSendTimeoutMs);

// Sends and waits in a local event loop (the command line).
Status SendNetRecordAndWait(const QString& recipient, quint16 defaultPort,
                            const QByteArray& record, int timeoutMs = kNetSendTimeoutMs);

// What the user is told after sending to several recipients.
struct NetSendSummary {
    bool allDelivered = true;
    QString text;
};
NetSendSummary SummarizeDeliveries(const QList<NetSendDelivery>& deliveries);

// A message as it arrived.
struct NetMessage {
    QString address;  // where the connection came from: the only name the window trusts
    QString user;     // what the sender says about itself
    QString host;
    QString text;
    QDateTime received;
    int droppedBefore = 0;  // messages of this address dropped since the last one shown
};
Q_DECLARE_METATYPE(NetMessage)

// The tray program's receiving end.
class TNetSendListener : public QObject {
    Q_OBJECT
public:
    enum class Drop { Malformed, Oversize, TimedOut, TooFrequent, TooManyConnections };
    Q_ENUM(Drop)

    explicit TNetSendListener(QObject* parent = nullptr);
    ~TNetSendListener() override;

    // Starts listening on `port` of `address` (every interface by default; 0 = a free port),
    // closing any earlier listening first. The message for the user when the port is taken.
    Status listen(quint16 port, const QHostAddress& address = QHostAddress::Any);
    void close();
    bool isListening() const;
    quint16 port() const;  // 0 while not listening
    // Listens or stops as the settings say; a listener already on the port is left alone.
    Status apply(const NetSendSettings& settings);

    void setTimeout(int ms) { timeoutMs_ = ms; }
    void setFloodGate(const NetSendFloodGate& gate) { gate_ = gate; }

    // The listener of the tray program, for whoever changes the settings; null when none.
    static TNetSendListener* running();
    void makeRunning();

signals:
    void messageReceived(const NetMessage& message);
    void dropped(TNetSendListener::Drop reason, const QString& address);

private:
    void acceptConnections();
    void serve(QTcpSocket* socket, const QString& address);
    void deliver(const NetSendRecord& record, const QString& address);

    QTcpServer* server_;
    NetSendFloodGate gate_;
    QHash<QString, int> open_;  // connections being read, by address
    int openAll_ = 0;
    int timeoutMs_ = kNetSendTimeoutMs;
};

// Applies the signed-in user's settings to the running listener (nothing when the tray program
// has none); the message for the user when the new port cannot be taken.
Status ApplyNetSendSettings();
