#pragma once
// Reading comma-separated text, as the look-up sources arrive: UTF-8 (a leading byte-order
// mark is skipped), the first record is the header, records end in LF or CRLF. A field may be
// quoted with '"'; inside the quotes a doubled quote stands for one and commas and line breaks
// are part of the field. A quote inside an unquoted field, or anything but a comma or a line
// end after a closing quote, is an error: the sources are machine-written, and a reader that
// guessed would shift columns silently.

#include "core/Recordset.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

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

// Builds a persisted table with `fields` from CSV text whose header names each of them (in any
// order, matched case-insensitively; other CSV columns are ignored). An empty field gives null
// in a numeric column and an empty text in a Text column; Integer and Int64 cells must be
// decimal numbers. Only Integer, Int64 and Text columns are supported. Errors name the line.
std::optional<Recordset> CsvToRecordset(QByteArrayView utf8,
                                        const std::vector<Recordset::Field>& fields,
                                        QString* error);
