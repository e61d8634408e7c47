// The messenger's record format, recipients, flood gate and settings, and the transport over
// loopback: two listeners on free ports, malformed, oversize and silent peers, senders that
// find nobody.

#include "core/Clock.h"
#include "core/DMUnit.h"
#include "core/Globals.h"
#include "messenger/NetSend.h"
#include "messenger/NetSendTransport.h"
#include "support/StoredOptions.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

namespace {

// Builds the 12-byte record header by hand, so tests can send headers the encoder would never
// make: four magic bytes, one version byte, one flags byte, then the user, host and text lengths
// as 16-bit big-endian values. Each length is cast to quint16, so 65536 would wrap to 0. Header(1,
// 1, 1) + "abc" is a 15-byte record with user "a", host "b" and text "c".
QByteArray Header(int user, int host, int text, const char* magic = "PXNS", char version = 1,
                  char flags = 0) {
    QByteArray h(magic, 4);
    h.append(version).append(flags);
    for (int n : {user, host, text}) {
        char b[2];
        qToBigEndian(quint16(n), b);
        h.append(b, 2);
    }
    return h;
}

// Encodes a valid record with the real encoder. qFatal ends the whole test run on failure, so
// every fixture built here is known to encode.
QByteArray Record(const QString& user, const QString& host, const QString& text) {
    const auto r = EncodeNetSendRecord({user, host, text});
    if (!r) qFatal("encode failed: %s", qPrintable(r.message()));
    return *r;
}

// Everything a listener says, in order.
struct ListenerLog {
    QList<NetMessage> messages;
    QList<TNetSendListener::Drop> drops;
    QStringList dropAddresses;
    // The connections use the listener as their context, so they are cut when the listener is
    // destroyed. Entries are appended in the order the signals arrive, and drops and dropAddresses
    // stay index-aligned.
    explicit ListenerLog(TNetSendListener& l) {
        QObject::connect(&l, &TNetSendListener::messageReceived, &l,
                         [this](const NetMessage& m) { messages << m; });
        QObject::connect(&l, &TNetSendListener::dropped, &l,
                         [this](TNetSendListener::Drop d, const QString& a) {
                             drops << d;
                             dropAddresses << a;
                         });
    }
};

// The local addresses on which something listens on `port`, as /proc/net/tcp and tcp6 list
// them (hexadecimal; all zeros = every interface).
QStringList ListeningOn(quint16 port) {
    // Each row is split on blanks: fields[1] is the local "address:port" pair in hex and fields[3]
    // the socket state. A table that cannot be opened is skipped, so where /proc is absent the
    // list is empty. The port is parsed from hex before the comparison, so 4000 matches "0FA0".
    QStringList out;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(table);
        if (!f.open(QIODevice::ReadOnly)) continue;
        // The first line of each table is a column header, not a socket.
        f.readLine();
        while (!f.atEnd()) {
            const QStringList fields =
                QString::fromLatin1(f.readLine()).split(u' ', Qt::SkipEmptyParts);
            if (fields.size() < 4 || fields[3] != u"0A") continue;  // LISTEN
            const QStringList local = fields[1].split(u':');
            if (local.size() == 2 && local[1].toUInt(nullptr, 16) == port) out << local[0];
        }
    }
    return out;
}

bool IsWildcard(const QString& hex) {
    return hex.count(u'0') == hex.size();
}

// Connections that send a few bytes and then nothing, each from the given local address.
struct SlowPeers {
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    // Each socket binds its source address before connecting, so the listener sees the connection
    // as coming from `from`. It writes only the four magic bytes, which leaves the reader waiting
    // for the rest of the header. The sockets stay in `sockets`, so the connections remain open
    // until the struct is destroyed.
    void open(const QHostAddress& from, const QHostAddress& to, quint16 port, int count) {
        for (int i = 0; i < count; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            QVERIFY(socket->bind(from));
            socket->connectToHost(to, port);
            QVERIFY(socket->waitForConnected(5000));
            socket->write("PXNS");
            QVERIFY(socket->waitForBytesWritten(5000));
            sockets.push_back(std::move(socket));
        }
    }
};

// A port nobody listens on: taken from the system, then given back.
quint16 FreePort() {
    // The port is released when probe goes out of scope at return. The caller gets a number that
    // was free on loopback a moment ago.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace

class TestNetSend : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function. Clearing the clock hook matters because floodOverTheWire
    // installs a lambda that refers to one of its own locals.
    void cleanup() { SetClockForTests({}); }

    // Both the ASCII and the full-width semicolon separate recipients, and each part is trimmed.
    // An empty part between two separators is kept so a sender can report it, but an empty
    // trailing part is dropped.
    void splitRecipients_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("full-width") << "pc1；pc2" << QStringList{"pc1", "pc2"};
        QTest::newRow("mixed, blanks") << " pc1 ； pc2;pc3 " << QStringList{"pc1", "pc2", "pc3"};
        QTest::newRow("empty middle") << "pc1;;pc2" << QStringList{"pc1", "", "pc2"};
        QTest::newRow("empty middle, full-width") << "pc1；；pc2" << QStringList{"pc1", "", "pc2"};
        QTest::newRow("trailing") << "pc1;" << QStringList{"pc1"};
        QTest::newRow("one") << "192.168.1.5" << QStringList{"192.168.1.5"};
    }
    void splitRecipients() {
        QFETCH(QString, typed);
        QFETCH(QStringList, parts);
        QCOMPARE(SplitRecipients(typed), parts);
    }

    // The second argument to ParseRecipient, 4000 here, is the port used when the recipient names
    // none. For the refused rows only the empty host matters; their port column is never checked.
    void parseRecipient_data() {
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("host");  // empty: refused
        QTest::addColumn<int>("port");
        QTest::newRow("name") << "pc1"
                              << "pc1" << 4000;
        QTest::newRow("name:port") << "pc1:1234"
                                   << "pc1" << 1234;
        QTest::newRow("ipv4:port") << "10.0.0.7:65535"
                                   << "10.0.0.7" << 65535;
        // A bare IPv6 address contains colons, yet the whole string is taken as the host with the
        // default port. Only brackets let an IPv6 address carry a port.
        QTest::newRow("bare ipv6") << "fe80::1"
                                   << "fe80::1" << 4000;
        QTest::newRow("bracketed ipv6:port") << "[::1]:77"
                                             << "::1" << 77;
        QTest::newRow("bracketed ipv6") << "[::1]"
                                        << "::1" << 4000;
        QTest::newRow("empty") << ""
                               << "" << 0;
        QTest::newRow("port 0") << "pc1:0"
                                << "" << 0;
        // 65535 is accepted above and 65536 is refused here, so a port must lie between 1 and
        // 65535.
        QTest::newRow("port too big") << "pc1:65536"
                                      << "" << 0;
        QTest::newRow("port not a number") << "pc1:http"
                                           << "" << 0;
        QTest::newRow("no port after colon") << "pc1:"
                                             << "" << 0;
        QTest::newRow("unclosed bracket") << "[::1:5"
                                          << "" << 0;
        QTest::newRow("no host") << ":5"
                                 << "" << 0;
    }
    void parseRecipient() {
        QFETCH(QString, recipient);
        QFETCH(QString, host);
        QFETCH(int, port);
        const auto target = ParseRecipient(recipient, 4000);
        QCOMPARE(target.ok(), !host.isEmpty());
        if (!target) {
            // A refusal must carry a non-empty message, which a sender can show in place of a
            // delivery.
            QVERIFY(!target.message().isEmpty());
            return;
        }
        QCOMPARE(target->host, host);
        QCOMPARE(int(target->port), port);
    }

    // A record read back byte by byte, as a slow network delivers it.
    void recordRoundTrip() {
        // The multibyte UTF-8 characters are split across single-byte feeds here, so the reader
        // must buffer bytes and decode only whole fields.
        const QByteArray bytes = Record("张三\x01", "pc-zhang", "下午三点开会\r\n\t带上报告\x07");
        NetSendReader reader;
        for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
            QCOMPARE(reader.feed(bytes.mid(i, 1)), NetSendReader::State::NeedMore);
        QCOMPARE(reader.feed(bytes.right(1)), NetSendReader::State::Complete);
        // After Complete the reader wants nothing more.
        QCOMPARE(reader.wanted(), 0);
        // Control characters go out as blanks; tab and line breaks stay.
        QCOMPARE(reader.record().user, QString("张三 "));
        QCOMPARE(reader.record().host, QString("pc-zhang"));
        QCOMPARE(reader.record().text, QString("下午三点开会\r\n\t带上报告 "));

        // Bytes after the record are not taken.
        NetSendReader again;
        // The record and trailing bytes arrive in one call, and the reader still completes. It
        // stops at the record's end, as the header lengths define it.
        QCOMPARE(again.feed(bytes + "garbage"), NetSendReader::State::Complete);
    }

    void encodeLimits() {
        // The limit counts encoded bytes. kMaxNetSendText ASCII letters fit exactly, while
        // kMaxNetSendText / 3 + 1 three-byte characters need at least kMaxNetSendText + 1 bytes,
        // because (L / 3 + 1) * 3 > L for any L.
        QVERIFY(EncodeNetSendRecord({"u", "h", QString(kMaxNetSendText, 'a')}).ok());
        const auto tooLong =
            EncodeNetSendRecord({"u", "h", QString(kMaxNetSendText / 3 + 1, u'汉')});
        QVERIFY(!tooLong.ok());
        QVERIFY(tooLong.message().startsWith("消息太长"));
        // The encoder refuses empty text, just as the reader's "empty text" row is refused.
        QVERIFY(!EncodeNetSendRecord({"u", "h", ""}).ok());
        // A long user name is cut on a character boundary, so the record still reads.
        const QByteArray cut = Record(QString(100, u'名'), "h", "x");
        NetSendReader reader;
        QCOMPARE(reader.feed(cut), NetSendReader::State::Complete);
        QCOMPARE(reader.record().user, QString(kMaxNetSendUser / 3, u'名'));
    }

    void readerRefuses_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("decidedAfter");  // bytes the reader took before deciding
        // decidedAfter shows where the reader stops, because each header field is judged as soon
        // as its bytes are in. "GET ..." fails at its first byte and "PXNX" at its fourth. The
        // version is byte 5, the flags byte 6, and the three lengths end at byte 12.
        const auto M = int(NetSendReader::State::Malformed);
        const auto O = int(NetSendReader::State::Oversize);
        QTest::newRow("other protocol") << QByteArray("GET / HTTP/1.0\r\n\r\n") << M << 1;
        QTest::newRow("magic wrong late") << QByteArray("PXNX") << M << 4;
        QTest::newRow("version 2") << Header(1, 1, 1, "PXNS", 2) + "abc" << M << 5;
        QTest::newRow("flags set") << Header(1, 1, 1, "PXNS", 1, 1) + "abc" << M << 6;
        // The length checks come at byte 12, once the whole header is in. An oversize length stops
        // the reader before any body byte, so the 70000-byte tail is never taken.
        QTest::newRow("empty text") << Header(1, 1, 0) + "ab" << M << 12;
        QTest::newRow("text over limit")
            << Header(1, 1, kMaxNetSendText + 1) + QByteArray(70000, 'x') << O << 12;
        QTest::newRow("user over limit") << Header(kMaxNetSendUser + 1, 1, 1) << O << 12;
        QTest::newRow("host over limit") << Header(1, 65535, 1) << O << 12;
        // The content is judged only once the whole record is in. Here that is 12 header bytes
        // plus 1 + 1 + 2, giving 16; the two rows below are 12 + 1 + 1 + 1, giving 15.
        QTest::newRow("broken utf-8") << Header(1, 1, 2) + "ab\xe4\xb8" << M << 16;
        // The host field here is the single byte "\n". The round trip shows that a line break
        // survives in text, but in the host field it is refused.
        QTest::newRow("newline in host") << Header(1, 1, 1) + "a\nc" << M << 15;
        QTest::newRow("escape in text") << Header(1, 1, 1) + "ab\x1b" << M << 15;
    }
    void readerRefuses() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, state);
        QFETCH(int, decidedAfter);
        NetSendReader reader;
        int taken = 0;
        while (taken < bytes.size() && reader.wanted() > 0) reader.feed(bytes.mid(taken++, 1));
        QCOMPARE(int(reader.state()), state);
        QCOMPARE(taken, decidedAfter);
        QCOMPARE(reader.wanted(), 0);
    }

    void floodGate() {
        // The gate allows 3 messages per address and 5 for all senders together, per minute.
        // Address a at 0, 1 and 2 s uses its three; its messages at 10 and 20 s are refused and
        // held as pending. Address b at 30 and 31 s brings the total to five, so c at 32 s is
        // refused on the total limit alone.
        NetSendFloodGate gate(3, 5);
        const QDateTime t0(QDate(2026, 5, 1), QTime(9, 0));
        const QString a = "10.0.0.1", b = "10.0.0.2", c = "10.0.0.3";
        for (int i = 0; i < 3; ++i) QVERIFY(gate.admit(a, t0.addSecs(i)).show);
        QVERIFY(!gate.admit(a, t0.addSecs(10)).show);
        QVERIFY(!gate.admit(a, t0.addSecs(20)).show);
        QCOMPARE(gate.pending(a), 2);
        // Another address has a minute of its own ...
        QVERIFY(gate.admit(b, t0.addSecs(30)).show);
        QVERIFY(gate.admit(b, t0.addSecs(31)).show);
        // ... but all senders together stop at five.
        QVERIFY(!gate.admit(c, t0.addSecs(32)).show);
        QCOMPARE(gate.pending(c), 1);
        // A minute after the first window, one place is free again; the drops come with it.
        QVERIFY(!gate.admit(a, t0.addSecs(59)).show);
        const auto next = gate.admit(a, t0.addSecs(60));
        QVERIFY(next.show);
        QCOMPARE(next.droppedBefore, 3);
        QCOMPARE(gate.pending(a), 0);
        // By 200 s every earlier entry has aged out, and c's single refusal from 32 s comes with
        // its next shown message.
        const auto later = gate.admit(c, t0.addSecs(200));
        QVERIFY(later.show);
        QCOMPARE(later.droppedBefore, 1);
    }

    void settings() {
        // The options need an open data module and a current user, so a user row is inserted
        // first; the current user is reset to -1 at the end.
        OpenDataModule data;
        QVERIFY(data.ok());
        SqlExec("Insert Into tblUser(FID, FName) Values(1, '张三')");
        SetCurUser(1);
        // With nothing stored, listening is on and the default port is used.
        NetSendSettings s = LoadNetSendSettings();
        QVERIFY(s.listen);
        QCOMPARE(s.port, kDefaultNetSendPort);
        SaveNetSendSettings({false, 5001});
        s = LoadNetSendSettings();
        QVERIFY(!s.listen);
        QCOMPARE(int(s.port), 5001);
        // A stored port of 0, a value above 65535, or text that is not a number falls back to the
        // default port instead of failing.
        for (const char* bad : {"0", "70000", "abc"}) {
            PutOptionText(Opt::NetSendPort, bad);
            QCOMPARE(LoadNetSendSettings().port, kDefaultNetSendPort);
        }
        // Where it listens: the local network unless the option says "all".
        const struct {
            const char* stored;
            bool listen;
            NetSendScope scope;
            const char* written;  // what these choices store
        } rows[] = {{"1", true, NetSendScope::Lan, "1"},
                    {"all", true, NetSendScope::All, "all"},
                    {" ALL ", true, NetSendScope::All, "all"},
                    {"yes", true, NetSendScope::Lan, "1"},
                    {"0", false, NetSendScope::Lan, "0"}};
        // The stored text is trimmed, and "all" is matched regardless of case. Other text that
        // turns listening on, as "yes" does, reads as the Lan scope and is written back as "1".
        for (const auto& row : rows) {
            PutOptionText(Opt::NetSendListen, row.stored);
            s = LoadNetSendSettings();
            QCOMPARE(s.listen, row.listen);
            QCOMPARE(s.scope, row.scope);
            QCOMPARE(NetSendListenOptionValue(s.listen, s.scope), QString(row.written));
        }
        // When listening is off, the scope is not kept: off is stored as "0" whatever the scope.
        QCOMPARE(NetSendListenOptionValue(false, NetSendScope::All), QString("0"));
        SaveNetSendSettings({true, 5002, NetSendScope::All});
        // Saving with the All scope writes "all" into the listen option, the same value
        // NetSendListenOptionValue gives.
        QCOMPARE(OptionText(Opt::NetSendListen), QString("all"));
        SetCurUser(-1);
    }

    // Two tray programs on one machine, each sending to the other and itself; recipients cut
    // at full-width semicolons.
    void twoListeners() {
        TNetSendListener a, b;
        // Both listeners bind port 0 on loopback, so the system picks two free ports, which
        // b.port() and a.port() then report.
        QVERIFY(a.listen(0, QHostAddress::LocalHost).ok());
        QVERIFY(b.listen(0, QHostAddress::LocalHost).ok());
        ListenerLog logA(a), logB(b);
        const QStringList to =
            SplitRecipients(QString("127.0.0.1:%1；127.0.0.1:%2").arg(b.port()).arg(a.port()));
        QList<NetSendDelivery> result;
        bool done = false;
        // The second argument is the default port, unused here because both recipients name a
        // port. The callback receives one delivery per recipient once all sends have ended.
        SendNetRecords(to, kDefaultNetSendPort, Record("张三", "pc-zhang", "你好，<b>李四</b>"),
                       this, [&](const QList<NetSendDelivery>& d) {
                           result = d;
                           done = true;
                       });
        QVERIFY(!done);  // nothing happens before the event loop runs
        QTRY_VERIFY(done);
        QCOMPARE(result.size(), 2);
        QVERIFY(result[0].status.ok() && result[1].status.ok());
        QCOMPARE(SummarizeDeliveries(result).text, QString("发送成功，共发送给了2个用户！"));
        QTRY_COMPARE(logA.messages.size(), 1);
        QTRY_COMPARE(logB.messages.size(), 1);
        const NetMessage m = logB.messages.first();
        // The address is the peer's socket address, not the host name claimed in the record.
        QCOMPARE(m.address, QString("127.0.0.1"));
        QCOMPARE(m.user, QString("张三"));
        QCOMPARE(m.host, QString("pc-zhang"));
        // Markup in the body is passed through as plain text.
        QCOMPARE(m.text, QString("你好，<b>李四</b>"));
        QCOMPARE(m.droppedBefore, 0);
        QVERIFY(logA.drops.isEmpty() && logB.drops.isEmpty());
    }

    // Bad input over the wire is dropped and answered with nothing; the listener goes on.
    void badRecordsDropped_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TNetSendListener::Drop>("reason");
        // Each row is one connection sending bytes the reader refuses. The listener reports one
        // drop with the peer's address and closes without an acknowledgement.
        QTest::newRow("malformed")
            << QByteArray("HELO pxa\r\n") << TNetSendListener::Drop::Malformed;
        // A header announcing more than the limit, followed by a flood the listener never reads.
        QTest::newRow("oversize") << Header(1, 1, 60000) + QByteArray(200000, 'x')
                                  << TNetSendListener::Drop::Oversize;
        QTest::newRow("bad utf-8")
            << Header(1, 1, 1) + "ab\xff" << TNetSendListener::Drop::Malformed;
    }
    void badRecordsDropped() {
        QFETCH(QByteArray, bytes);
        QFETCH(TNetSendListener::Drop, reason);
        TNetSendListener listener;
        QVERIFY(listener.listen(0, QHostAddress::LocalHost).ok());
        ListenerLog log(listener);
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, listener.port());
        QVERIFY(peer.waitForConnected(5000));
        peer.write(bytes);
        QTRY_COMPARE(log.drops.size(), 1);
        QCOMPARE(log.drops.first(), reason);
        QCOMPARE(log.dropAddresses.first(), QString("127.0.0.1"));
        QTRY_COMPARE(peer.state(), QAbstractSocket::UnconnectedState);
        // Anything the peer received before the close must not contain kNetSendAck, so a refused
        // record is never taken as delivered.
        QVERIFY(!peer.bytesAvailable() || !peer.readAll().contains(kNetSendAck));
        QVERIFY(log.messages.isEmpty());

        // The same listener then takes a valid record, which shows that a drop closes only the
        // offending connection. The default port of 0 never applies, because the recipient names
        // its port.
        QVERIFY(SendNetRecordAndWait(QString("127.0.0.1:%1").arg(listener.port()), 0,
                                     Record("u", "h", "还在"))
                    .ok());
        QTRY_COMPARE(log.messages.size(), 1);
    }

    // A peer that connects and stops halfway cannot hold the connection.
    void silentPeerTimedOut() {
        TNetSendListener listener;
        // The idle limit is set before listen; 200 keeps the wait short.
        listener.setTimeout(200);
        QVERIFY(listener.listen(0, QHostAddress::LocalHost).ok());
        ListenerLog log(listener);
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, listener.port());
        QVERIFY(peer.waitForConnected(5000));
        // The record is 12 header bytes plus 1 + 1 + 6, so 20 bytes. The first 14 cover the
        // header, the user and the host, so the reader waits for text that never comes until the
        // timeout drops the connection.
        peer.write(Record("u", "h", "半截").left(14));
        QTRY_COMPARE(log.drops, QList{TNetSendListener::Drop::TimedOut});
        QTRY_COMPARE(peer.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(log.messages.isEmpty());
    }

    void tooManyConnections() {
        TNetSendListener listener;
        QVERIFY(listener.listen(0, QHostAddress::LocalHost).ok());
        ListenerLog log(listener);
        std::vector<std::unique_ptr<QTcpSocket>> peers;
        // Six connections send nothing. With four places, the fifth and sixth each close the
        // oldest held connection, which gives two drops.
        for (int i = 0; i < 6; ++i) {
            peers.push_back(std::make_unique<QTcpSocket>());
            peers.back()->connectToHost(QHostAddress::LocalHost, listener.port());
            QVERIFY(peers.back()->waitForConnected(5000));
        }
        // Four are held for reading; each one more closes the oldest.
        QTRY_COMPARE(log.drops.size(), 2);
        QVERIFY(log.drops.count(TNetSendListener::Drop::TooManyConnections) == 2);
        peers.clear();
        // The places come back once the listener has seen the peers go.
        bool sent = false;
        // Up to 50 tries, 20 ms apart, give the event loop about a second to handle the
        // disconnects. A refused try leaves no message, so exactly one is logged at the end.
        for (int attempt = 0; attempt < 50 && !sent; ++attempt) {
            sent = SendNetRecordAndWait(QString("127.0.0.1:%1").arg(listener.port()), 0,
                                        Record("u", "h", "x"))
                       .ok();
            if (!sent) QTest::qWait(20);
        }
        QVERIFY(sent);
        QCOMPARE(log.messages.size(), 1);
    }

    // Five messages in a minute from one address: three windows, two refused and counted; the
    // next minute's first window carries the count.
    void floodOverTheWire() {
        QDateTime now(QDate(2026, 5, 1), QTime(9, 0));
        // The listener reads the test clock here, so the minute can be stepped forward without
        // waiting. The lambda holds `now` by reference, so later assignments move time for the
        // listener.
        SetClockForTests([&now] { return now; });
        TNetSendListener listener;
        QVERIFY(listener.listen(0, QHostAddress::LocalHost).ok());
        ListenerLog log(listener);
        const QString to = QString("127.0.0.1:%1").arg(listener.port());
        // The sender learns of each message that was not shown.
        for (int i = 0; i < 5; ++i) {
            // Under the listener's default gate, messages 0 to 2 are shown and 3 and 4 are
            // refused. A refusal reaches the sender as this message; a delivery has an empty
            // message.
            const Status sent = SendNetRecordAndWait(to, 0, Record("u", "h", QString::number(i)));
            QCOMPARE(
                sent.message(),
                i < 3 ? QString()
                      : QString(
                            "127.0.0.1 拒收了这条消息：对方一分钟内收到的消息太多，请稍后再发。"));
        }
        QCOMPARE(log.messages.size(), 3);
        QCOMPARE(log.drops.count(TNetSendListener::Drop::TooFrequent), 2);
        // 61 s later the first three entries have aged out, so "later" is shown and carries the
        // two refusals as droppedBefore.
        now = now.addSecs(61);
        QVERIFY(SendNetRecordAndWait(to, 0, Record("u", "h", "later")).ok());
        QTRY_COMPARE(log.messages.size(), 4);
        QCOMPARE(log.messages.last().text, QString("later"));
        QCOMPARE(log.messages.last().droppedBefore, 2);
    }

    void senderFailures_data() {
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("message");
        // The port is computed when the data table is built; it is free at that moment and is
        // expected to stay unclaimed until the row runs.
        const quint16 free = FreePort();
        QTest::newRow("nobody listens")
            << QString("127.0.0.1:%1").arg(free)
            << QString(
                   "127.0.0.1 上没有程序在端口 %1 "
                   "接收消息（对方没有运行本程序，或没有打开网络信使的接收）。")
                   .arg(free);
        // The .invalid top-level name is reserved and never resolves, so this row fails at name
        // lookup.
        QTest::newRow("unknown host") << "no-such-host.invalid:5000"
                                      << "找不到机器“no-such-host.invalid”。";
        // An empty recipient fails before any connection is tried, with a message that no machine
        // name or IP address was given.
        QTest::newRow("empty part") << ""
                                    << "没有机器名或IP地址";
    }
    void senderFailures() {
        QFETCH(QString, recipient);
        QFETCH(QString, message);
        const Status s = SendNetRecordAndWait(recipient, 0, Record("u", "h", "x"));
        QVERIFY(!s.ok());
        QCOMPARE(s.message(), message);
    }

    // A machine that takes the connection and never answers.
    void silentReceiverTimesOut() {
        QTcpServer silent;
        // The server completes the connection but never reads or writes, so the sender waits for a
        // reply that never comes. The fourth argument, 300, is the sender's timeout.
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        const Status s = SendNetRecordAndWait(QString("127.0.0.1:%1").arg(silent.serverPort()), 0,
                                              Record("u", "h", "x"), 300);
        QCOMPARE(s.message(), QString("连接 127.0.0.1 超时，对方没有回应。"));
    }

    void summaryNamesFailures() {
        // One success and two failures. The summary gives the counts, then puts each failure
        // message on its own CRLF-separated line without adding the recipient's name.
        const QList<NetSendDelivery> d{{"a", Status()},
                                       {"", Failure{"没有机器名或IP地址"}},
                                       {"c", Failure{"找不到机器“c”。"}}};
        const NetSendSummary s = SummarizeDeliveries(d);
        QVERIFY(!s.allDelivered);
        QCOMPARE(s.text, QString("共 3 个用户，1 个收到了消息，2 个没有收到：\r\n"
                                 "没有机器名或IP地址\r\n找不到机器“c”。"));
    }

    void applySettings() {
        TNetSendListener listener;
        const quint16 port = FreePort();
        // apply opens, moves or closes the listener according to a settings value. Applying the
        // same settings again is expected to succeed without change.
        QVERIFY(listener.apply({true, port}).ok());
        QCOMPARE(listener.port(), port);
        QVERIFY(listener.apply({true, port}).ok());  // already there: left alone
        QVERIFY(listener.apply({false, port}).ok());
        QVERIFY(!listener.isListening());
        // Once listening is off, the port answers nothing and the sender gets the nobody-listens
        // message.
        const Status off =
            SendNetRecordAndWait(QString("127.0.0.1:%1").arg(port), 0, Record("u", "h", "x"));
        QVERIFY(off.message().contains("没有程序在端口"));
        // A port another program holds.
        QTcpServer other;
        // The other server holds the port on every interface, so the listener's bind on the same
        // port fails. apply then returns a message naming the port.
        QVERIFY(other.listen(QHostAddress::Any, 0));
        const Status taken = listener.apply({true, other.serverPort()});
        QCOMPARE(taken.message(),
                 QString("网络信使无法在端口 %1 上接收消息：端口已被其他程序占用。")
                     .arg(other.serverPort()));
    }

    // What a sender makes of each answer, from a receiver of this version or an older one
    // that knows only the acknowledgement.
    void replies_data() {
        // Each row is the raw reply that a fake receiver writes after reading the whole record.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");  // empty: delivered
        QTest::newRow("taken") << QByteArray("\x06") << "";
        // The refusal is two bytes: the first marks a refusal and the second gives the reason,
        // here too many messages in a minute.
        QTest::newRow("too frequent")
            << QByteArray("\x15\x01")
            << "127.0.0.1 拒收了这条消息：对方一分钟内收到的消息太多，请稍后再发。";
        // An unknown reason byte, or no reason byte at all, still reads as a refusal, only without
        // a reason.
        QTest::newRow("reason unknown") << QByteArray("\x15\x09") << "127.0.0.1 拒收了这条消息。";
        QTest::newRow("reason missing") << QByteArray("\x15") << "127.0.0.1 拒收了这条消息。";
        // Any other first byte, or a close with no reply, means the record was not taken; this is
        // worded differently from a refusal.
        QTest::newRow("stranger") << QByteArray("?") << "127.0.0.1 没有收下消息。";
        QTest::newRow("closed") << QByteArray() << "127.0.0.1 没有收下消息。";
    }
    void replies() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QTcpServer receiver;
        QVERIFY(receiver.listen(QHostAddress::LocalHost, 0));
        const QByteArray record = Record("u", "h", "x");
        connect(&receiver, &QTcpServer::newConnection, &receiver, [&] {
            QTcpSocket* peer = receiver.nextPendingConnection();
            // The fake receiver answers only once the whole record is buffered, since readyRead
            // can fire with part of it. It then writes the reply and closes.
            connect(peer, &QTcpSocket::readyRead, peer, [peer, reply, size = record.size()] {
                if (peer->bytesAvailable() < size) return;
                peer->write(reply);
                peer->disconnectFromHost();
            });
        });
        const Status s =
            SendNetRecordAndWait(QString("127.0.0.1:%1").arg(receiver.serverPort()), 0, record);
        QCOMPARE(s.message(), message);
        QCOMPARE(s.ok(), message.isEmpty());
    }

    // A sender of an older version reads one byte and knows only the acknowledgement: a
    // refusal starts with another byte, so it never takes a dropped message as delivered.
    void refusalOnTheWire() {
        TNetSendListener listener;
        // A per-address limit of 0 admits nothing, so every record is refused and the listener
        // writes its refusal before closing.
        listener.setFloodGate(NetSendFloodGate(0, 20));
        QVERIFY(listener.listen(0, QHostAddress::LocalHost).ok());
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, listener.port());
        QVERIFY(peer.waitForConnected(5000));
        peer.write(Record("u", "h", "x"));
        QTRY_COMPARE(peer.state(), QAbstractSocket::UnconnectedState);
        // These are the same two bytes as the "too frequent" row of replies.
        QCOMPARE(peer.readAll(), QByteArray("\x15\x01"));
    }

    void lanScoped_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("lan");
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("loopback range") << "127.8.9.10" << true;
        QTest::newRow("10/8") << "10.200.1.1" << true;
        QTest::newRow("172.16/12 first") << "172.16.0.1" << true;
        QTest::newRow("172.16/12 last") << "172.31.255.254" << true;
        QTest::newRow("172.32 outside") << "172.32.0.1" << false;
        QTest::newRow("192.168/16") << "192.168.1.5" << true;
        QTest::newRow("link-local v4") << "169.254.3.4" << true;
        QTest::newRow("carrier NAT") << "100.64.0.1" << false;
        QTest::newRow("public v4") << "8.8.8.8" << false;
        QTest::newRow("documentation v4") << "192.0.2.2" << false;
        // In IPv6, loopback, link-local fe80 through febf, and unique-local fc and fd count as
        // LAN; site-local fec0 and global addresses do not. An IPv4-mapped address is judged by
        // its IPv4 part.
        QTest::newRow("loopback v6") << "::1" << true;
        QTest::newRow("link-local v6") << "fe80::1" << true;
        QTest::newRow("link-local v6 top") << "febf::1" << true;
        QTest::newRow("site-local v6") << "fec0::1" << false;
        QTest::newRow("unique-local fd") << "fd00::2" << true;
        QTest::newRow("unique-local fc") << "fc12::1" << true;
        QTest::newRow("global v6") << "2001:db8::1" << false;
        QTest::newRow("mapped private v4") << "::ffff:192.168.0.9" << true;
        QTest::newRow("mapped public v4") << "::ffff:8.8.4.4" << false;
        // The unspecified address is not LAN-scoped, which keeps "every interface" out of the Lan
        // scope.
        QTest::newRow("every interface") << "0.0.0.0" << false;
    }
    void lanScoped() {
        QFETCH(QString, address);
        QFETCH(bool, lan);
        QCOMPARE(IsLanScoped(QHostAddress(address)), lan);
    }

    // By default the port opens only on this computer's local-network addresses, never on
    // every interface; "all" opens it everywhere.
    void listensOnLanOnly() {
        TNetSendListener listener;
        const quint16 port = FreePort();
        // apply with the default scope must leave at least one socket listening on the port as
        // /proc lists it, and none of them on the wildcard address.
        QVERIFY(listener.apply({true, port}).ok());
        QVERIFY(!ListeningOn(port).isEmpty());
        for (const QString& local : ListeningOn(port))
            QVERIFY2(!IsWildcard(local), qPrintable(local));
        const QList<QHostAddress> bound = listener.addresses();
        QVERIFY(bound.contains(QHostAddress(QHostAddress::LocalHost)));
        for (const QHostAddress& a : bound) QVERIFY2(IsLanScoped(a), qPrintable(a.toString()));
        // As the addresses are listed (scope ids included), so that following them changes nothing.
        const QList<QHostAddress> lan = LanScopedAddresses();
        // The comparison uses sets, so order does not matter. QHostAddress equality includes scope
        // ids, so link-local addresses must match along with their interface.
        QCOMPARE(QSet<QHostAddress>(bound.begin(), bound.end()),
                 QSet<QHostAddress>(lan.begin(), lan.end()));
        QVERIFY(
            SendNetRecordAndWait(QString("127.0.0.1:%1").arg(port), 0, Record("u", "h", "x")).ok());
        // This computer's other addresses (a public one, a documentation one here) are closed.
        for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
            // Only this machine's IPv4 addresses outside the LAN scope are tried, and each must
            // find nothing listening on the port. Where there is no such address, the loop does
            // nothing.
            if (IsLanScoped(a) || a.protocol() != QAbstractSocket::IPv4Protocol) continue;
            const Status s = SendNetRecordAndWait(QString("%1:%2").arg(a.toString()).arg(port), 0,
                                                  Record("u", "h", "x"));
            QVERIFY2(s.message().contains("没有程序在端口"), qPrintable(a.toString()));
        }

        // With the All scope the listener keeps one wildcard bind on the same port; going back to
        // Lan replaces it with non-wildcard binds.
        QVERIFY(listener.apply({true, port, NetSendScope::All}).ok());
        QCOMPARE(listener.addresses(), QList<QHostAddress>{QHostAddress::Any});
        QVERIFY(IsWildcard(ListeningOn(port).value(0)));
        QVERIFY(listener.apply({true, port, NetSendScope::Lan}).ok());
        QVERIFY(!IsWildcard(ListeningOn(port).value(0)));
    }

    // Peers that trickle a few bytes and hold their connections cannot keep a whole record
    // out: 32 of them from eight loopback addresses are one source, which holds four places;
    // the newest push out the oldest. The next message counts the closed connections.
    void slowPeersCannotDeafen() {
        TNetSendListener listener;
        QVERIFY(listener.listen(0, QHostAddress::LocalHost).ok());
        ListenerLog log(listener);
        SlowPeers slow;
        for (int i = 0; i < 8; ++i)
            slow.open(QHostAddress(QString("127.0.0.%1").arg(2 + i)), QHostAddress::LocalHost,
                      listener.port(), 4);
        QVERIFY(SendNetRecordAndWait(QString("127.0.0.1:%1").arg(listener.port()), 0,
                                     Record("u", "h", "听得见"))
                    .ok());
        QCOMPARE(log.messages.size(), 1);
        QCOMPARE(log.drops.count(TNetSendListener::Drop::TooManyConnections), 29);
        QCOMPARE(log.messages[0].refusedBefore.count, 29);
        QCOMPARE(log.messages[0].refusedBefore.mostFrom, QString("127.0.0.0/8"));
        // Counted once: the next message starts afresh.
        QVERIFY(SendNetRecordAndWait(QString("127.0.0.1:%1").arg(listener.port()), 0,
                                     Record("u", "h", "again"))
                    .ok());
        QTRY_COMPARE(log.messages.size(), 2);
        // refusedBefore is reset once it has been reported, so the second message counts 0.
        QCOMPARE(log.messages[1].refusedBefore.count, 0);
    }

    // With every place taken, a newcomer from a source holding fewer pushes out the oldest
    // connection of the source holding the most.
    void fullListenerMakesRoom() {
        TNetSendListener listener;
        // With limits of 3 and 4, the three IPv4 connections and the one IPv6 connection below
        // fill every place, since only one connection is closed afterwards.
        listener.setConnectionLimits(3, 4);
        QVERIFY(listener.listen(0, QHostAddress::Any).ok());
        // Listening on Any takes both IPv4 and IPv6 loopback. This probe skips the test where ::1
        // cannot be bound.
        if (QTcpServer v6; !v6.listen(QHostAddress::LocalHostIPv6, 0))
            QSKIP("no IPv6 loopback here");
        ListenerLog log(listener);
        SlowPeers slow;
        slow.open(QHostAddress("127.0.0.2"), QHostAddress::LocalHost, listener.port(), 3);
        slow.open(QHostAddress::LocalHostIPv6, QHostAddress::LocalHostIPv6, listener.port(), 1);
        // The newcomer from ::1 belongs to a source holding one place. So the oldest connection of
        // the IPv4 loopback source, which holds three, is closed, and that single drop is the one
        // from 127.0.0.2.
        QVERIFY(
            SendNetRecordAndWait(QString("[::1]:%1").arg(listener.port()), 0, Record("u", "h", "x"))
                .ok());
        QCOMPARE(log.messages.size(), 1);
        QCOMPARE(log.drops, QList{TNetSendListener::Drop::TooManyConnections});
        QCOMPARE(log.dropAddresses, QStringList{"127.0.0.2"});
        QCOMPARE(log.messages[0].refusedBefore.mostFrom, QString("127.0.0.0/8"));
    }

    void invisibleMarked_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Bidirectional controls, zero-width characters, marks and tag characters become "<U+",
        // uppercase hex, ">". A code point past U+FFFF keeps all five of its digits.
        QTest::newRow("right-to-left override")
            << QString::fromUtf8("admin\u202Egnp.exe") << "admin<U+202E>gnp.exe";
        QTest::newRow("isolates") << QString::fromUtf8("a\u2066b\u2069") << "a<U+2066>b<U+2069>";
        QTest::newRow("zero width")
            << QString::fromUtf8("p\u200Ba\u200Dy\uFEFF") << "p<U+200B>a<U+200D>y<U+FEFF>";
        QTest::newRow("marks") << QString::fromUtf8("\u200E\u200F\u061C")
                               << "<U+200E><U+200F><U+061C>";
        QTest::newRow("tag character") << QString::fromUcs4(U"x\U000E0041") << "x<U+E0041>";
        // Letters of any script, emoji, tab, CR, LF and markup pass unchanged.
        QTest::newRow("ordinary text") << QString::fromUtf8("你好 مرحبا 😀\t\r\n<b>")
                                       << QString::fromUtf8("你好 مرحبا 😀\t\r\n<b>");
    }
    void invisibleMarked() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(MarkInvisible(text), shown);
    }

    // Whatever the sender claims arrives with such characters marked, in names and text.
    void invisibleMarkedOnArrival() {
        TNetSendListener listener;
        QVERIFY(listener.listen(0, QHostAddress::LocalHost).ok());
        ListenerLog log(listener);
        // The listener does the marking when a record arrives, for the user and host names as well
        // as the text.
        QVERIFY(SendNetRecordAndWait(
                    QString("127.0.0.1:%1").arg(listener.port()), 0,
                    Record(QString::fromUtf8("admin\u202Egnp.exe"), QString::fromUtf8("pc\u200B1"),
                           QString::fromUtf8("打开\u202Efdp.exe")))
                    .ok());
        QTRY_COMPARE(log.messages.size(), 1);
        QCOMPARE(log.messages[0].user, QString("admin<U+202E>gnp.exe"));
        QCOMPARE(log.messages[0].host, QString("pc<U+200B>1"));
        QCOMPARE(log.messages[0].text, QString("打开<U+202E>fdp.exe"));
    }

    void lossesDescribed() {
        // The first argument counts messages dropped as too frequent; the second gives the closed
        // connections and the source most of them came from. The third selects wording that ties
        // the drops to this address. A zero count with an empty second argument gives an empty
        // string; with both parts, the two sentences are joined by "\n".
        QCOMPARE(DescribeLosses(0, {}, true), QString());
        QCOMPARE(DescribeLosses(2, {}, true),
                 QString("另有 2 条来自该地址的消息因过于频繁被丢弃。"));
        QCOMPARE(DescribeLosses(0, {5, "fd00::/64"}, false),
                 QString("此前断开了 5 个无效或过慢的连接，最多来自 fd00::/64。"));
        QCOMPARE(DescribeLosses(3, {1, "10.0.0.9"}, false),
                 QString("另有 3 条消息因过于频繁被丢弃。\n此前断开了 1 "
                         "个无效或过慢的连接，最多来自 10.0.0.9。"));
    }

    // pxa-cli send: status 0 when the message arrived; 1 with the reason when it was refused
    // or nobody listens.
    void cliSend() {
        TNetSendListener listener;
        // The gate allows one message per address per minute, so the tool's second send is
        // refused.
        listener.setFloodGate(NetSendFloodGate(1, 20));
        QVERIFY(listener.listen(0, QHostAddress::LocalHost).ok());
        ListenerLog log(listener);
        // Runs the command-line tool named by PXA_CLI. Waiting in 20 ms steps while processing
        // events keeps this thread's listener serving the child's connection, which one blocking
        // wait would stall. The result is the exit code, a blank, then the trimmed stderr.
        const auto run = [](const QStringList& args) {
            QProcess cli;
            cli.start(PXA_CLI, QStringList{"send"} + args);
            while (!cli.waitForFinished(20)) QCoreApplication::processEvents();
            return QString::number(cli.exitCode()) + " " +
                   QString::fromUtf8(cli.readAllStandardError()).trimmed();
        };
        // --port gives the default port for a recipient that names none. A successful send exits
        // with 0 and writes nothing to stderr.
        QCOMPARE(run({"--port", QString::number(listener.port()), "127.0.0.1", "命令行的消息"}),
                 QString("0 "));
        QTRY_COMPARE(log.messages.size(), 1);
        QCOMPARE(log.messages.first().text, QString("命令行的消息"));
        // A second message within the minute is past this listener's limit.
        QCOMPARE(
            run({QString("127.0.0.1:%1").arg(listener.port()), "又一条"}),
            QString(
                "1 pxa-cli: 127.0.0.1 拒收了这条消息：对方一分钟内收到的消息太多，请稍后再发。"));
        QCOMPARE(log.messages.size(), 1);
        QCOMPARE(log.drops, QList{TNetSendListener::Drop::TooFrequent});
        const quint16 free = FreePort();
        QCOMPARE(run({QString("127.0.0.1:%1").arg(free), "x"}),
                 QString("1 pxa-cli: 127.0.0.1 上没有程序在端口 %1 "
                         "接收消息（对方没有运行本程序，或没有打开网络信使的接收）。")
                     .arg(free));
        // Blank text fails with status 1; a missing text argument fails with status 2.
        QVERIFY(run({"127.0.0.1", "  "}).startsWith("1 "));
        QVERIFY(run({"127.0.0.1"}).startsWith("2 "));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, whose event loop drives the sockets
// during QTRY waits and asynchronous sends.
QTEST_GUILESS_MAIN(TestNetSend)
#include "tst_netsend.moc"
