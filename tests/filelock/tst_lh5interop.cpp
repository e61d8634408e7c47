// Our lh5 streams against the LHA tools: what we write extracts with lhasa (Debian package
// lhasa), and what jlha wrote (archives kept in fixtures/) decodes with ours.

#include "Lh5TestData.h"
#include "filelock/lh5/Lh5.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// CRC-16 of the LHA headers (polynomial 0xA001, reflected, start 0).
quint16 Crc16(const QByteArray& data) {
    quint16 crc = 0;
    for (const char ch : data) {
        crc ^= quint8(ch);
        // Shifts right one bit at a time, XORing in the polynomial whenever a 1 falls off the low
        // end.
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

QByteArray Le16(quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// One-member LHA archive of the least each header level needs, holding `stream` as -lh5-.
QByteArray LhaArchive(int level, const QByteArray& name, const QByteArray& plain,
                      const QByteArray& stream) {
    // The method id, then the packed and plain sizes, open the body of every header level.
    const QByteArray sizes =
        QByteArray("-lh5-") + Le32(quint32(stream.size())) + Le32(quint32(plain.size()));
    const QByteArray crc = Le16(Crc16(plain));
    QByteArray header;
    if (level == 0 || level == 1) {
        QByteArray body = sizes + Le32(0x5A8C6A20) /* DOS time */ + char(0x20) + char(level) +
                          char(name.size()) + name + crc;
        // The level 1 base header ends with a two-byte next-extension size; zero ends the chain.
        if (level == 1) body += QByteArray("U") + Le16(0);  // system, no extended headers
        quint8 sum = 0;
        // The level 0/1 header checksum is the byte sum of the body mod 256, stored in byte 1
        // after the size byte.
        for (const char ch : body) sum = quint8(sum + quint8(ch));
        header = QByteArray(1, char(body.size())) + char(sum) + body;
    } else {
        // A filename extension: type byte 0x01, the name, and a zero next-extension size that ends
        // the chain. Its own size is written just before it in `rest`.
        const QByteArray nameExt = QByteArray(1, '\x01') + name + Le16(0);
        const QByteArray rest = sizes + Le32(1700000000) /* Unix time */ + char(0x20) + char(2) +
                                crc + 'U' + Le16(quint16(nameExt.size())) + nameExt;
        // The level 2 size field counts the whole header, including its own two bytes.
        header = Le16(quint16(2 + rest.size())) + rest;
    }
    // A trailing zero byte, read where the next header's size would be, ends the archive.
    return header + stream + QByteArray(1, '\0');
}

// ok is set only when the whole packed stream named by the header is present.
struct Member {
    QByteArray name;
    QByteArray method;
    QByteArray stream;
    quint32 plainSize = 0;
    quint16 crc = 0;
    bool ok = false;
};

quint16 U16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 U32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// The first member of an archive, header levels 0 to 2.
Member FirstMember(const QByteArray& a) {
    Member m;
    // 27 bytes covers every fixed offset read below, up to a level 0/1 header with an empty name.
    if (a.size() < 27) return m;
    const int level = quint8(a[20]);
    m.method = a.mid(2, 5);
    quint32 packed = U32(a, 7);
    m.plainSize = U32(a, 11);
    qsizetype data = 0;
    if (level == 0 || level == 1) {
        const int headerSize = quint8(a[0]);
        const int nameLen = quint8(a[21]);
        m.name = a.mid(22, nameLen);
        m.crc = U16(a, 22 + nameLen);
        data = 2 + headerSize;
        // Each extension ends with the size of the next one, so the loop starts from the last two
        // bytes of the base header.
        if (level == 1) {  // extended headers follow the base header and count as packed data
            quint16 next = U16(a, data - 2);
            while (next != 0 && data + next <= a.size()) {
                packed -= next;
                data += next;
                next = U16(a, data - 2);
            }
        }
    } else if (level == 2) {
        m.crc = U16(a, 21);
        // At level 2 the first two bytes give the total header size, so the packed data starts
        // there.
        data = U16(a, 0);
        // Offset 24 holds the size of the first extension, which follows the 'U' system byte at
        // 23.
        qsizetype at = 24;
        quint16 next = U16(a, at);
        at += 2;
        while (next != 0 && at + next <= data) {
            // `at` points at the type byte. The size counts the type byte, the data and the
            // two-byte next size, so the name is next - 3 bytes.
            if (a[at] == '\x01') m.name = a.mid(at + 1, next - 3);
            const quint16 size = next;
            next = U16(a, at + size - 2);
            at += size;
        }
    } else {
        return m;
    }
    m.stream = a.mid(data, packed);
    m.ok = m.stream.size() == qsizetype(packed);
    return m;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestLh5Interop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        lhasa_ = QStandardPaths::findExecutable(QStringLiteral("lhasa"));
        // Failing here stops the whole test case, because every extraction row needs the tool.
        QVERIFY2(!lhasa_.isEmpty(), "lhasa is not installed (scripts/deps.sh installs it)");
    }

    void oursExtractWithLhasa_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<int>("level");
        // The first 400000 bytes of the running test binary serve as realistic machine-code data.
        const QByteArray program = ReadAll(QCoreApplication::applicationFilePath()).left(400000);
        QTest::newRow("one byte, level 0") << QByteArray("A") << 0;
        QTest::newRow("text, level 0") << TextBytes(150000) << 0;
        QTest::newRow("random, level 1") << RandomBytes(70000, 4) << 1;
        QTest::newRow("run, level 1") << QByteArray(200000, '\x90') << 1;
        QTest::newRow("match ladder, level 2") << MatchLadder() << 2;
        QTest::newRow("a program, level 2") << program << 2;
    }

    void oursExtractWithLhasa() {
        QFETCH(QByteArray, plain);
        QFETCH(int, level);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray stream = Encode(plain);
        QVERIFY(!stream.isEmpty());
        QFile archive(dir.filePath(QStringLiteral("ours.lzh")));
        QVERIFY(archive.open(QIODevice::WriteOnly));
        archive.write(LhaArchive(level, "data.bin", plain, stream));
        archive.close();

        QProcess lhasa;
        // lhasa runs in the temporary directory, so the member lands there as data.bin.
        lhasa.setWorkingDirectory(dir.path());
        lhasa.start(lhasa_, {QStringLiteral("xqf"), archive.fileName()});
        QVERIFY(lhasa.waitForFinished(60000));
        // lhasa's error output becomes the failure message.
        QVERIFY2(lhasa.exitCode() == 0, lhasa.readAllStandardError().constData());
        const QByteArray out = ReadAll(dir.filePath(QStringLiteral("data.bin")));
        QCOMPARE(out.size(), plain.size());
        QVERIFY(out == plain);
    }

    void jlhaArchivesDecode_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("text, level 0") << "jlha-text-l0.lzh" << QByteArray("text.txt");
        QTest::newRow("mixed, level 1") << "jlha-mixed-l1.lzh" << QByteArray("mixed.bin");
        QTest::newRow("one line, level 2") << "jlha-one-l2.lzh" << QByteArray("one.txt");
    }

    void jlhaArchivesDecode() {
        QFETCH(QString, file);
        QFETCH(QByteArray, name);
        // PXA_TEST_DATA_DIR comes from the build and points at the test data tree.
        const QByteArray archive =
            ReadAll(QStringLiteral(PXA_TEST_DATA_DIR "/filelock/fixtures/") + file);
        const Member m = FirstMember(archive);
        QVERIFY(m.ok);
        QCOMPARE(m.method, QByteArray("-lh5-"));
        QCOMPARE(m.name, name);

        Lh5SpanReader in(Bytes(m.stream));
        Lh5VectorWriter out;
        // The plain size from the header gives the decoder its stated size, since the stream does
        // not carry one.
        QCOMPARE(DecodeLh5(in, out, m.plainSize), Lh5Error::None);
        const QByteArray plain = ToQByteArray(out.bytes);
        QCOMPARE(plain.size(), qsizetype(m.plainSize));
        // The header CRC is jlha's checksum of the original file, so this checks the content, not
        // just the length.
        QCOMPARE(Crc16(plain), m.crc);
        if (name == "one.txt")
            QCOMPARE(plain, QByteArray("abcabcabcabcabcabcabcabcabcabcabcabcabc\n"));
    }

private:
    QString lhasa_;
};

QTEST_GUILESS_MAIN(TestLh5Interop)
#include "tst_lh5interop.moc"
