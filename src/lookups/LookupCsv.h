#pragma once
// Look-up tables from the comma-separated sources they arrive as (core/Csv.h reads them).

#include "core/Csv.h"
#include "core/Recordset.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// Builds a persisted table with `fields` from CSV text whose header names each of them (in any
// order, matched case-insensitively; other CSV columns are ignored). An empty field gives null
// in a numeric column and an empty text in a Text column; Integer and Int64 cells must be
// decimal numbers. Only Integer, Int64 and Text columns are supported. Errors name the line.
std::optional<Recordset> CsvToRecordset(QByteArrayView utf8,
                                        const std::vector<Recordset::Field>& fields,
                                        QString* error);
