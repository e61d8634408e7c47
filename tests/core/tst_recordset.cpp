/*
 * Tests Recordset, a table of typed columns: cell edits and lookups in memory, and the file format
 * written by save and toBytes and read back by load and fromBytes. Bytes builds files by hand in
 * little-endian order and can seal them with a trailing zlib CRC-32, so the checksum passes and
 * the reader's own checks on the content must catch the damage. Every refused input must come with
 * a reason, and every refusal from load must name the path.
 */
#include "core/Recordset.h"
#include "support/Deadline.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

#include <limits>

namespace {

using T = Recordset::Type;

// Nine columns, one of each type, in the order that everyTypeRoundTrips addresses by index 0 to 8.
Recordset AllTypes() {
    return Recordset({{"FInt", T::Integer},
                      {"FBig", T::Int64},
                      {"FFloat", T::Float},
                      {"FBool", T::Boolean},
                      {"FText", T::Text},
                      {"FDate", T::Date},
                      {"FTime", T::Time},
                      {"FStamp", T::DateTime},
                      {"FBlob", T::Blob}});
}

// Little-endian building blocks for hand-made files.
struct Bytes {
    // The bytes in the order they were appended; sealed works on a copy and leaves them as they
    // are.
    QByteArray b;
    // Appends exactly n bytes, so raw("PXRS", 4) adds no terminating zero.
    Bytes& raw(const char* s, int n) {
        b.append(s, n);
        return *this;
    }
    template <typename V>
    Bytes& le(V v) {
        // Converting to little-endian before copying keeps the layout the same on any host; V sets
        // the width, so le<quint16>(1) appends the two bytes 01 00.
        v = qToLittleEndian(v);
        b.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    Bytes& header(quint32 columns) {
        // Twelve bytes in all: 4 of magic, two 16-bit fields and a 32-bit column count.
        return raw("PXRS", 4).le<quint16>(1).le<quint16>(0).le(columns);
    }
    Bytes& column(quint8 type, const QByteArray& name) {
        // The length comes from name.size(), so column(1, "X") adds 1 + 2 + 1 = 4 bytes.
        le(type).le<quint16>(quint16(name.size()));
        b.append(name);
        return *this;
    }
    // Appends the CRC so that only the content is wrong.
    QByteArray sealed() const {
        // The CRC covers everything built so far and is appended as 4 little-endian bytes, so the
        // result is 4 bytes longer than b.
        QByteArray out = b;
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size())));
        const quint32 le32 = qToLittleEndian(crc);
        out.append(reinterpret_cast<const char*>(&le32), 4);
        return out;
    }
};

}  // namespace

class TestRecordset : public QObject {
    Q_OBJECT

private slots:
    // Row nulls is never set, so each of its cells must load as null; row a holds extreme values
    // and row b holds zero, false, empty and null cases.
    void everyTypeRoundTrips() {
        Recordset rs = AllTypes();
        const int nulls = rs.appendRow();  // all null
        const int a = rs.appendRow();
        const int b = rs.appendRow();
        QByteArray big(3 * 1024 * 1024, '\0');
        // Random content, new on each run, so a matching blob cannot come from a fixed pattern.
        for (char& c : big) c = char(QRandomGenerator::global()->generate());
        const QDateTime stamp(QDate(2026, 12, 13), QTime(8, 30, 15, 250));
        // The limits of each integer width must survive unchanged.
        QVERIFY(rs.setValue(a, 0, std::numeric_limits<qint32>::min()));
        QVERIFY(rs.setValue(a, 1, std::numeric_limits<qint64>::max()));
        // -1/3 has no short exact decimal form, so comparing it after the load checks that the
        // full double was kept.
        QVERIFY(rs.setValue(a, 2, -1.0 / 3.0));
        QVERIFY(rs.setValue(a, 3, true));
        QVERIFY(rs.setValue(a, 4, QStringLiteral("农历 \"丙午\" 年，'引号' 与 % 和 *")));
        QVERIFY(rs.setValue(a, 5, QDate(1901, 2, 19)));
        QVERIFY(rs.setValue(a, 6, QTime(23, 59, 59, 999)));
        QVERIFY(rs.setValue(a, 7, stamp));
        QVERIFY(rs.setValue(a, 8, big));
        QVERIFY(rs.setValue(b, 0, 0));
        // Row b keeps a null text next to an empty blob that is not null; the checks after the
        // load tell the two apart.
        QVERIFY(rs.setValue(b, 4, QVariant()));  // null, not empty
        QVERIFY(rs.setValue(b, 8, QByteArray("", 0)));
        // The result is not checked here; the checks at the end show that false is stored as a
        // valid value and not as null.
        rs.setValue(b, 3, false);

        QTemporaryDir dir;
        const QString path = dir.filePath("t.dat");
        QString why;
        QVERIFY2(rs.save(path, &why), qPrintable(why));
        const auto back = Recordset::load(path, &why);
        QVERIFY2(back, qPrintable(why));
        QCOMPARE(back->rowCount(), 3);
        QCOMPARE(back->columnCount(), 9);
        // Name, type and each cell of rows a and b must match the table that was saved.
        for (int c = 0; c < 9; ++c) {
            QCOMPARE(back->columnName(c), rs.columnName(c));
            QCOMPARE(back->columnType(c), rs.columnType(c));
            QVERIFY(back->isNull(nulls, c));
            for (int r : {a, b}) {
                QCOMPARE(back->isNull(r, c), rs.isNull(r, c));
                QCOMPARE(back->value(r, c), rs.value(r, c));
            }
        }
        QCOMPARE(back->text(a, 4), QStringLiteral("农历 \"丙午\" 年，'引号' 与 % 和 *"));
        QCOMPARE(back->dateTime(a, 7), stamp);
        QCOMPARE(back->blob(a, 8), big);
        QVERIFY(back->isNull(b, 4));
        QVERIFY(back->value(b, 3).isValid());
        QCOMPARE(back->boolValue(b, 3), false);
    }

    // Rows hold 10 to 50. Removing row 0 moves each later row up one place, so 30 goes from row 2
    // to row 1 and 10 is no longer found.
    void editsFindAndFilter() {
        Recordset rs({{"FID", T::Integer}, {"F1", T::Text}});
        for (int i = 1; i <= 5; ++i) {
            const int r = rs.appendRow();
            rs.setValue(r, 0, i * 10);
            rs.setValue(r, 1, QStringLiteral("第%1行").arg(i));
        }
        rs.setValue(2, 1, QStringLiteral("改过的 30"));  // rewriting a cell keeps the others
        rs.removeRow(0);
        QCOMPARE(rs.rowCount(), 4);
        // The column is named "FID" and asked for as "fid", and the index must still point at
        // column 0.
        QCOMPARE(rs.findInt(rs.columnIndex(u"fid"), 30), 1);
        QCOMPARE(rs.text(1, 1), QStringLiteral("改过的 30"));
        QCOMPARE(rs.text(0, 1), QStringLiteral("第2行"));
        QCOMPARE(rs.findInt(0, 10), -1);
        // Row indices come back in ascending order: 40 and 50 sit in rows 2 and 3 once the first
        // row is gone.
        const auto rows = rs.filter([&](int r) { return rs.intValue(r, 0) >= 40; });
        QCOMPARE(rows, (std::vector<int>{2, 3}));
        QCOMPARE(rs.find([&](int r) { return rs.text(r, 1).endsWith(u"5行"); }), 3);
        // A refused setValue leaves the cell as it was, so the check below still reads 20.
        QVERIFY(!rs.setValue(0, 0, QStringLiteral("not a number")));
        QVERIFY(!rs.setValue(0, 0, qint64(1) << 40));  // does not fit a 32-bit column
        QCOMPARE(rs.intValue(0, 0), 20);

        // The garbage that edits leave in memory is not written out.
        const auto back = Recordset::fromBytes(rs.toBytes(), nullptr);
        QVERIFY(back);
        QCOMPARE(back->text(1, 1), QStringLiteral("改过的 30"));
        // Four short rows must fit in under 200 bytes, so the space used by the rewritten cell and
        // the removed row is not written out.
        QVERIFY(rs.toBytes().size() < 200);
    }

    void damagedFilesAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");

        Recordset good({{"FID", T::Integer}, {"FName", T::Text}, {"FWhen", T::Date}});
        for (int i = 0; i < 3; ++i) {
            good.appendRow();
            good.setValue(i, 0, i);
            good.setValue(i, 1, QStringLiteral("名字%1").arg(i));
            good.setValue(i, 2, QDate(2000 + i, 1, 1));
        }
        // The undamaged bytes must load, so each case below fails only because of its own change.
        const QByteArray valid = good.toBytes();
        QVERIFY(Recordset::fromBytes(valid, nullptr));

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("magic only") << QByteArray("PXRS");
        QTest::newRow("not ours") << QByteArray("Microsoft ADTG\0\0\0\0\0\0\0\0\0\0", 24);
        // Cuts at fixed offsets, at half the length and one byte short of the end.
        for (int cut : {10, 20, 30, int(valid.size()) / 2, int(valid.size()) - 1})
            QTest::newRow(qPrintable(QStringLiteral("truncated at %1").arg(cut)))
                << valid.left(cut);
        // The flipped offsets fall in the header, the body and the checksum, and the CRC has to
        // catch each one.
        for (int at : {4, 9, 20, int(valid.size()) - 8, int(valid.size()) - 1}) {
            QByteArray flipped = valid;
            flipped[at] = char(flipped[at] ^ 0x10);
            QTest::newRow(qPrintable(QStringLiteral("bit flipped at %1").arg(at))) << flipped;
        }
        // The old CRC is dropped, "xx" is added and the bytes are sealed again: the checksum is
        // right, but extra bytes follow the content.
        QTest::newRow("trailing bytes") << Bytes{valid.left(valid.size() - 4) + "xx"}.sealed();

        // Well sealed, absurd content.
        QTest::newRow("version 9") << Bytes{}
                                          .raw("PXRS", 4)
                                          .le<quint16>(9)
                                          .le<quint16>(0)
                                          .le<quint32>(0)
                                          .le<quint32>(0)
                                          .sealed();
        // Declares 0xFFFFFFFF columns with no column data behind them.
        QTest::newRow("4 billion columns") << Bytes{}.header(0xFFFFFFFF).sealed();
        // Declares a 60000-byte name with no name bytes at all.
        QTest::newRow("name longer than file")
            << Bytes{}.header(1).le<quint8>(1).le<quint16>(60000).sealed();
        QTest::newRow("unknown type") << Bytes{}.header(1).column(42, "X").le<quint32>(0).sealed();
        // Declares 0x7FFFFFFF rows with no row data.
        QTest::newRow("2 billion rows")
            << Bytes{}.header(1).column(1, "X").le<quint32>(0x7FFFFFFF).sealed();
        // Declares 3 rows but holds the bytes of only one.
        QTest::newRow("rows beyond data")
            << Bytes{}.header(1).column(1, "X").le<quint32>(3).le<quint8>(0).le<qint32>(1).sealed();
        // Declares 0xFFFFFFFF bytes of text while only 3 follow.
        QTest::newRow("text length 4 GB") << Bytes{}
                                                 .header(1)
                                                 .column(5, "T")
                                                 .le<quint32>(1)
                                                 .le<quint8>(0)
                                                 .le<quint32>(0xFFFFFFFF)
                                                 .raw("abc", 3)
                                                 .sealed();
        QTest::newRow("null flag 7")
            << Bytes{}.header(1).column(1, "X").le<quint32>(1).le<quint8>(7).le<qint32>(1).sealed();
        QTest::newRow("boolean 2")
            << Bytes{}.header(1).column(4, "B").le<quint32>(1).le<quint8>(0).le<quint8>(2).sealed();
        QTest::newRow("time past midnight") << Bytes{}
                                                   .header(1)
                                                   .column(7, "T")
                                                   .le<quint32>(1)
                                                   .le<quint8>(0)
                                                   .le<qint32>(86400000)
                                                   .sealed();
        QTest::newRow("date year 30000") << Bytes{}
                                                .header(1)
                                                .column(6, "D")
                                                .le<quint32>(1)
                                                .le<quint8>(0)
                                                .le<qint32>(12000000)
                                                .sealed();
        QTest::newRow("stamp out of range") << Bytes{}
                                                   .header(1)
                                                   .column(8, "S")
                                                   .le<quint32>(1)
                                                   .le<quint8>(0)
                                                   .le<qint64>(std::numeric_limits<qint64>::min())
                                                   .sealed();

        // Inputs kept from fuzzing runs, one for each way the reader refuses a file. The fuzzer
        // ignored the checksum; they are sealed here so that the parser itself must refuse them.
        const QDir corpus(QStringLiteral(PXA_TEST_DATA_DIR "/core/damaged"));
        // At least ten kept files must be present, or the corpus did not load.
        const QStringList kept = corpus.entryList(QDir::Files);
        QVERIFY(kept.size() >= 10);
        for (const QString& name : kept) {
            const QByteArray raw = ReadFile(corpus.filePath(name));
            QTest::newRow(qPrintable(QStringLiteral("kept: ") + name))
                << (raw.size() < 4 ? raw : Bytes{raw.left(raw.size() - 4)}.sealed());
        }
    }

    // The same bytes are refused twice: by fromBytes with some reason, and by load from a file
    // with a reason that contains the path.
    void damagedFilesAreRefused() {
        QFETCH(QByteArray, bytes);
        QString why;
        QVERIFY(!Recordset::fromBytes(bytes, &why));
        QVERIFY(!why.isEmpty());

        QTemporaryDir dir;
        const QString path = dir.filePath("Citys.dat");
        QVERIFY(WriteFile(path, bytes));
        why.clear();
        QVERIFY(!Recordset::load(path, &why));
        QVERIFY(why.contains(path));
    }

    // Files that are not regular must be refused at once: a FIFO would block the open for
    // ever, a device (also behind a link) would be read without end. The loads run in a child
    // process with a deadline, so that such a fault fails here instead of hanging.
    void specialFilesAreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("device") << "device";
        QTest::newRow("link to a device") << "link";
        QTest::newRow("folder") << "folder";
    }

    void specialFilesAreRefused() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath("Citys.dat");
        // Citys.dat becomes a FIFO, a link to /dev/zero or a folder; in the device case the path
        // itself is /dev/zero.
        if (kind == "fifo")
            QVERIFY(MakeFifo(path));
        else if (kind == "device")
            path = "/dev/zero";
        else if (kind == "link")
            QVERIFY(QFile::link("/dev/zero", path));
        else
            QVERIFY(QDir(dir.path()).mkdir("Citys.dat"));

        const auto why = RunWithDeadline([&] {
            QString error;
            return Recordset::load(path, &error) ? QStringLiteral("loaded") : error;
        });
        // No result means the child ran past the deadline or crashed; a result of "loaded" fails
        // the path check below.
        QVERIFY2(why, "the load blocked, kept reading or crashed");
        QVERIFY(why->contains(path));
        QVERIFY(why->contains(QStringLiteral("不是普通文件")));
    }

    // The command line reads tables through the same loader.
    void tableDumpOfADevice() {
        QProcess cli;
        // Runs the pxa-cli built next to this test and kills it if it has not finished within 5
        // seconds.
        cli.start(QCoreApplication::applicationDirPath() + "/pxa-cli",
                  {"table", "dump", "/dev/zero"});
        const bool finished = cli.waitForFinished(5000);
        if (!finished) cli.kill();
        QVERIFY2(finished, "pxa-cli kept reading /dev/zero");
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY(QString::fromUtf8(cli.readAllStandardError()).contains("/dev/zero 不是普通文件"));
    }

    // A missing file and a save into a missing folder both fail; only the reason from the load is
    // checked.
    void missingFileAndFailedSave() {
        QString why;
        QVERIFY(!Recordset::load("/nonexistent/x.dat", &why));
        QVERIFY(!why.isEmpty());
        Recordset rs({{"FID", T::Integer}});
        QVERIFY(!rs.save("/nonexistent/folder/x.dat", &why));
    }
};

QTEST_GUILESS_MAIN(TestRecordset)
#include "tst_recordset.moc"
