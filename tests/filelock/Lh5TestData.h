#pragma once
// Data shapes for the lh5 tests: reproducible, made from a fixed seed.

#include "filelock/lh5/Lh5.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <algorithm>
#include <span>

inline QByteArray RandomBytes(qsizetype n, quint32 seed) {
    QRandomGenerator r(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (char& c : b) c = char(r.bounded(256));
    return b;
}

inline QByteArray TextBytes(qsizetype n) {
    static const char* const words[] = {"提醒",   "reminder", "日志",  "lock", "文件",
                                        "the",    "of",       "split", "密码", "a",
                                        "backup", "\n",       ", ",    "0x7f"};
    QRandomGenerator r(7);
    QByteArray b;
    while (b.size() < n) {
        b += words[r.bounded(int(std::size(words)))];
        b += ' ';
    }
    b.truncate(n);
    return b;
}

// Repeats of every match length from 3 to 256, at distances up to the dictionary's edge,
// separated by bytes that break them off.
inline QByteArray MatchLadder() {
    const QByteArray source = RandomBytes(300, 11);
    QByteArray b = source;
    QRandomGenerator r(12);
    for (int len = 3; len <= 256; ++len) {
        b += source.left(len);
        b += char(r.bounded(256));
        b += char(r.bounded(256));
    }
    // Exactly 8192 back (the farthest a match may reach) and 8193 (one beyond).
    const QByteArray far = RandomBytes(8192, 13);
    b += far;
    b += far.left(200);
    b += RandomBytes(1, 14);
    b += far.mid(1, 100);
    return b;
}

inline std::span<const std::uint8_t> Bytes(const QByteArray& b) {
    return {reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())};
}

inline QByteArray ToQByteArray(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

// Hands out the data in pieces of a fixed size, to show that nothing depends on how the
// input arrives.
class ChunkReader final : public Lh5Reader {
public:
    ChunkReader(const QByteArray& data, std::size_t chunk) : data_(data), chunk_(chunk) {}
    std::ptrdiff_t Read(std::span<std::uint8_t> buffer) override {
        const std::size_t n = std::min({buffer.size(), chunk_, std::size_t(data_.size()) - pos_});
        std::copy_n(data_.constData() + pos_, n, reinterpret_cast<char*>(buffer.data()));
        pos_ += n;
        return std::ptrdiff_t(n);
    }

private:
    QByteArray data_;
    std::size_t chunk_;
    std::size_t pos_ = 0;
};

inline QByteArray Encode(const QByteArray& plain) {
    Lh5SpanReader in(Bytes(plain));
    Lh5VectorWriter out;
    if (EncodeLh5(in, out) != Lh5Error::None) return {};
    return ToQByteArray(out.bytes);
}
