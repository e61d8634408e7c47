#pragma once
// Comma-separated values as pxa-cli writes them and as the look-up sources and the password
// exports of other programs arrive: UTF-8, a header row, fields quoted with '"' when they hold
// a comma, a quote or a line break.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

class Recordset;

QString CsvField(const QString& value);
QString CsvLine(const QStringList& fields);

// A cell of a persisted table as CSV text: null → empty, dates ISO, blobs as hexadecimal.
QString CsvCell(const Recordset& table, int row, int col);

// Reading comma-separated text, as machine-written sources arrive: UTF-8 (a leading byte-order
// mark is skipped), the first record is the header, records end in LF or CRLF. A field may be
// quoted with '"'; inside the quotes a doubled quote stands for one and commas and line breaks
// are part of the field. A quote inside an unquoted field, or anything but a comma or a line
// end after a closing quote, is an error: the sources are machine-written, and a reader that
// guessed would shift columns silently.
class CsvReader {
public:
    // Decodes the whole text at once; invalid UTF-8 makes the first next() fail.
    explicit CsvReader(QByteArrayView utf8);

    // The next record into `fields`. False at the end of the text or on an error; error() is
    // empty in the first case.
    bool next(QStringList& fields);
    const QString& error() const { return error_; }
    // Line (from 1) where the record last returned by next() began.
    int line() const { return recordLine_; }

private:
    QString text_;
    qsizetype pos_ = 0;
    int lineNo_ = 1;
    int recordLine_ = 0;
    QString error_;
};
