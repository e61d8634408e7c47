#pragma once
// Comma-separated values as pxa-cli writes them and as the look-up sources arrive: UTF-8,
// a header row, fields quoted with '"' when they hold a comma, a quote or a line break.

#include <QString>
#include <QStringList>

class Recordset;

QString CsvField(const QString& value);
QString CsvLine(const QStringList& fields);

// A cell of a persisted table as CSV text: null → empty, dates ISO, blobs as hexadecimal.
QString CsvCell(const Recordset& table, int row, int col);
