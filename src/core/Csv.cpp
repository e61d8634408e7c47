#include "Csv.h"

#include "Recordset.h"

QString CsvField(const QString& value) {
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') &&
        !value.contains(u'\r'))
        return value;
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString CsvLine(const QStringList& fields) {
    QStringList out;
    out.reserve(fields.size());
    for (const QString& f : fields) out << CsvField(f);
    return out.join(u',');
}

QString CsvCell(const Recordset& table, int row, int col) {
    if (table.isNull(row, col)) return {};
    switch (table.columnType(col)) {
        case Recordset::Type::Boolean:
            return table.boolValue(row, col) ? QStringLiteral("1") : QStringLiteral("0");
        case Recordset::Type::Float:
            return QString::number(table.floatValue(row, col), 'g', 17);
        case Recordset::Type::Date:
            return table.date(row, col).toString(Qt::ISODate);
        case Recordset::Type::Time:
            return table.time(row, col).toString(Qt::ISODateWithMs);
        case Recordset::Type::DateTime:
            return table.dateTime(row, col).toString(Qt::ISODateWithMs);
        case Recordset::Type::Blob:
            return QString::fromLatin1(table.blob(row, col).toHex());
        default:
            return table.text(row, col);
    }
}
