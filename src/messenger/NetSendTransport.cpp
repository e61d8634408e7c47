/*
 * Sends records to recipients and runs the listener that receives them. On the sending side, each
 * recipient gets its own socket. The record is written once the socket connects, at most two reply
 * bytes are read, and the reply, a timeout or a socket error becomes one Status through a finish
 * step that acts only once. SendNetRecords collects these in the recipients' order. The listener
 * binds one server on every interface, or one per local-network address, rechecking those
 * addresses every 30 s. It counts open connections by source, feeds each socket to a NetSendReader
 * under a time limit, and passes complete records through the flood gate before emitting
 * messageReceived. Connections closed without a message are tallied and reported with the next
 * message that is shown.
 */
#include "NetSendTransport.h"

#include "core/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("NetSend", text);
}

// How often the addresses of the local network are looked at again: an interface that comes
// up later (a cable plugged in, Wi-Fi joined) is listened on from then on.
constexpr int kFollowAddressesMs = 30000;
// Sources whose closed connections are counted one by one; more are only counted in all.
constexpr int kMaxRefusedSources = 256;

// A QPointer, so once the listener registered by makeRunning is destroyed, running() returns null
// instead of a dangling pointer.
QPointer<TNetSendListener> runningListener;

QString SocketFailure(QAbstractSocket::SocketError error, const QString& host, quint16 port,
                      const QString& detail) {
    switch (error) {
        case QAbstractSocket::HostNotFoundError:
            return Tr("找不到机器“%1”。").arg(host);
        case QAbstractSocket::ConnectionRefusedError:
            return Tr("%1 上没有程序在端口 %2 "
                      "接收消息（对方没有运行本程序，或没有打开网络信使的接收）。")
                .arg(host)
                .arg(port);
        case QAbstractSocket::SocketTimeoutError:
            return Tr("连接 %1 超时，对方没有回应。").arg(host);
        case QAbstractSocket::RemoteHostClosedError:
            return Tr("%1 没有收下消息。").arg(host);
        case QAbstractSocket::NetworkError:
            return Tr("无法连接 %1：网络不通。").arg(host);
        default:
            return Tr("无法发送到 %1：%2").arg(host, detail);
    }
}

// The address as the user knows it: an IPv4 peer of a dual-stack socket without its IPv6 form.
QString PeerName(const QHostAddress& peer) {
    bool v4 = false;
    const quint32 ip4 = peer.toIPv4Address(&v4);
    if (v4) return QHostAddress(ip4).toString();
    QHostAddress plain(peer);
    plain.setScopeId(QString());
    return plain.toString();
}

// What connections are counted by: one machine may have all of loopback or a whole IPv6 /64.
QString SourceOf(const QHostAddress& peer) {
    bool v4 = false;
    const quint32 ip4 = peer.toIPv4Address(&v4);
    if (v4)
        return (ip4 >> 24) == 127 ? QStringLiteral("127.0.0.0/8") : QHostAddress(ip4).toString();
    if (peer.isLoopback()) return QStringLiteral("::1");
    Q_IPV6ADDR prefix = peer.toIPv6Address();
    // Bytes 8 to 15 are the interface identifier; zeroing them leaves the /64 prefix.
    for (int i = 8; i < 16; ++i) prefix[i] = 0;
    return QHostAddress(prefix).toString() + QStringLiteral("/64");
}

// The other side's answer to a whole record: nothing yet, taken, or refused.
std::optional<Status> ReadReply(const QByteArray& reply, const QString& host, quint16 port,
                                bool closed) {
    // With nothing read, an open connection means wait and a closed one means not received. A
    // first byte of 0x06 means delivered, and any byte other than 0x15 means not received.
    if (reply.isEmpty())
        return closed ? std::optional<Status>(Failure{
                            SocketFailure(QAbstractSocket::RemoteHostClosedError, host, port, {})})
                      : std::nullopt;
    if (reply[0] == kNetSendAck) return Status();
    if (reply[0] != kNetSendRefused)
        return Failure{SocketFailure(QAbstractSocket::RemoteHostClosedError, host, port, {})};
    // 0x15 alone on an open connection means the reason byte may still be on its way.
    if (reply.size() < 2 && !closed) return std::nullopt;
    if (reply.size() >= 2 && quint8(reply[1]) == quint8(NetSendRefusal::TooFrequent))
        return Failure{Tr("%1 拒收了这条消息：对方一分钟内收到的消息太多，请稍后再发。").arg(host)};
    return Failure{Tr("%1 拒收了这条消息。").arg(host)};
}

}  // namespace

void SendNetRecord(const QString& recipient, quint16 defaultPort, const QByteArray& record,
                   QObject* context, std::function<void(const Status&)> done, int timeoutMs) {
    // The socket is a child of context, so if context is deleted the socket goes with it and done
    // is never called.
    const Result<NetSendTarget> target = ParseRecipient(recipient, defaultPort);
    if (!target) {
        // Still asynchronous, so that callers see one order of events whatever the outcome.
        QTimer::singleShot(0, context, [done, status = target.status()] { done(status); });
        return;
    }
    auto* socket = new QTcpSocket(context);
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    // Shared by every handler of this attempt, so whichever of timeout, reply or error comes first
    // decides the outcome. Later signals are ignored.
    auto finished = std::make_shared<bool>(false);
    const QString host = target->host;
    const quint16 port = target->port;
    auto finish = [socket, finished, done](const Status& status) {
        if (*finished) return;
        *finished = true;
        socket->abort();
        socket->deleteLater();
        done(status);
    };
    // The timer covers the whole attempt from connectToHost on: name lookup, connecting, writing
    // and the reply.
    QObject::connect(timer, &QTimer::timeout, socket, [finish, host, port] {
        finish(Failure{SocketFailure(QAbstractSocket::SocketTimeoutError, host, port, {})});
    });
    QObject::connect(socket, &QTcpSocket::connected, socket,
                     [socket, record] { socket->write(record); });
    auto reply = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, finish, reply, host, port] {
        *reply += socket->read(2 - reply->size());
        if (const auto status = ReadReply(*reply, host, port, false)) finish(*status);
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                     [socket, finish, reply, host, port](QAbstractSocket::SocketError error) {
                         // A refusal whose reason did not come is still a refusal.
                         if (error == QAbstractSocket::RemoteHostClosedError && !reply->isEmpty()) {
                             // With a non-empty reply and closed set, ReadReply always returns a
                             // value, so the dereference holds. A lone 0x15 becomes the plain
                             // refusal.
                             finish(*ReadReply(*reply, host, port, true));
                             return;
                         }
                         // Covers a close before any reply byte and every other socket error. Qt's
                         // own text is used only for errors SocketFailure does not name.
                         finish(Failure{SocketFailure(error, host, port, socket->errorString())});
                     });
    timer->start(timeoutMs);
    socket->connectToHost(host, port);
}

void SendNetRecords(const QStringList& recipients, quint16 defaultPort, const QByteArray& record,
                    QObject* context, std::function<void(const QList<NetSendDelivery>&)> done,
                    int timeoutMs) {
    // The deliveries are prefilled in the recipients' order, so each callback writes its own slot
    // by index whatever order the answers come in; a duplicate recipient gets a slot of its own.
    // left counts down to the single call of done.
    struct Batch {
        QList<NetSendDelivery> deliveries;
        int left = 0;
        std::function<void(const QList<NetSendDelivery>&)> done;
    };
    auto batch = std::make_shared<Batch>();
    batch->left = int(recipients.size());
    batch->done = std::move(done);
    for (const QString& r : recipients) batch->deliveries.append({r, Status()});
    // An empty list still reports asynchronously, with an empty list, so callers see the same
    // order of events.
    if (recipients.isEmpty()) {
        QTimer::singleShot(0, context, [batch] { batch->done(batch->deliveries); });
        return;
    }
    for (qsizetype i = 0; i < recipients.size(); ++i) {
        SendNetRecord(
            recipients[i], defaultPort, record, context,
            [batch, i](const Status& status) {
                batch->deliveries[i].status = status;
                // If context goes before every recipient has answered, left never reaches zero and
                // done is never called.
                if (--batch->left == 0) batch->done(batch->deliveries);
            },
            timeoutMs);
    }
}

Status SendNetRecordAndWait(const QString& recipient, quint16 defaultPort, const QByteArray& record,
                            int timeoutMs) {
    // The loop is the context, so any socket still alive is deleted with the loop when this
    // function returns. outcome stays a failure unless the callback runs.
    QEventLoop loop;
    Status outcome = Failure{Tr("发送没有结束。")};
    SendNetRecord(
        recipient, defaultPort, record, &loop,
        [&outcome, &loop](const Status& status) {
            outcome = status;
            loop.quit();
        },
        timeoutMs);
    loop.exec();
    return outcome;
}

// allDelivered starts true, so an empty list counts as all delivered with a count of 0. For
// example, 3 recipients with 1 failure give the totals 3, 2 and 1, followed by one line per
// failure.
NetSendSummary SummarizeDeliveries(const QList<NetSendDelivery>& deliveries) {
    NetSendSummary summary;
    QStringList failures;
    for (const NetSendDelivery& d : deliveries) {
        if (d.status) continue;
        summary.allDelivered = false;
        failures << d.status.message();
    }
    if (summary.allDelivered) {
        summary.text = Tr("发送成功，共发送给了%1个用户！").arg(deliveries.size());
    } else {
        summary.text = Tr("共 %1 个用户，%2 个收到了消息，%3 个没有收到：")
                           .arg(deliveries.size())
                           .arg(deliveries.size() - failures.size())
                           .arg(failures.size()) +
                       QStringLiteral("\r\n") + failures.join(QStringLiteral("\r\n"));
    }
    return summary;
}

QString DescribeLosses(int droppedBefore, const NetRefusedConnections& refused, bool oneAddress) {
    QStringList lines;
    if (droppedBefore > 0)
        lines << (oneAddress ? Tr("另有 %1 条来自该地址的消息因过于频繁被丢弃。")
                             : Tr("另有 %1 条消息因过于频繁被丢弃。"))
                     .arg(droppedBefore);
    if (refused.count > 0)
        lines << Tr("此前断开了 %1 个无效或过慢的连接，最多来自 %2。")
                     .arg(refused.count)
                     .arg(refused.mostFrom);
    return lines.join(u'\n');
}

// The follow timer is started only by listen with the Lan scope and stopped by close.
TNetSendListener::TNetSendListener(QObject* parent) : QObject(parent), follow_(new QTimer(this)) {
    follow_->setInterval(kFollowAddressesMs);
    connect(follow_, &QTimer::timeout, this, &TNetSendListener::followLanAddresses);
}

// close removes only the servers. Accepted sockets are direct children of the listener and are
// disconnected before deletion, so their disconnected and error handlers cannot call end() on a
// half-destroyed listener.
TNetSendListener::~TNetSendListener() {
    close();
    // The connections go while the lists that count them still exist, and without calling back.
    connections_.clear();
    open_.clear();
    for (QTcpSocket* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        socket->disconnect();
        delete socket;
    }
}

// On failure the server is deleted at once and portTaken tells a busy port apart from other
// errors. On success, port_ takes the actual port, so asking for 0 records the port the system
// picked.
TNetSendListener::Bound TNetSendListener::bind(const QHostAddress& address, quint16 port) {
    auto* server = new QTcpServer(this);
    if (!server->listen(address, port)) {
        const bool taken = server->serverError() == QAbstractSocket::AddressInUseError;
        const QString reason = taken ? Tr("端口已被其他程序占用") : server->errorString();
        delete server;
        return {taken, Failure{Tr("网络信使无法在端口 %1 上接收消息：%2。").arg(port).arg(reason)}};
    }
    connect(server, &QTcpServer::newConnection, this,
            [this, server] { acceptConnections(server); });
    servers_ << server;
    port_ = server->serverPort();
    return {};
}

Status TNetSendListener::listen(quint16 port, const QHostAddress& address) {
    close();
    return bind(address, port).status;
}

Status TNetSendListener::listen(quint16 port, NetSendScope scope) {
    close();
    if (scope == NetSendScope::All) {
        if (Status bound = bind(QHostAddress::Any, port).status; !bound) return bound;
        scope_ = scope;
        return {};
    }
    // Returned as it is when LanScopedAddresses yields nothing, or replaced by the last bind
    // failure.
    Status failed = Failure{Tr("网络信使无法在端口 %1 上接收消息：本机没有局域网地址。").arg(port)};
    for (const QHostAddress& address : LanScopedAddresses()) {
        // A port the system chose for the first address serves the others too.
        const Bound bound = bind(address, port_ ? port_ : port);
        // A true Status is success.
        if (bound.status) continue;
        // A port another program holds is for the user to settle; an address that is not ready
        // yet (a new IPv6 address under its duplicate check) is tried again later.
        if (bound.portTaken) {
            close();
            return bound.status;
        }
        failed = bound.status;
    }
    // At least one bound address is enough. Addresses that failed for other reasons are tried
    // again by followLanAddresses.
    if (servers_.isEmpty()) return failed;
    scope_ = scope;
    follow_->start();
    return {};
}

// Only for the Lan scope. The loop runs backwards so takeAt keeps the remaining indices valid.
// Deleting a server leaves its accepted connections open, because they are reparented to the
// listener. A failed bind is simply tried again on the next tick.
void TNetSendListener::followLanAddresses() {
    if (scope_ != NetSendScope::Lan) return;
    const QList<QHostAddress> wanted = LanScopedAddresses();
    for (qsizetype i = servers_.size() - 1; i >= 0; --i)
        if (!wanted.contains(servers_[i]->serverAddress())) delete servers_.takeAt(i);
    const QList<QHostAddress> bound = addresses();
    for (const QHostAddress& address : wanted)
        if (!bound.contains(address)) bind(address, port_);
}

// Open connections are not touched. Resetting scope_ makes followLanAddresses do nothing until the
// next listen.
void TNetSendListener::close() {
    follow_->stop();
    qDeleteAll(servers_);
    servers_.clear();
    scope_.reset();
    port_ = 0;
}

bool TNetSendListener::isListening() const {
    return !servers_.isEmpty();
}

quint16 TNetSendListener::port() const {
    return isListening() ? port_ : 0;
}

QList<QHostAddress> TNetSendListener::addresses() const {
    QList<QHostAddress> out;
    for (const QTcpServer* server : servers_) out << server->serverAddress();
    return out;
}

// A listener started with listen(port, address) has no scope_, so it never matches and is
// restarted by scope.
Status TNetSendListener::apply(const NetSendSettings& settings) {
    if (!settings.listen) {
        close();
        return {};
    }
    if (isListening() && port_ == settings.port && scope_ == settings.scope) {
        followLanAddresses();
        return {};
    }
    return listen(settings.port, settings.scope);
}

// Both are clamped to at least 1, so makeRoom always finds a place to free when the limit is
// reached.
void TNetSendListener::setConnectionLimits(int perSource, int overall) {
    perSource_ = std::max(1, perSource);
    overall_ = std::max(1, overall);
}

TNetSendListener* TNetSendListener::running() {
    return runningListener;
}

void TNetSendListener::makeRunning() {
    runningListener = this;
}

// Every pending connection is drained. Room is made before the newcomer is counted, so with
// perSource_ 4 a fifth connection from one source closes that source's oldest first.
void TNetSendListener::acceptConnections(QTcpServer* server) {
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        // Connections outlive a server closed because its address went away.
        socket->setParent(this);
        const QString source = SourceOf(socket->peerAddress());
        makeRoom(source);
        serve(socket, PeerName(socket->peerAddress()), source);
    }
}

// Closes the connection a newcomer from `source` takes the place of: the oldest of its own
// source when that holds all it may, else, when every place is taken, the oldest of the source
// holding the most.
void TNetSendListener::makeRoom(const QString& source) {
    QTcpSocket* oldest = nullptr;
    // serve appends, so first() is the oldest connection of the source.
    if (const QList<QTcpSocket*> mine = open_.value(source); mine.size() >= perSource_) {
        oldest = mine.first();
    } else if (connections_.size() >= overall_) {
        // open_ never holds an empty list, so the first source always wins. On a tie in size, the
        // lower serial of the first connection wins.
        qsizetype most = 0;
        for (const QList<QTcpSocket*>& held : std::as_const(open_)) {
            // Among sources holding as many, the one whose connection came first.
            if (held.size() > most ||
                (held.size() == most &&
                 connections_.value(held.first()).serial < connections_.value(oldest).serial)) {
                most = held.size();
                oldest = held.first();
            }
        }
    }
    if (!oldest) return;
    // Copied before end(), which erases the entry through release.
    const Connection c = connections_.value(oldest);
    refuse(Drop::TooManyConnections, c.address, c.source);
    end(oldest);
}

void TNetSendListener::serve(QTcpSocket* socket, const QString& address, const QString& source) {
    // serial_ is incremented first, so real connections start at 1.
    connections_.insert(socket, {source, address, ++serial_});
    open_[source].append(socket);
    // Qt would otherwise buffer whatever the peer sends; the record's limit is all we take.
    socket->setReadBufferSize(kMaxNetSendRecord);
    // Shared by the handlers so that it lives as long as any of them.
    auto reader = std::make_shared<NetSendReader>();
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);

    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { end(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { end(socket); });
    // Only a record still being read counts as refused. A connection whose record was read but
    // which has not closed is ended without being counted.
    connect(timer, &QTimer::timeout, this, [this, socket, reader, address, source] {
        if (reader->state() == NetSendReader::State::NeedMore)
            refuse(Drop::TimedOut, address, source);
        end(socket);
    });
    auto readSome = [this, socket, reader, address, source] {
        // read(wanted()) never takes more than the reader asks for, so bytes past the record stay
        // unread.
        while (reader->wanted() > 0 && socket->bytesAvailable() > 0) {
            switch (reader->feed(socket->read(reader->wanted()))) {
                case NetSendReader::State::NeedMore:
                    break;
                case NetSendReader::State::Complete: {
                    // The record is read: its place is free while the answer goes out.
                    release(socket);
                    const bool shown = deliver(reader->record(), address);
                    const char refusal[] = {kNetSendRefused, char(NetSendRefusal::TooFrequent)};
                    // deliver returns false only when the flood gate turns the message away, so
                    // the refusal reason is always TooFrequent.
                    socket->write(shown ? QByteArray(1, kNetSendAck) : QByteArray(refusal, 2));
                    // Closes after the pending answer is written; the disconnected signal then
                    // calls end().
                    socket->disconnectFromHost();
                    return;
                }
                case NetSendReader::State::Malformed:
                case NetSendReader::State::Oversize:
                    refuse(reader->state() == NetSendReader::State::Oversize ? Drop::Oversize
                                                                             : Drop::Malformed,
                           address, source);
                    end(socket);
                    return;
            }
        }
    };
    connect(socket, &QTcpSocket::readyRead, this, readSome);
    timer->start(timeoutMs_);
    // Bytes that came with the connection before these connections were made.
    readSome();
}

// An unknown socket is ignored, so a second call, such as end() after a Complete, does nothing.
// Emptied lists are removed, which makeRoom relies on.
void TNetSendListener::release(QTcpSocket* socket) {
    const auto it = connections_.constFind(socket);
    if (it == connections_.constEnd()) return;
    QList<QTcpSocket*>& held = open_[it->source];
    held.removeOne(socket);
    if (held.isEmpty()) open_.remove(it->source);
    connections_.erase(it);
}

void TNetSendListener::end(QTcpSocket* socket) {
    release(socket);
    // Nothing of this connection calls back any more, its time limit included.
    socket->disconnect(this);
    for (QTimer* timer : socket->findChildren<QTimer*>()) timer->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

// refused_ always grows, but at most 256 distinct sources are counted by name; newcomers beyond
// that are counted only in the total.
void TNetSendListener::refuse(Drop reason, const QString& address, const QString& source) {
    ++refused_;
    if (refusedFrom_.contains(source) || refusedFrom_.size() < kMaxRefusedSources)
        ++refusedFrom_[source];
    emit dropped(reason, address);
}

// The gate is keyed by the shown address, not by the connection source.
bool TNetSendListener::deliver(const NetSendRecord& record, const QString& address) {
    const QDateTime now = Now();
    const NetSendFloodGate::Verdict verdict = gate_.admit(address, now);
    if (!verdict.show) {
        emit dropped(Drop::TooFrequent, address);
        return false;
    }
    NetRefusedConnections refused{refused_, {}};
    int most = 0;
    for (auto it = refusedFrom_.cbegin(); it != refusedFrom_.cend(); ++it) {
        // An empty mostFrom loses to any count above 0. On an equal count, the smaller source
        // string wins.
        if (it.value() > most || (it.value() == most && it.key() < refused.mostFrom)) {
            most = it.value();
            refused.mostFrom = it.key();
        }
    }
    // The tallies are reset only when a message is shown; a message the gate turns away leaves
    // them for the next one.
    refused_ = 0;
    refusedFrom_.clear();
    emit messageReceived({address, MarkInvisible(record.user), MarkInvisible(record.host),
                          MarkInvisible(record.text), now, verdict.droppedBefore, refused});
    return true;
}

// Does nothing while no listener has called makeRunning or after it has been destroyed.
Status ApplyNetSendSettings() {
    TNetSendListener* listener = TNetSendListener::running();
    if (!listener) return {};
    return listener->apply(LoadNetSendSettings());
}
