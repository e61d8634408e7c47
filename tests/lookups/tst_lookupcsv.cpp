/*
 * Checks the CSV reader and its conversion into a typed recordset. The first test feeds each
 * sample to CsvReader, gathers records from next() until it returns false, then compares the
 * records read so far and requires error() to be empty or to contain the given fragment. The
 * second test gives CsvToRecordset a list of typed fields. It checks the rows, values and null
 * flags it builds, and that bad input gives a null result with the reason written into why.
 */
#include "lookups/LookupCsv.h"

#include <QTest>

class TestLookupCsv : public QObject {
    Q_OBJECT

private slots:
    void records_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<QString>("error");  // a part of the error, empty when none
        using R = QList<QStringList>;
        // With no line break after the last record, that record is still returned.
        QTest::newRow("plain, no final line break")
            << QByteArray("a,b\n1,北京") << R{{"a", "b"}, {"1", "北京"}} << QString();
        // Covers CRLF endings, a doubled quote read as one quote, a line break kept inside a
        // quoted field, and a trailing comma giving a last empty field.
        QTest::newRow("quoted comma, quote, line break")
            << QByteArray("a,b\r\n\"x,y\",\"say \"\"hi\"\"\"\r\n\"two\nlines\",\r\n")
            << R{{"a", "b"}, {"x,y", "say \"hi\""}, {"two\nlines", ""}} << QString();
        // The UTF-8 byte-order mark is dropped, so the first header reads "a". A line of two
        // commas yields three empty fields.
        QTest::newRow("byte-order mark, empty fields")
            << QByteArray(
                   "\xEF\xBB\xBF"
                   "a,b,c\n,,\n")
            << R{{"a", "b", "c"}, {"", "", ""}} << QString();
        QTest::newRow("single quote is plain")
            << QByteArray("a\n'x'\n") << R{{"a"}, {"'x'"}} << QString();
        // On a malformed record the reader stops: only the records before it come back, and the
        // error text holds the fragment.
        QTest::newRow("unterminated quote") << QByteArray("a\n\"abc\n") << R{{"a"}} << "第 3 行";
        QTest::newRow("text after closing quote")
            << QByteArray("a\n\"ab\"c\n") << R{{"a"}} << "第 2 行";
        QTest::newRow("quote inside unquoted field")
            << QByteArray("a\nab\"c\n") << R{{"a"}} << "第 2 行";
        // Undecodable bytes give no records at all, not even the valid header line before them.
        QTest::newRow("invalid UTF-8") << QByteArray("a\n\xFF\xFE\n") << R{} << "UTF-8";
    }
    void records() {
        QFETCH(QByteArray, csv);
        QFETCH(QList<QStringList>, records);
        QFETCH(QString, error);
        CsvReader reader(csv);
        QList<QStringList> got;
        QStringList fields;
        while (reader.next(fields)) got << fields;
        QCOMPARE(got, records);
        if (error.isEmpty())
            QVERIFY2(reader.error().isEmpty(), qPrintable(reader.error()));
        else
            QVERIFY2(reader.error().contains(error), qPrintable(reader.error()));
    }

    void toRecordset() {
        const std::vector<Recordset::Field> fields = {{"FID", Recordset::Type::Integer},
                                                      {"FName", Recordset::Type::Text}};
        QString why;
        // Columns found by name in any order; extra columns ignored; empty integer is null,
        // empty text is empty text.
        auto t =
            CsvToRecordset("fname,Extra,FID\n北京市,x,11\n,y,\n\"a,\"\"b\",z,-5\n", fields, &why);
        QVERIFY2(t, qPrintable(why));
        QCOMPARE(t->rowCount(), 3);
        // intValue and text take (row, field) with the field index in the given list's order.
        // Index 0 is FID even though it is the third CSV column.
        QCOMPARE(t->intValue(0, 0), 11);
        QCOMPARE(t->text(0, 1), "北京市");
        // Row 1 has empty FID and FName cells: the integer reads as null, while the text is an
        // empty non-null value.
        QVERIFY(t->isNull(1, 0));
        QVERIFY(!t->isNull(1, 1));
        QCOMPARE(t->text(2, 1), "a,\"b");
        QCOMPARE(t->intValue(2, 0), -5);

        // A listed field with no matching header column fails, and the reason names the field.
        QVERIFY(!CsvToRecordset("FID\n1\n", fields, &why));
        QVERIFY(why.contains("FName"));
        // A non-integer cell fails. The reason carries both the fragment and the bad cell text.
        QVERIFY(!CsvToRecordset("FID,FName\n1,a\n1x,b\n", fields, &why));
        QVERIFY2(why.contains("第 3 行") && why.contains("1x"), qPrintable(why));
        // A value too large for the integer type fails rather than wrapping.
        QVERIFY(!CsvToRecordset("FID,FName\n99999999999,a\n", fields, &why));
        // A record with more fields than the header fails.
        QVERIFY(!CsvToRecordset("FID,FName\n1,a,b\n", fields, &why));
        QVERIFY2(why.contains("第 2 行"), qPrintable(why));
        QVERIFY(!CsvToRecordset("", fields, &why));
    }
};

QTEST_GUILESS_MAIN(TestLookupCsv)
#include "tst_lookupcsv.moc"
