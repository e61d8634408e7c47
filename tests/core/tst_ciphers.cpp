/*
 * Checks the two text ciphers in their enciphering ('a') and deciphering ('x') modes. HexCrypt
 * writes upper-case hex with an extra random seed byte, so outputs vary while each deciphers back.
 * Empty or blank input gives empty output, and malformed hex gives "-1". KeyCrypt takes a 16-bit
 * key and a 64-character alphabet, gives the same output every time, and round-trips any byte
 * string.
 */
#include "core/Ciphers.h"

#include <QRandomGenerator>
#include <QTest>

class TestCiphers : public QObject {
    Q_OBJECT

private slots:
    void hexCryptEdgeCases_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<char>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty, enciphering") << "" << 'a' << "";
        QTest::newRow("blanks, enciphering") << "   \t " << 'a' << "";
        QTest::newRow("empty, deciphering") << "" << 'x' << "";
        QTest::newRow("blanks, deciphering") << "  " << 'x' << "";
        QTest::newRow("lower-case hex") << "a1b2c3" << 'x' << "-1";
        QTest::newRow("a letter past F") << "A1G2" << 'x' << "-1";
        QTest::newRow("blank around hex") << " A1B2 " << 'x' << "-1";
        // Two hex digits are only the seed and leave no data, so the result is empty.
        QTest::newRow("seed without data") << "7F" << 'x' << "";
    }

    void hexCryptEdgeCases() {
        QFETCH(QString, input);
        QFETCH(char, mode);
        QFETCH(QString, expected);
        QCOMPARE(HexCrypt(input, "qorvex", mode), expected);
    }

    void hexCryptShape() {
        // Random seeds: the same text twice gives different outputs that both decipher.
        const QString text = "密码 Pass-123";
        QSet<QString> seen;
        for (int i = 0; i < 20; ++i) {
            const QString c = HexCrypt(text, "mubtak", 'a');
            // Two hex digits for each UTF-8 byte of the text plus one for the seed: "a" gives 2 ×
            // (1 + 1) = 4.
            QCOMPARE(c.size(), 2 * (text.toUtf8().size() + 1));
            QVERIFY(QRegularExpression("^[0-9A-F]+$").match(c).hasMatch());
            QCOMPARE(HexCrypt(c, "mubtak", 'x'), text);
            seen.insert(c);
        }
        QVERIFY(seen.size() > 1);
        QCOMPARE(HexCrypt("a", "k", 'a').size(), 4);
        // A trailing single digit is ignored.
        const QString c = HexCrypt("xyz", "qorvex", 'a');
        QCOMPARE(HexCrypt(c + "F", "qorvex", 'x'), QStringLiteral("xyz"));
        // The marker text deciphers to nothing.
        QCOMPARE(HexCrypt(HexCrypt("j)4w&m+p", "qorvex", 'a'), "qorvex", 'x'), QString());
    }

    void hexCryptEveryByte() {
        QByteArray all;
        // Bytes 1 through 254, each once, under keys of one, six and seventeen characters.
        for (int b = 1; b <= 254; ++b) all.append(char(b));
        for (const QByteArray& key :
             {QByteArray("k"), QByteArray("qorvex"), QByteArray("a much longer key")}) {
            const QByteArray c = HexCryptBytes(all, key, 'a');
            QCOMPARE(HexCryptBytes(c, key, 'x'), all);
        }
    }

    void keyCryptLengths_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<int>("length");
        // Length grows by 4/3 without padding, rounded up: 4 bytes give 5.33, so 6 characters; 6
        // bytes give exactly 8.
        QTest::newRow("1 byte") << QByteArray("7") << 2;
        QTest::newRow("2 bytes") << QByteArray("12") << 3;
        QTest::newRow("3 bytes") << QByteArray("123") << 4;
        QTest::newRow("4 bytes") << QByteArray("1234") << 6;
        QTest::newRow("6 bytes") << QByteArray("123456") << 8;
        QTest::newRow("empty") << QByteArray() << 0;
    }

    void keyCryptLengths() {
        QFETCH(QByteArray, plain);
        QFETCH(int, length);
        const QByteArray c = KeyCryptBytes(plain, 564, 'a');
        QCOMPARE(c.size(), length);
        QVERIFY(QRegularExpression("^[A-Za-z0-9+/]*$").match(QString::fromLatin1(c)).hasMatch());
        QCOMPARE(KeyCryptBytes(c, 564, 'x'), plain);
        QCOMPARE(KeyCryptBytes(plain, 564, 'a'), c);  // deterministic
    }

    void keyCryptArbitraryBytes() {
        auto* rng = QRandomGenerator::global();
        for (int round = 0; round < 200; ++round) {
            // Random lengths 0 to 63 and keys over the whole 16-bit range.
            QByteArray bytes(int(rng->bounded(0, 64)), '\0');
            for (char& b : bytes) b = char(rng->bounded(256));
            const quint16 key = quint16(rng->bounded(65536));
            QCOMPARE(KeyCryptBytes(KeyCryptBytes(bytes, key, 'a'), key, 'x'), bytes);
        }
        // The key matters, and text outside the alphabet still deciphers to something.
        QVERIFY(KeyCrypt("12", 564, 'a') != KeyCrypt("12", 473, 'a'));
        QCOMPARE(KeyCrypt(KeyCrypt("用户 12", 731, 'a'), 731, 'x'), QStringLiteral("用户 12"));
        // Each four input characters decode to three bytes, whether or not they belong to the
        // alphabet.
        QCOMPARE(KeyCryptBytes("!!!!", 564, 'x').size(), 3);
        QCOMPARE(KeyCryptBytes("ABCDE", 564, 'x').size(), 3);  // a lone last character is dropped
    }
};

QTEST_GUILESS_MAIN(TestCiphers)
#include "tst_ciphers.moc"
