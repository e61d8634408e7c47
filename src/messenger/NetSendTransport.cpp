#include "NetSendTransport.h"

#include "core/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("NetSend", text);
}

// Connections read at once: in all, and from one address.
constexpr int kMaxConnections = 32;
constexpr int kMaxConnectionsPerAddress = 4;

QPointer<TNetSendListener> runningListener;

QString SocketFailure(QAbstractSocket::SocketError error, const QString& host, quint16 port,
                      const QString& detail) {
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return Tr("找不到机器“%1”。").arg(host);
    case QAbstractSocket::ConnectionRefusedError:
        return Tr("%1 上没有程序在端口 %2 接收消息（对方没有运行本程序，或没有打开网络信使的接收）。")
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

}  // namespace

void SendNetRecord(const QString& recipient, quint16 defaultPort, const QByteArray& record,
                   QObject* context, std::function<void(const Status&)> done, int timeoutMs) {
    const Result<NetSendTarget> target = ParseRecipient(recipient, defaultPort);
    if (!target) {
        // Still asynchronous, so that callers see one order of events whatever the outcome.
        QTimer::singleShot(0, context, [done, status = target.status()] { done(status); });
        return;
    }
    auto* socket = new QTcpSocket(context);
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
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
    QObject::connect(timer, &QTimer::timeout, socket, [finish, host, port] {
        finish(Failure{SocketFailure(QAbstractSocket::SocketTimeoutError, host, port, {})});
    });
    QObject::connect(socket, &QTcpSocket::connected, socket,
                     [socket, record] { socket->write(record); });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, finish, host, port] {
        if (socket->read(1) == QByteArray(1, kNetSendAck))
            finish(Status());
        else
            finish(Failure{SocketFailure(QAbstractSocket::RemoteHostClosedError, host, port, {})});
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                     [socket, finish, host, port](QAbstractSocket::SocketError error) {
                         finish(Failure{SocketFailure(error, host, port, socket->errorString())});
                     });
    timer->start(timeoutMs);
    socket->connectToHost(host, port);
}

void SendNetRecords(const QStringList& recipients, quint16 defaultPort, const QByteArray& record,
                    QObject* context, std::function<void(const QList<NetSendDelivery>&)> done,
                    int timeoutMs) {
    struct Batch {
        QList<NetSendDelivery> deliveries;
        int left = 0;
        std::function<void(const QList<NetSendDelivery>&)> done;
    };
    auto batch = std::make_shared<Batch>();
    batch->left = int(recipients.size());
    batch->done = std::move(done);
    for (const QString& r : recipients) batch->deliveries.append({r, Status()});
    if (recipients.isEmpty()) {
        QTimer::singleShot(0, context, [batch] { batch->done(batch->deliveries); });
        return;
    }
    for (qsizetype i = 0; i < recipients.size(); ++i) {
        SendNetRecord(
            recipients[i], defaultPort, record, context,
            [batch, i](const Status& status) {
                batch->deliveries[i].status = status;
                if (--batch->left == 0) batch->done(batch->deliveries);
            },
            timeoutMs);
    }
}

Status SendNetRecordAndWait(const QString& recipient, quint16 defaultPort,
                            const QByteArray& record, int timeoutMs) {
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

TNetSendListener::TNetSendListener(QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, &TNetSendListener::acceptConnections);
}

TNetSendListener::~TNetSendListener() {
    // The connections go first, while the counts they keep still exist.
    delete server_;
}

Status TNetSendListener::listen(quint16 port, const QHostAddress& address) {
    close();
    if (server_->listen(address, port)) return {};
    const QString reason = server_->serverError() == QAbstractSocket::AddressInUseError
                               ? Tr("端口已被其他程序占用")
                               : server_->errorString();
    return Failure{Tr("网络信使无法在端口 %1 上接收消息：%2。").arg(port).arg(reason)};
}

void TNetSendListener::close() {
    server_->close();
}

bool TNetSendListener::isListening() const {
    return server_->isListening();
}

quint16 TNetSendListener::port() const {
    return server_->isListening() ? server_->serverPort() : 0;
}

Status TNetSendListener::apply(const NetSendSettings& settings) {
    if (!settings.listen) {
        close();
        return {};
    }
    if (isListening() && port() == settings.port) return {};
    return listen(settings.port);
}

TNetSendListener* TNetSendListener::running() {
    return runningListener;
}

void TNetSendListener::makeRunning() {
    runningListener = this;
}

void TNetSendListener::acceptConnections() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        const QString address = PeerName(socket->peerAddress());
        if (openAll_ >= kMaxConnections || open_.value(address) >= kMaxConnectionsPerAddress) {
            socket->abort();
            socket->deleteLater();
            emit dropped(Drop::TooManyConnections, address);
            continue;
        }
        serve(socket, address);
    }
}

void TNetSendListener::serve(QTcpSocket* socket, const QString& address) {
    ++openAll_;
    ++open_[address];
    // Qt would otherwise buffer whatever the peer sends; the record's limit is all we take.
    socket->setReadBufferSize(kMaxNetSendRecord);
    auto reader = std::make_shared<NetSendReader>();
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);

    connect(socket, &QObject::destroyed, this, [this, address] {
        --openAll_;
        if (--open_[address] <= 0) open_.remove(address);
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::errorOccurred, socket, [socket] { socket->deleteLater(); });
    connect(timer, &QTimer::timeout, socket, [this, socket, reader, address] {
        if (reader->state() == NetSendReader::State::NeedMore)
            emit dropped(Drop::TimedOut, address);
        socket->abort();
        socket->deleteLater();
    });
    auto readSome = [this, socket, reader, address] {
        while (reader->wanted() > 0 && socket->bytesAvailable() > 0) {
            switch (reader->feed(socket->read(reader->wanted()))) {
            case NetSendReader::State::NeedMore:
                break;
            case NetSendReader::State::Complete:
                socket->write(QByteArray(1, kNetSendAck));
                socket->disconnectFromHost();
                deliver(reader->record(), address);
                return;
            case NetSendReader::State::Malformed:
            case NetSendReader::State::Oversize:
                emit dropped(reader->state() == NetSendReader::State::Oversize ? Drop::Oversize
                                                                               : Drop::Malformed,
                             address);
                socket->abort();
                socket->deleteLater();
                return;
            }
        }
    };
    connect(socket, &QTcpSocket::readyRead, socket, readSome);
    timer->start(timeoutMs_);
    // Bytes that came with the connection before these connections were made.
    readSome();
}

void TNetSendListener::deliver(const NetSendRecord& record, const QString& address) {
    const QDateTime now = Now();
    const NetSendFloodGate::Verdict verdict = gate_.admit(address, now);
    if (!verdict.show) {
        emit dropped(Drop::TooFrequent, address);
        return;
    }
    emit messageReceived(
        {address, record.user, record.host, record.text, now, verdict.droppedBefore});
}

Status ApplyNetSendSettings() {
    TNetSendListener* listener = TNetSendListener::running();
    if (!listener) return {};
    return listener->apply(LoadNetSendSettings());
}
