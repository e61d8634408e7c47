/*
 * Turns CSV text into a Recordset: the header row is read first and each requested field is tied
 * to a CSV column by name, then every later record becomes one table row. Text cells are stored as
 * read and numeric cells are parsed as decimal integers; the first problem ends the build, and its
 * message goes to `error` when one is given.
 */
#include "LookupCsv.h"

#include <QCoreApplication>

#include <limits>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("LookupCsv", text);
}

}  // namespace

std::optional<Recordset> CsvToRecordset(QByteArrayView utf8,
                                        const std::vector<Recordset::Field>& fields,
                                        QString* error) {
    const auto fail = [error](const QString& why) -> std::optional<Recordset> {
        if (error) *error = why;
        return std::nullopt;
    };
    CsvReader reader(utf8);
    QStringList record;
    if (!reader.next(record))
        return fail(reader.error().isEmpty() ? tr("CSV 文本没有标题行。") : reader.error());
    const int width = int(record.size());

    std::vector<int> source;  // CSV column of each table column
    for (const Recordset::Field& f : fields) {
        if (f.type != Recordset::Type::Integer && f.type != Recordset::Type::Int64 &&
            f.type != Recordset::Type::Text)
            return fail(tr("列 %1 的类型不能从 CSV 读入。").arg(f.name));
        int at = -1;
        // When the header repeats a name, the leftmost column wins, because the loop stops at the
        // first match.
        for (int i = 0; i < width && at < 0; ++i)
            if (record[i].compare(f.name, Qt::CaseInsensitive) == 0) at = i;
        if (at < 0) return fail(tr("CSV 标题行中没有列 %1。").arg(f.name));
        source.push_back(at);
    }

    Recordset table(fields);
    while (reader.next(record)) {
        // A line read as a single empty field is skipped here instead of failing the width check
        // below.
        if (record.size() == 1 && record[0].isEmpty()) continue;  // blank line
        if (record.size() != width)
            return fail(tr("第 %1 行：有 %2 个字段，标题行有 %3 个。")
                            .arg(reader.line())
                            .arg(record.size())
                            .arg(width));
        const int row = table.appendRow();
        for (size_t c = 0; c < fields.size(); ++c) {
            const QString& cell = record[source[c]];
            const int col = int(c);
            if (fields[c].type == Recordset::Type::Text) {
                // A null cell is stored as an empty string, so a Text column never holds null.
                table.setValue(row, col, cell.isNull() ? QStringLiteral("") : cell);
                continue;
            }
            // An empty numeric cell leaves the value null while the row itself is kept.
            if (cell.isEmpty()) continue;  // stays null
            bool ok = false;
            const qlonglong v = cell.toLongLong(&ok);
            // Integer columns accept only qint32 values: "3000000000" parses but fails `fits` and
            // gives the error. Int64 columns take any toLongLong result, and a refused setValue is
            // reported the same way.
            const bool fits = fields[c].type == Recordset::Type::Int64 ||
                              (v >= std::numeric_limits<qint32>::min() &&
                               v <= std::numeric_limits<qint32>::max());
            if (!ok || !fits || !table.setValue(row, col, v))
                return fail(tr("第 %1 行：列 %2 的值“%3”不是整数。")
                                .arg(reader.line())
                                .arg(fields[c].name, cell));
        }
    }
    // next() returning false means either the end or a read error, so the error text tells them
    // apart.
    if (!reader.error().isEmpty()) return fail(reader.error());
    return table;
}
