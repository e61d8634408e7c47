#pragma once
// The network messenger's own transport. A tray program listens on a TCP port; a message is
// one record per connection:
//
//   offset  size  field
//        0     4  magic "PXNS"
//        4     1  version (1)
//        5     1  flags (0; any other value is refused)
//        6     2  length of the sender's user name, bytes, big-endian
//        8     2  length of the sender's host name
//       10     2  length of the text
//       12     …  user name, host name, text: UTF-8, in that order
//
// The receiver answers when it has read the whole record, then closes the connection:
//
//   0x06         taken: the message is shown
//   0x15 reason  refused: read, but not shown; reason 1 = too many messages this minute
//
// Senders that know only 0x06 take any other answer as "not received", so they never report
// a refused message as delivered; a reason a sender does not know is a refusal all the same.
// The user and host names are what the sender says about itself; the receiver shows them
// beside the address the connection really came from and never instead of it.
//
// Anyone on the network can reach the port, so the reader never trusts a length: a record
// longer than the limits is refused from its header alone, before the body is read.

#include "core/Options.h"
#include "core/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

// The port the tray program listens on unless the option NetSendPort says otherwise.
inline constexpr quint16 kDefaultNetSendPort = quint16(Opt::NetSendPort.fallback);

inline constexpr int kNetSendHeaderSize = 12;
inline constexpr int kMaxNetSendUser = 128;   // bytes of UTF-8
inline constexpr int kMaxNetSendHost = 255;   // bytes, as long as a DNS name may be
inline constexpr int kMaxNetSendText = 4000;  // bytes of UTF-8 (about 1300 Chinese characters)
inline constexpr int kMaxNetSendRecord =
    kNetSendHeaderSize + kMaxNetSendUser + kMaxNetSendHost + kMaxNetSendText;
inline constexpr char kNetSendAck = 0x06;
inline constexpr char kNetSendRefused = 0x15;
enum class NetSendRefusal : quint8 { TooFrequent = 1 };

enum class NetSendScope { Lan, All };

struct NetSendSettings {
    bool listen = true;
    quint16 port = kDefaultNetSendPort;
    NetSendScope scope = NetSendScope::Lan;
};
// The signed-in user's settings; missing or unusable values read as the defaults.
NetSendSettings LoadNetSendSettings();
// Stores the options NetSendListen and NetSendPort (SetOption shows its own message when the
// database refuses).
void SaveNetSendSettings(const NetSendSettings& settings);
// What the option NetSendListen holds for these choices: "0", "1" or "all" (anything else it
// may hold reads as "1": the addresses only the local network reaches, see IsLanScoped).
QString NetSendListenOptionValue(bool listen, NetSendScope scope);

// Addresses that only this computer and its local network reach: loopback, the private IPv4
// ranges (10/8, 172.16/12, 192.168/16), link-local (169.254/16, fe80::/10) and unique-local
// IPv6 (fc00::/7). The carrier-grade NAT range 100.64/10 is not among them: the machines
// behind it are other customers of the same provider.
bool IsLanScoped(const QHostAddress& address);
// This computer's addresses of that kind on interfaces that are up, loopback first.
QList<QHostAddress> LanScopedAddresses();

// The balloon that tells the user, once, where the messenger listens and how to stop it.
QString NetSendListenNotice(const NetSendSettings& settings);

// One message as it travels.
struct NetSendRecord {
    QString user;
    QString host;
    QString text;
};

// The record's bytes. Control characters other than tab and line breaks are replaced by
// blanks (the receiver refuses them); a text or name beyond the limits is a failure with the
// message for the user.
Result<QByteArray> EncodeNetSendRecord(const NetSendRecord& record);

// Reads one record as its bytes arrive, never holding more than kMaxNetSendRecord bytes.
class NetSendReader {
public:
    enum class State { NeedMore, Complete, Malformed, Oversize };

    // How many more bytes the reader wants now (0 once it has decided); a caller reads no more
    // than this from its socket.
    qsizetype wanted() const;
    // Takes bytes (at most wanted() of them are looked at) and says where the record stands.
    State feed(const QByteArray& bytes);
    State state() const { return state_; }
    // Only when Complete.
    const NetSendRecord& record() const { return record_; }

private:
    State check();

    QByteArray buffer_;
    qsizetype total_ = kNetSendHeaderSize;  // the record's full size once the header is read
    State state_ = State::NeedMore;
    NetSendRecord record_;
};

// A name or text from the network as it may be shown: characters that are invisible or
// reorder what follows them (bidi overrides and isolates, zero-width characters: Unicode's
// format characters) appear as a visible mark "<U+202E>", so that "admin\u202Egnp.exe" cannot
// pass for "adminexe.png".
QString MarkInvisible(const QString& text);

// Recipients as the user types them: full-width semicolons count as semicolons; the parts are
// cut at ";" and trimmed; an empty part between two separators is a part, a separator at the
// very end adds nothing.
QStringList SplitRecipients(const QString& text);

struct NetSendTarget {
    QString host;
    quint16 port = kDefaultNetSendPort;
};
// A recipient "name", "address", "name:port", "[IPv6]" or "[IPv6]:port"; a plain IPv6
// address (more than one colon) has no port. The message for the user when it is empty or the
// port is not a number from 1 to 65535.
Result<NetSendTarget> ParseRecipient(const QString& recipient, quint16 defaultPort);

// The name under which this computer's messages go out: the signed-in user, else the login
// name of the process; and the host name.
NetSendRecord OwnNetSendIdentity(const QString& text);

// Keeps a flood of messages from burying the desktop: at most `perAddress` windows within a
// minute for one sender address and `overall` windows within a minute from all senders
// together. A message turned away is counted for its address; the count is handed to the next
// message of that address that gets through.
class NetSendFloodGate {
public:
    explicit NetSendFloodGate(int perAddress = 3, int overall = 20)
        : perAddress_(perAddress), overall_(overall) {}

    struct Verdict {
        bool show = false;
        int droppedBefore = 0;  // when shown: messages of this address dropped since the last one
    };
    Verdict admit(const QString& address, const QDateTime& now);
    // Messages of `address` dropped and not yet reported.
    int pending(const QString& address) const;

private:
    struct Sender {
        QList<QDateTime> shown;  // within the last minute, oldest first
        int dropped = 0;
        QDateTime last;
    };
    void forgetOld(const QDateTime& now);

    int perAddress_;
    int overall_;
    QHash<QString, Sender> senders_;
    QList<QDateTime> shownAll_;
};
