/*
 * Checks the lh5 encoder and decoder: round trips over varied inputs and read chunk sizes, output
 * sizes for repetitive and random data, the length-prefixed payload wrapper, failing readers and
 * writers, hand-built hostile bit streams and randomly damaged streams. Bits builds decoder input
 * bit by bit. Decode runs DecodeLh5 over a byte array and keeps whatever was written even when it
 * fails, so tests can bound partial output. QTest runs each `_data` slot first to fill the rows
 * that the matching slot reads with QFETCH.
 */
#include "Lh5TestData.h"
#include "filelock/lh5/Lh5.h"

#include <QRandomGenerator>
#include <QTest>

#include <cstdint>

// Needed so Lh5Error can be a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(Lh5Error)

namespace {

// Writes hand-made streams, most significant bit first.
class Bits {
public:
    // Appends the low `count` bits of `value`, highest first. For example, Put(3, 5) adds 1, 0, 1.
    Bits& Put(int count, std::uint32_t value) {
        for (int i = count - 1; i >= 0; --i) {
            // acc_ is not cleared after a byte is emitted; the next eight shifts push the stale
            // bits past bit 7, where the conversion to char drops them.
            acc_ = char(acc_ << 1 | ((value >> i) & 1));
            if (++n_ == 8) {
                bytes_ += acc_;
                n_ = 0;
            }
        }
        return *this;
    }
    QByteArray bytes() const {
        QByteArray b = bytes_;
        // A partial last byte is left-aligned and padded with zeros. With n_ == 3 and bits 101,
        // the shift by 5 gives 0xA0 and moves any stale higher bits out of the char.
        if (n_ > 0) b += char(acc_ << (8 - n_));
        return b + QByteArray(8, '\0');  // room for the decoder to look ahead
    }

private:
    QByteArray bytes_;
    char acc_ = 0;
    int n_ = 0;
};

struct Decoded {
    Lh5Error error;
    QByteArray bytes;
};

// The returned bytes are what the decoder wrote before it stopped, so rows that fail can still
// check that the output never exceeds the stated size.
Decoded Decode(const QByteArray& stream, std::uint64_t size) {
    Lh5SpanReader in(Bytes(stream));
    Lh5VectorWriter out;
    const Lh5Error e = DecodeLh5(in, out, size);
    return {e, ToQByteArray(out.bytes)};
}

class FailingReader final : public Lh5Reader {
public:
    // A negative count is how a reader reports failure; both coders are expected to turn it into
    // ReadFailed.
    std::ptrdiff_t Read(std::span<std::uint8_t>) override { return -1; }
};

class FailingWriter final : public Lh5Writer {
public:
    // Refuses every write, so the first write the coder attempts fails.
    bool Write(std::span<const std::uint8_t>) override { return false; }
};

}  // namespace

class TestLh5 : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("plain");
        // The chunk is the most ChunkReader hands over per read. Small values such as 1 and 7
        // split the input across many reads.
        QTest::addColumn<int>("chunk");
        QTest::newRow("empty") << QByteArray() << 4096;
        QTest::newRow("one byte") << QByteArray("x") << 4096;
        QTest::newRow("two bytes") << QByteArray("\0\xff", 2) << 1;
        QTest::newRow("three equal bytes") << QByteArray("aaa") << 4096;
        QTest::newRow("run of 300 000") << QByteArray(300000, 'z') << 65536;
        QTest::newRow("random 100 000") << RandomBytes(100000, 1) << 4096;
        QTest::newRow("text 200 000") << TextBytes(200000) << 7;
        // 37 is odd, so i * 37 takes every value mod 256 within each run of 256. The i / 256 term
        // shifts each of the 40 runs so they differ.
        QTest::newRow("all byte values") << [] {
            QByteArray b;
            for (int i = 0; i < 256 * 40; ++i) b += char(i * 37 + i / 256);
            return b;
        }() << 4096;
        QTest::newRow("match lengths 3 to 256, distances to 8192") << MatchLadder() << 1000;
        // Around the dictionary and around the block of input the encoder codes at once.
        for (const int size : {8191, 8192, 8193, 32767, 32768, 32769, 65535, 65536, 65537}) {
            QTest::addRow("text of %d", size) << TextBytes(size) << 4096;
            // Seeding with the size gives each row different random bytes.
            QTest::addRow("random of %d", size) << RandomBytes(size, quint32(size)) << 333;
        }
        // The same seed repeats the same 9000 bytes, so the second half is an exact copy at
        // distance 9000, beyond the 8192 reached by the ladder row.
        QTest::newRow("random then its own repeat 9000 later")
            << RandomBytes(9000, 5) + RandomBytes(9000, 5) << 4096;
    }

    void roundTrip() {
        QFETCH(QByteArray, plain);
        QFETCH(int, chunk);
        // The decoder gets the plain size separately because the raw stream does not carry it.
        ChunkReader in(plain, std::size_t(chunk));
        Lh5VectorWriter packed;
        std::uint64_t read = 0;
        // The third argument receives how many input bytes the encoder consumed; it must equal the
        // whole input.
        QCOMPARE(EncodeLh5(in, packed, &read), Lh5Error::None);
        QCOMPARE(read, std::uint64_t(plain.size()));
        const Decoded back = Decode(ToQByteArray(packed.bytes), std::uint64_t(plain.size()));
        QCOMPARE(back.error, Lh5Error::None);
        // Sizes are compared before contents so a failure reports the lengths instead of a bare
        // mismatch.
        QCOMPARE(back.bytes.size(), plain.size());
        QVERIFY(back.bytes == plain);
    }

    void compressesWhatRepeats() {
        // A broken match finder still round-trips; only the sizes show it.
        QVERIFY(Encode(QByteArray(1 << 20, '\0')).size() < 1500);
        QVERIFY(Encode(TextBytes(200000)).size() < 200000 / 3);
        // Incompressible data grow by little more than the block headers.
        QVERIFY(Encode(RandomBytes(200000, 3)).size() < 200000 + 2000);
    }

    // A long repeat is found even when every string of the dictionary starts like it: here
    // two letters in random order, the last 300 of them a copy of the first 300. The copy
    // costs two matches (256 bytes at most each), not dozens of short ones.
    void findsALongMatchAmongManyShortOnes() {
        QByteArray plain;
        // The low bit of each random byte picks 'a' or 'b'.
        for (const char c : RandomBytes(6000, 7)) plain += char('a' + (c & 1));
        const QByteArray copy = plain + plain.left(300);
        // The encoded-size difference is what the appended 300-byte copy costs.
        const qsizetype cost = Encode(copy).size() - Encode(plain).size();
        // The cost is printed when the check fails.
        QVERIFY2(cost < 20, qPrintable(QString::number(cost)));
    }

    void payloadLayout() {
        const QByteArray plain = TextBytes(70000);
        Lh5SpanReader in(Bytes(plain));
        Lh5VectorWriter out;
        QCOMPARE(PackStreamLH5(in, std::uint64_t(plain.size()), out), Lh5Error::None);
        const QByteArray payload = ToQByteArray(out.bytes);
        QCOMPARE(payload.left(4), QByteArray("\x70\x11\x01\x00", 4));  // 70000, little-endian
        // The payload is the four-byte length followed by exactly the raw Encode output, with
        // nothing else added.
        QCOMPARE(payload.mid(4), Encode(plain));

        Lh5SpanReader packed(Bytes(payload));
        Lh5VectorWriter back;
        // UnpackStreamLH5 takes the size from the prefix, so it needs no size argument.
        QCOMPARE(UnpackStreamLH5(packed, back), Lh5Error::None);
        QVERIFY(ToQByteArray(back.bytes) == plain);
    }

    void payloadFailures() {
        const QByteArray plain = TextBytes(1000);
        Lh5VectorWriter out;
        Lh5SpanReader shorter(Bytes(plain));
        // A stated size one byte past what the reader holds gives SizeMismatch.
        QCOMPARE(PackStreamLH5(shorter, 1001, out), Lh5Error::SizeMismatch);
        Lh5SpanReader huge(Bytes(plain));
        // 0x100000000 is 2^32, one more than the four-byte prefix can hold.
        QCOMPARE(PackStreamLH5(huge, 0x100000000ull, out), Lh5Error::TooLarge);

        // Both inputs are shorter than the four-byte prefix.
        for (const QByteArray& cut : {QByteArray(), QByteArray("\x05\x00\x00", 3)}) {
            Lh5SpanReader in(Bytes(cut));
            QCOMPARE(UnpackStreamLH5(in, out), Lh5Error::Truncated);
        }
        // A zero length needs no stream at all.
        const QByteArray zeroLength(4, '\0');
        Lh5SpanReader zero(Bytes(zeroLength));
        Lh5VectorWriter none;
        QCOMPARE(UnpackStreamLH5(zero, none), Lh5Error::None);
        QVERIFY(none.bytes.empty());
    }

    void readAndWriteFailures() {
        FailingReader bad;
        Lh5VectorWriter out;
        // Both coders must report the reader's failure rather than treat it as the end of input.
        QCOMPARE(EncodeLh5(bad, out), Lh5Error::ReadFailed);
        QCOMPARE(DecodeLh5(bad, out, 10), Lh5Error::ReadFailed);

        const QByteArray plain = TextBytes(100000);
        FailingWriter full;
        Lh5SpanReader in(Bytes(plain));
        QCOMPARE(EncodeLh5(in, full), Lh5Error::WriteFailed);
        const QByteArray stream = Encode(plain);
        Lh5SpanReader packed(Bytes(stream));
        QCOMPARE(DecodeLh5(packed, full, std::uint64_t(plain.size())), Lh5Error::WriteFailed);
    }

    void hostileStreams_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("size");
        // The expected result of decoding the stream at the stated size.
        QTest::addColumn<Lh5Error>("error");
        QTest::addColumn<QByteArray>("output");  // what comes out when it is accepted
        const auto none = Lh5Error::None;

        QTest::newRow("nothing at all") << QByteArray() << 5 << Lh5Error::Truncated << QByteArray();
        // The leading 16 bits are the number of codes in the block, as in the lh5 format. The next
        // 5 bits here claim more code-length entries than the table has room for.
        QTest::newRow("code-length code counts 20 of 19")
            << Bits().Put(16, 1).Put(5, 20).bytes() << 1 << Lh5Error::BadTable << QByteArray();
        QTest::newRow("only code-length symbol 25 of 19")
            << Bits().Put(16, 1).Put(5, 0).Put(5, 25).bytes() << 1 << Lh5Error::BadTable
            << QByteArray();
        QTest::newRow("code length 17")
            << Bits().Put(16, 1).Put(5, 1).Put(3, 7).Put(10, 0x3FF).Put(1, 0).bytes() << 1
            << Lh5Error::BadTable << QByteArray();
        QTest::newRow("three codes of one bit")
            << Bits().Put(16, 1).Put(5, 3).Put(3, 1).Put(3, 1).Put(3, 1).Put(2, 0).bytes() << 1
            << Lh5Error::BadTable << QByteArray();
        QTest::newRow("byte-and-length code counts 511 of 510")
            << Bits().Put(16, 1).Put(5, 0).Put(5, 3).Put(9, 511).bytes() << 1 << Lh5Error::BadTable
            << QByteArray();
        QTest::newRow("only byte-and-length symbol 510")
            << Bits().Put(16, 1).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, 510).bytes() << 1
            << Lh5Error::BadTable << QByteArray();
        // The table is declared in full as 511 entries, so the run of zero lengths continues past
        // the last symbol.
        QTest::newRow("run of zero lengths past symbol 510")
            << Bits().Put(16, 1).Put(5, 0).Put(5, 2).Put(9, 510).Put(9, 511).bytes() << 1
            << Lh5Error::BadTable << QByteArray();
        QTest::newRow("position code counts 15 of 14")
            << Bits().Put(16, 1).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, 'A').Put(4, 15).bytes() << 1
            << Lh5Error::BadTable << QByteArray();
        // One byte-and-length code "0" for byte 0: the pattern "1" is no code.
        QTest::newRow("a pattern outside an incomplete code")
            << Bits().Put(16, 1).Put(5, 0).Put(5, 3).Put(9, 1).Put(4, 0).Put(4, 0).Put(1, 1).bytes()
            << 1 << Lh5Error::BadCode << QByteArray();
        // Same table as the row above, but the one bit read is the valid code 0, so byte 0 comes
        // out.
        QTest::newRow("an incomplete code, used within")
            << Bits().Put(16, 1).Put(5, 0).Put(5, 3).Put(9, 1).Put(4, 0).Put(4, 0).Put(1, 0).bytes()
            << 1 << none << QByteArray(1, '\0');
        QTest::newRow("single-symbol codes take no bits") << Bits()
                                                                 .Put(16, 4)
                                                                 .Put(5, 0)
                                                                 .Put(5, 0)
                                                                 .Put(9, 0)
                                                                 .Put(9, 'Q')
                                                                 .Put(4, 0)
                                                                 .Put(4, 0)
                                                                 .bytes()
                                                          << 4 << none << QByteArray("QQQQ");
        // A match reaching before the start finds spaces, as in the LHA tools.
        QTest::newRow("a match before the start") << Bits()
                                                         .Put(16, 1)
                                                         .Put(5, 0)
                                                         .Put(5, 0)
                                                         .Put(9, 0)
                                                         .Put(9, 256 + 2)
                                                         .Put(4, 0)
                                                         .Put(4, 13)
                                                         .Put(12, 0xFFF)
                                                         .bytes()
                                                  << 5 << none << QByteArray("     ");
        // Two copies of symbol 509 ask for more bytes than the 300 stated; the decoder stops at
        // exactly 300 and reports no error.
        QTest::newRow("a match longer than what is left") << Bits()
                                                                 .Put(16, 2)
                                                                 .Put(5, 0)
                                                                 .Put(5, 0)
                                                                 .Put(9, 0)
                                                                 .Put(9, 510 - 1)
                                                                 .Put(4, 0)
                                                                 .Put(4, 0)
                                                                 .bytes()
                                                          << 300 << none << QByteArray(300, ' ');

        const QByteArray plain = TextBytes(60000) + RandomBytes(20000, 9);
        const QByteArray stream = Encode(plain);
        // Both cut rows use a stream with text and random parts, so the cut lands inside real
        // coded data.
        QTest::newRow("cut in half") << stream.left(stream.size() / 2) << int(plain.size())
                                     << Lh5Error::Truncated << QByteArray();
        QTest::newRow("cut 8 bytes short") << stream.left(stream.size() - 8) << int(plain.size())
                                           << Lh5Error::Truncated << QByteArray();
        // A huge stated size over a short stream ends at once, not after 4 GiB of zeros.
        QTest::newRow("4 GiB stated")
            << Encode("hello, hello") << int(-1) << Lh5Error::Truncated << QByteArray();
    }

    void hostileStreams() {
        QFETCH(QByteArray, stream);
        QFETCH(int, size);
        QFETCH(Lh5Error, error);
        QFETCH(QByteArray, output);
        // A size of -1 in a row means 0xFFFFFFFF, the largest value a 32-bit size can state.
        const std::uint64_t stated = size < 0 ? 0xFFFFFFFFu : std::uint64_t(size);
        const Decoded d = Decode(stream, stated);
        QCOMPARE(d.error, error);
        // This holds for every row, accepted or not: the decoder never writes past the stated
        // size.
        QVERIFY(std::uint64_t(d.bytes.size()) <= stated);
        if (error == Lh5Error::None) QCOMPARE(d.bytes, output);
    }

    void flippedBits() {
        // Damage anywhere ends in an error or in exactly the stated number of bytes, never in
        // more, a crash or a hang (the sanitizer build watches the memory).
        const QByteArray plain = MatchLadder() + TextBytes(30000);
        const QByteArray stream = Encode(plain);
        // A fixed seed makes the damaged streams the same on every run, so a failure can be
        // reproduced.
        QRandomGenerator r(99);
        for (int round = 0; round < 300; ++round) {
            QByteArray bad = stream;
            // round % 4 gives one to four flipped bits per round.
            for (int k = 0; k <= round % 4; ++k) {
                const int bit = r.bounded(int(bad.size() * 8));
                // bit / 8 picks the byte and bit % 8 the bit within it.
                bad[bit / 8] = char(bad[bit / 8] ^ (1 << (bit % 8)));
            }
            const Decoded d = Decode(bad, std::uint64_t(plain.size()));
            if (d.error == Lh5Error::None)
                QCOMPARE(d.bytes.size(), plain.size());
            else
                QVERIFY(d.bytes.size() <= plain.size());
        }
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc included below; the GUI-less main runs the
// tests without a GUI application object.
QTEST_GUILESS_MAIN(TestLh5)
#include "tst_lh5.moc"
