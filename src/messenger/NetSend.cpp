/*
 * Holds the messenger's settings, address scope checks, recipient parsing, wire format and flood
 * control. EncodeNetSendRecord writes a record as four magic bytes, a version byte, a zero byte
 * and three big-endian 16-bit lengths at offsets 6, 8 and 10, followed by the user, host and text
 * in UTF-8. NetSendReader takes bytes as they come and rebuilds one record, checking the same
 * header and strictly decoding each field. NetSendFloodGate limits how many messages are shown per
 * address and overall within a minute, and counts the rest for the next message it lets through.
 */
#include "NetSend.h"

#include "core/Globals.h"
#include "core/Options.h"
#include "core/Utils.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QStringDecoder>
#include <QSysInfo>
#include <QtEndian>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("NetSend", text);
}

constexpr char kMagic[4] = {'P', 'X', 'N', 'S'};
constexpr quint8 kVersion = 1;

// What a record may carry: no control characters, except tab and line breaks in the text.
bool Allowed(char32_t c, bool isText) {
    // Tab, line feed and carriage return are allowed only in the text. Every field rejects C0
    // controls, DEL and the C1 range.
    if (isText && (c == u'\t' || c == u'\n' || c == u'\r')) return true;
    return !(c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0));
}

QString Cleaned(const QString& s, bool isText) {
    QString out;
    out.reserve(s.size());
    // Each code point that is not allowed becomes one space, so a field never loses characters, it
    // only gets blanks.
    for (const char32_t c : s.toUcs4()) {
        if (Allowed(c, isText))
            out.append(QString::fromUcs4(&c, 1));
        else
            out.append(u' ');
    }
    return out;
}

// Strict UTF-8, and only characters a record may carry.
std::optional<QString> Decode(QByteArrayView bytes, bool isText) {
    // The stateless decoder keeps no partial character between calls, so bytes that end inside a
    // character count as an error rather than being held back.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    for (const char32_t c : s.toUcs4())
        if (!Allowed(c, isText)) return std::nullopt;
    return s;
}

void PutLength(QByteArray& out, qsizetype n) {
    char b[2];
    qToBigEndian(quint16(n), b);
    out.append(b, 2);
}

QString ListenValue(bool listen, NetSendScope scope) {
    if (!listen) return QStringLiteral("0");
    return scope == NetSendScope::All ? QStringLiteral("all") : QStringLiteral("1");
}

}  // namespace

NetSendSettings LoadNetSendSettings() {
    NetSendSettings s;
    const QString listen = Option(Opt::NetSendListen);
    // Any stored value other than "0" turns listening on, and "all" in any case picks the
    // all-interfaces scope. ListenValue writes back "0", "1" or "all".
    s.listen = listen != u"0";
    if (listen.compare(u"all", Qt::CaseInsensitive) == 0) s.scope = NetSendScope::All;
    const int port = Option(Opt::NetSendPort);
    // A port outside 1 to 65535 leaves the settings' default port.
    if (port >= 1 && port <= 65535) s.port = quint16(port);
    return s;
}

void SaveNetSendSettings(const NetSendSettings& settings) {
    SetOption(Opt::NetSendListen, ListenValue(settings.listen, settings.scope));
    SetOption(Opt::NetSendPort, int(settings.port));
}

QString NetSendListenOptionValue(bool listen, NetSendScope scope) {
    return ListenValue(listen, scope);
}

bool IsLanScoped(const QHostAddress& address) {
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    if (v4) {
        const auto in = [ip](quint32 net, int bits) {
            // Shifting both values right by 32 − bits keeps only the prefix; with 8 bits, only the
            // top byte is compared.
            return (ip >> (32 - bits)) == (net >> (32 - bits));
        };
        return in(0x7f000000, 8) || in(0x0a000000, 8) || in(0xac100000, 12) || in(0xc0a80000, 16) ||
               in(0xa9fe0000, 16);
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol) return false;
    const Q_IPV6ADDR a = address.toIPv6Address();
    // For IPv6, loopback and two fixed prefixes of the first bytes count.
    return address.isLoopback() || (a[0] == 0xfe && (a[1] & 0xc0) == 0x80) || (a[0] & 0xfe) == 0xfc;
}

QList<QHostAddress> LanScopedAddresses() {
    QList<QHostAddress> loopback, others;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!(i.flags() & QNetworkInterface::IsUp)) continue;
        for (const QNetworkAddressEntry& e : i.addressEntries()) {
            const QHostAddress a = e.ip();
            if (!IsLanScoped(a)) continue;
            (a.isLoopback() ? loopback : others) << a;
        }
    }
    // Loopback addresses come first, then the other matching addresses of interfaces that are up,
    // in interface order.
    return loopback + others;
}

QString NetSendListenNotice(const NetSendSettings& settings) {
    const QString where =
        settings.scope == NetSendScope::All
            ? Tr("网络信使正在所有网络接口的 TCP 端口 %1 上接收消息。").arg(settings.port)
            : Tr("网络信使正在 TCP 端口 %1 上接收本机和局域网内其他计算机发来的消息。")
                  .arg(settings.port);
    return where + Tr("不需要时，请在“设置”的“常规选项”页取消“允许接收局域网消息”。");
}

Result<QByteArray> EncodeNetSendRecord(const NetSendRecord& record) {
    const QByteArray user = Cleaned(record.user, false).toUtf8().left(kMaxNetSendUser);
    const QByteArray host = Cleaned(record.host, false).toUtf8();
    const QByteArray text = Cleaned(record.text, true).toUtf8();
    // Cleaning only swaps characters for spaces, so the text is empty only when nothing was typed.
    // The text is checked before the host name, so a text error is reported first.
    if (text.isEmpty()) return Failure{Tr("必须输入要发送的消息内容！")};
    if (text.size() > kMaxNetSendText)
        return Failure{Tr("消息太长：最多 %1 字节（一个汉字占 3 字节），现有 %2 字节。")
                           .arg(kMaxNetSendText)
                           .arg(text.size())};
    if (host.size() > kMaxNetSendHost) return Failure{Tr("本机的机器名太长，无法发送消息。")};
    // A user name cut inside a character would not decode at the other end.
    QByteArray userBytes = user;
    while (!userBytes.isEmpty() && !Decode(userBytes, false)) userBytes.chop(1);

    QByteArray out;
    out.reserve(kNetSendHeaderSize + userBytes.size() + host.size() + text.size());
    out.append(kMagic, 4);
    out.append(char(kVersion));
    out.append(char(0));
    PutLength(out, userBytes.size());
    PutLength(out, host.size());
    PutLength(out, text.size());
    out.append(userBytes).append(host).append(text);
    return out;
}

qsizetype NetSendReader::wanted() const {
    return state_ == State::NeedMore ? total_ - buffer_.size() : 0;
}

NetSendReader::State NetSendReader::feed(const QByteArray& bytes) {
    qsizetype at = 0;
    while (state_ == State::NeedMore && at < bytes.size()) {
        // Takes no more than the current step needs: first up to the header, then up to the end of
        // the record once check() has read the lengths.
        const qsizetype take = std::min(wanted(), bytes.size() - at);
        buffer_.append(bytes.constData() + at, take);
        at += take;
        // The loop stops at the first state other than NeedMore; bytes after that point in this
        // call are not added to the buffer.
        state_ = check();
    }
    return state_;
}

NetSendReader::State NetSendReader::check() {
    // The magic is checked byte by byte, so that a stranger's protocol is turned away at once.
    for (qsizetype i = 0; i < std::min<qsizetype>(buffer_.size(), 4); ++i)
        if (buffer_[i] != kMagic[i]) return State::Malformed;
    if (buffer_.size() > 4 && quint8(buffer_[4]) != kVersion) return State::Malformed;
    if (buffer_.size() > 5 && buffer_[5] != 0) return State::Malformed;
    if (buffer_.size() < kNetSendHeaderSize) return State::NeedMore;

    const auto length = [this](int at) {
        return int(qFromBigEndian<quint16>(buffer_.constData() + at));
    };
    const int user = length(6), host = length(8), text = length(10);
    // The lengths are checked once, when exactly the header is in the buffer, and total_ is set
    // from them. Example: lengths 3, 5 and 10 make total_ the header size plus 18.
    if (buffer_.size() == kNetSendHeaderSize) {
        if (user > kMaxNetSendUser || host > kMaxNetSendHost || text > kMaxNetSendText)
            return State::Oversize;
        if (text == 0) return State::Malformed;
        total_ = kNetSendHeaderSize + user + host + text;
    }
    if (buffer_.size() < total_) return State::NeedMore;

    const char* body = buffer_.constData() + kNetSendHeaderSize;
    const auto u = Decode(QByteArrayView(body, user), false);
    const auto h = Decode(QByteArrayView(body + user, host), false);
    const auto t = Decode(QByteArrayView(body + user + host, text), true);
    // Any field that is not strict UTF-8, or that holds a character its field may not carry, fails
    // the whole record.
    if (!u || !h || !t) return State::Malformed;
    record_ = {*u, *h, *t};
    // The buffer is emptied, but the state stays Complete, so feed() takes nothing more.
    buffer_.clear();
    return State::Complete;
}

QString MarkInvisible(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        // Format characters, which draw nothing, become a visible tag. Example: U+200B shows as
        // "<U+200B>", at least four hex digits, upper case.
        if (QChar::category(c) == QChar::Other_Format)
            out += QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        else
            out.append(QString::fromUcs4(&c, 1));
    }
    return out;
}

QStringList SplitRecipients(const QString& text) {
    QString plain = text.trimmed();
    // A full-width semicolon separates recipients like an ASCII one.
    plain.replace(QStringLiteral("；"), QStringLiteral(";"));
    QStringList parts = SplitToList(plain, QStringLiteral(";"), false);
    for (QString& part : parts) part = part.trimmed();
    return parts;
}

Result<NetSendTarget> ParseRecipient(const QString& recipient, quint16 defaultPort) {
    const QString r = recipient.trimmed();
    NetSendTarget target{r, defaultPort};
    QString port;
    // A bracketed host may carry a port after "]:". A recipient with exactly one colon is read as
    // host:port. With no colon, or with several as in a bare IPv6 address, the whole string is the
    // host with the default port. Example: "pc1:9000" gives pc1 on port 9000.
    if (r.startsWith(u'[')) {
        const qsizetype close = r.indexOf(u']');
        if (close < 0) return Failure{Tr("地址无效：%1").arg(r)};
        target.host = r.mid(1, close - 1);
        const QString rest = r.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':')) return Failure{Tr("地址无效：%1").arg(r)};
            port = rest.mid(1);
            if (port.isEmpty()) return Failure{Tr("端口无效：%1").arg(r)};
        }
    } else if (r.count(u':') == 1) {
        const qsizetype colon = r.indexOf(u':');
        target.host = r.left(colon).trimmed();
        port = r.mid(colon + 1).trimmed();
        if (port.isEmpty()) return Failure{Tr("端口无效：%1").arg(r)};
    }
    if (target.host.isEmpty()) return Failure{Tr("没有机器名或IP地址")};
    if (!port.isEmpty()) {
        bool ok = false;
        const uint n = port.toUInt(&ok);
        // Port 0, ports above 65535 and anything that is not a number fail.
        if (!ok || n < 1 || n > 65535) return Failure{Tr("端口无效：%1").arg(r)};
        target.port = quint16(n);
    }
    return target;
}

NetSendRecord OwnNetSendIdentity(const QString& text) {
    QString user = CurUserName;
    if (user.isEmpty()) {
        // When the program's user name is empty, the passwd entry for the process's user is tried
        // next, then $USER.
        if (const passwd* pw = getpwuid(getuid())) user = QString::fromLocal8Bit(pw->pw_name);
    }
    if (user.isEmpty()) user = qEnvironmentVariable("USER");
    return {user, QSysInfo::machineHostName(), text};
}

void NetSendFloodGate::forgetOld(const QDateTime& now) {
    // Times at or before one minute ago are dropped, so each limit counts only the last 60
    // seconds.
    const QDateTime from = now.addSecs(-60);
    const auto old = [&from](const QDateTime& t) { return t <= from; };
    shownAll_.removeIf(old);
    for (auto it = senders_.begin(); it != senders_.end();) {
        it->shown.removeIf(old);
        // A sender with nothing left to report is forgotten, so that many addresses that each
        // sent once do not pile up.
        if (it->shown.isEmpty() && it->dropped == 0)
            it = senders_.erase(it);
        else
            ++it;
    }
    // Addresses that only have drops waiting: keep the most recent ones.
    constexpr qsizetype kMaxSenders = 4096;
    if (senders_.size() > kMaxSenders) {
        QList<QDateTime> times;
        for (const Sender& s : std::as_const(senders_)) times << s.last;
        std::sort(times.begin(), times.end());
        // The cut is the time of the 4096th newest sender, and only senders seen strictly before
        // it go. Example: 5000 senders leave 4096, or more when several share the cut time.
        const QDateTime cut = times[times.size() - kMaxSenders];
        senders_.removeIf([&cut](const auto& it) { return it.value().last < cut; });
    }
}

NetSendFloodGate::Verdict NetSendFloodGate::admit(const QString& address, const QDateTime& now) {
    forgetOld(now);
    // An unknown address gets a new entry here, and its last time is updated even when its message
    // is dropped.
    Sender& sender = senders_[address];
    sender.last = now;
    // A message is dropped when its address or all senders together already reached their limit
    // within the minute. Example: with a limit of 3 per address, the fourth message within 60
    // seconds is counted as dropped.
    if (sender.shown.size() >= perAddress_ || shownAll_.size() >= overall_) {
        ++sender.dropped;
        return {};
    }
    sender.shown << now;
    shownAll_ << now;
    // The admitted message reports how many from its address were dropped before it, and that
    // count starts again from zero.
    Verdict v{true, sender.dropped};
    sender.dropped = 0;
    return v;
}

int NetSendFloodGate::pending(const QString& address) const {
    const auto it = senders_.constFind(address);
    // Reads the count without forgetting old entries, so it can include drops older than a minute
    // until the next admit.
    return it == senders_.constEnd() ? 0 : it->dropped;
}
