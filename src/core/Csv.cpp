/*
 * Writes and reads comma-separated text. CsvField quotes a value only when it holds a comma, a
 * quote or a line break, and CsvCell turns one Recordset cell into text according to its column
 * type. CsvReader decodes all the UTF-8 at once and skips a leading byte-order mark. Its next
 * returns one record per call and counts lines for its error messages; after the first error,
 * every call returns false.
 */
#include "Csv.h"

#include "Recordset.h"

#include <QCoreApplication>
#include <QStringDecoder>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Csv", text);
}

}  // namespace

// Quotes inside the value are doubled: he said "hi", with a comma, becomes "he said ""hi"", with a
// comma".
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

// A null cell gives empty text, floats are written with 17 significant digits so that reading them
// back gives the same double, and blobs become hexadecimal.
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

CsvReader::CsvReader(QByteArrayView utf8) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    text_ = decoder.decode(utf8);
    // On invalid UTF-8 the error is kept and pos_ is moved to the end, so next returns false at
    // once.
    if (decoder.hasError()) {
        error_ = tr("CSV 文本不是有效的 UTF-8。");
        pos_ = text_.size();
    } else if (text_.startsWith(QChar(0xFEFF))) {
        pos_ = 1;
    }
}

bool CsvReader::next(QStringList& fields) {
    fields.clear();
    if (!error_.isEmpty() || pos_ >= text_.size()) return false;
    // recordLine_ is the line where this record starts; lineNo_ also moves on at line breaks
    // inside quoted fields.
    recordLine_ = lineNo_;
    const auto fail = [this](const QString& why) {
        error_ = tr("第 %1 行：%2").arg(lineNo_).arg(why);
        pos_ = text_.size();
        return false;
    };
    const qsizetype n = text_.size();
    QString field;
    while (true) {
        field.clear();
        if (pos_ < n && text_[pos_] == u'"') {
            ++pos_;
            while (true) {
                if (pos_ >= n) return fail(tr("引号没有结束。"));
                const QChar c = text_[pos_++];
                if (c == u'"') {
                    if (pos_ < n && text_[pos_] == u'"') {
                        field += u'"';
                        ++pos_;
                    } else {
                        break;
                    }
                } else {
                    if (c == u'\n') ++lineNo_;
                    field += c;
                }
            }
            // A \r right after the closing quote is skipped only when \n or the end of the text
            // follows, which accepts CRLF line endings.
            if (pos_ < n && text_[pos_] == u'\r' && (pos_ + 1 == n || text_[pos_ + 1] == u'\n'))
                ++pos_;
            if (pos_ < n && text_[pos_] != u',' && text_[pos_] != u'\n')
                return fail(tr("结束引号之后还有字符。"));
        } else {
            const qsizetype start = pos_;
            while (pos_ < n && text_[pos_] != u',' && text_[pos_] != u'\n') {
                if (text_[pos_] == u'"') return fail(tr("未加引号的字段中有引号。"));
                ++pos_;
            }
            qsizetype end = pos_;
            // An unquoted field that ends a line loses one trailing \r, so a,b\r\n gives "a" and
            // "b".
            if ((pos_ == n || text_[pos_] == u'\n') && end > start && text_[end - 1] == u'\r')
                --end;
            field = text_.sliced(start, end - start);
        }
        fields << field;
        // The end of the text ends the record, so a last line without \n is read too. Text that
        // ends in \n yields no extra empty record, because the next call finds pos_ at the end.
        if (pos_ >= n) return true;
        if (text_[pos_] == u',') {
            ++pos_;
            continue;
        }
        ++pos_;  // the '\n'
        ++lineNo_;
        return true;
    }
}
