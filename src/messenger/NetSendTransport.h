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
#include <optional>

class QTcpServer;
class QTcpSocket;
class QTimer;

// How long a sender waits for the other side to connect and take the record, and how long the
// listener gives a connection to deliver one.
inline constexpr int kNetSendTimeoutMs = 10000;

struct NetSendDelivery {
    QString recipient;  // as the user typed it
    Status status;
};

// Sends one record's bytes to `recipient` (see ParseRecipient) and calls `done` once, on this
// thread, with the outcome: delivered when the other side acknowledged the record, a failure
// saying so when it refused it. `context` owns the attempt: when it goes, the attempt ends
// without calling `done`.
void SendNetRecord(const QString& recipient, quint16 defaultPort, const QByteArray& record,
                   QObject* context, std::function<void(const Status&)> done,
                   int timeoutMs = kNetSendTimeoutMs);

// Sends to every recipient at once; `done` gets the outcomes in the recipients' order.
void SendNetRecords(const QStringList& recipients, quint16 defaultPort, const QByteArray& record,
                    QObject* context, std::function<void(const QList<NetSendDelivery>&)> done,
                    int timeoutMs = kNetSendTimeoutMs);

// Sends and waits in a local event loop (the command line).
Status SendNetRecordAndWait(const QString& recipient, quint16 defaultPort, const QByteArray& record,
                            int timeoutMs = kNetSendTimeoutMs);

// What the user is told after sending to several recipients.
struct NetSendSummary {
    bool allDelivered = true;
    QString text;
};
NetSendSummary SummarizeDeliveries(const QList<NetSendDelivery>& deliveries);

// Connections the listener closed without a message: refused, timed out, malformed or too
// large, or pushed out by newer ones.
struct NetRefusedConnections {
    int count = 0;
    QString mostFrom;  // the source most of them came from (an address, or an IPv6 /64 prefix)
};

// A message as it arrived.
struct NetMessage {
    QString address;  // where the connection came from: the only name the window trusts
    QString user;     // what the sender says about itself, invisible characters marked
    QString host;
    QString text;
    QDateTime received;
    int droppedBefore = 0;  // messages of this address dropped since the last one shown
    NetRefusedConnections refusedBefore;  // since the last message shown
};
Q_DECLARE_METATYPE(NetMessage)

// The line that tells the user what was lost before a message: too frequent messages (of the
// message's address, or of all senders when `oneAddress` is false) and closed connections.
// Empty when nothing was.
QString DescribeLosses(int droppedBefore, const NetRefusedConnections& refused, bool oneAddress);

// The tray program's receiving end.
//
// Connections are counted by source: an IPv4 address, loopback as a whole, an IPv6 /64 (what
// one machine can choose its addresses from). A new connection is always taken; when its
// source already holds the most it may, or all places are taken, the oldest connection of the
// source holding the most is closed for it. Peers that trickle bytes to hold places thus
// cannot keep a sender with a whole record out.
class TNetSendListener : public QObject {
    Q_OBJECT
public:
    enum class Drop { Malformed, Oversize, TimedOut, TooFrequent, TooManyConnections };
    Q_ENUM(Drop)

    explicit TNetSendListener(QObject* parent = nullptr);
    ~TNetSendListener() override;

    // Starts listening on `port` of `address` (0 = a free port), closing any earlier listening
    // first. The message for the user when the port is taken.
    Status listen(quint16 port, const QHostAddress& address);
    // The same for a scope: every interface, or each address IsLanScoped accepts (followed as
    // addresses come and go).
    Status listen(quint16 port, NetSendScope scope);
    void close();
    bool isListening() const;
    quint16 port() const;  // 0 while not listening
    // The addresses listened on (QHostAddress::Any for every interface).
    QList<QHostAddress> addresses() const;
    // Listens or stops as the settings say; a listener already on the port and scope is left
    // alone.
    Status apply(const NetSendSettings& settings);

    void setTimeout(int ms) { timeoutMs_ = ms; }
    void setFloodGate(const NetSendFloodGate& gate) { gate_ = gate; }
    // Connections read at once: from one source, and in all.
    void setConnectionLimits(int perSource, int overall);

    // The listener of the tray program, for whoever changes the settings; null when none.
    static TNetSendListener* running();
    void makeRunning();

signals:
    void messageReceived(const NetMessage& message);
    void dropped(TNetSendListener::Drop reason, const QString& address);

private:
    struct Bound {
        bool portTaken = false;
        Status status;
    };
    struct Connection {
        QString source;
        QString address;
        quint64 serial = 0;  // the order connections came in
    };

    Bound bind(const QHostAddress& address, quint16 port);
    void followLanAddresses();
    void acceptConnections(QTcpServer* server);
    void makeRoom(const QString& source);
    void serve(QTcpSocket* socket, const QString& address, const QString& source);
    // Stops counting a connection (its record is read, or it ends).
    void release(QTcpSocket* socket);
    void end(QTcpSocket* socket);
    void refuse(Drop reason, const QString& address, const QString& source);
    bool deliver(const NetSendRecord& record, const QString& address);

    QList<QTcpServer*> servers_;
    std::optional<NetSendScope> scope_;  // set while listening by scope
    quint16 port_ = 0;
    QTimer* follow_;
    NetSendFloodGate gate_;
    // Connections being read: each with its source, and by source, oldest first.
    QHash<QTcpSocket*, Connection> connections_;
    QHash<QString, QList<QTcpSocket*>> open_;
    quint64 serial_ = 0;
    int perSource_ = 4;
    int overall_ = 32;
    int timeoutMs_ = kNetSendTimeoutMs;
    // Connections closed without a message since the last one shown: in all, and by source.
    int refused_ = 0;
    QHash<QString, int> refusedFrom_;
};

// Applies the signed-in user's settings to the running listener (nothing when the tray program
// has none); the message for the user when the new port cannot be taken.
Status ApplyNetSendSettings();
