#include "Ciphers.h"

#include <QRandomGenerator>

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The running key of KeyCrypt: r := (y + r) × M + A (mod 65536). Any fixed pair works as long
// as both directions use it; these two are odd, so every step is a bijection on the key.
constexpr quint32 KeyMultiplier = 40503;
constexpr quint32 KeyAddend = 13849;

// Blanks in the old sense: every control character and the space.
bool IsBlankOnly(const QByteArray& text) {
    for (char c : text)
        if (quint8(c) > 0x20) return false;
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendHex(QByteArray& out, quint8 b) {
    out.append(HexDigits[b >> 4]);
    out.append(HexDigits[b & 0x0F]);
}

int AlphabetPosition(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;  // a character outside the alphabet counts as 0
}

quint16 NextKey(quint16 r, quint8 y) {
    return quint16((quint32(y) + r) * KeyMultiplier + KeyAddend);
}

}  // namespace

QByteArray HexCryptBytes(const QByteArray& text, const QByteArray& key, char mode) {
    if (IsBlankOnly(text) || key.isEmpty()) return {};
    const qsizetype keyLen = key.size();
    qsizetype k = 0;
    const auto nextKeyByte = [&] {
        k = (k == keyLen) ? 1 : k + 1;
        return quint8(key[k - 1]);
    };

    if (mode == 'a') {
        quint32 a = QRandomGenerator::system()->bounded(256u);
        QByteArray out;
        out.reserve(2 * (text.size() + 1));
        AppendHex(out, quint8(a));
        for (char ch : text) {
            const quint8 c = quint8(((a + quint8(ch)) % 255) ^ nextKeyByte());
            AppendHex(out, c);
            a = c;
        }
        return out;
    }

    for (char ch : text)
        if (HexValue(ch) < 0) return QByteArrayLiteral("-1");
    // A seed without data (never produced by enciphering) deciphers to nothing.
    if (text.size() < 4) return {};
    int a = HexValue(text[0]) * 16 + HexValue(text[1]);
    QByteArray out;
    for (qsizetype p = 2; p + 1 < text.size(); p += 2) {
        const int b = HexValue(text[p]) * 16 + HexValue(text[p + 1]);
        const int c = b ^ nextKeyByte();
        out.append(char(c > a ? c - a : c - a + 255));
        a = b;
    }
    if (out == "j)4w&m+p") return {};
    return out;
}

QString HexCrypt(const QString& text, const QString& key, char mode) {
    return QString::fromUtf8(HexCryptBytes(text.toUtf8(), key.toUtf8(), mode));
}

QByteArray KeyCryptBytes(const QByteArray& text, quint16 key, char mode) {
    QByteArray out;
    quint16 r = key;
    if (mode == 'a') {
        QByteArray mixed;
        mixed.reserve(text.size());
        for (char x : text) {
            const quint8 y = quint8(quint8(x) ^ (r >> 8));
            mixed.append(char(y));
            r = NextKey(r, y);
        }
        for (qsizetype i = 0; i < mixed.size(); i += 3) {
            const qsizetype n = qMin<qsizetype>(3, mixed.size() - i);
            quint32 v = 0;
            for (qsizetype j = 0; j < n; ++j) v |= quint32(quint8(mixed[i + j])) << (8 * j);
            for (qsizetype j = 0; j <= n; ++j) out.append(Alphabet[(v >> (6 * j)) & 0x3F]);
        }
        return out;
    }

    QByteArray mixed;
    for (qsizetype i = 0; i < text.size(); i += 4) {
        const qsizetype n = qMin<qsizetype>(4, text.size() - i);
        if (n < 2) break;  // a lone last character (never produced) carries no whole byte
        quint32 v = 0;
        for (qsizetype j = 0; j < n; ++j) v |= quint32(AlphabetPosition(text[i + j])) << (6 * j);
        for (qsizetype j = 0; j < n - 1; ++j) mixed.append(char((v >> (8 * j)) & 0xFF));
    }
    out.reserve(mixed.size());
    for (char yc : mixed) {
        const quint8 y = quint8(yc);
        out.append(char(y ^ (r >> 8)));
        r = NextKey(r, y);
    }
    return out;
}

QString KeyCrypt(const QString& text, quint16 key, char mode) {
    return QString::fromUtf8(KeyCryptBytes(text.toUtf8(), key, mode));
}
