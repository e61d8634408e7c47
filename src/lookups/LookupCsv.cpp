#include "LookupCsv.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <limits>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("LookupCsv", text); }

}  // namespace

CsvReader::CsvReader(QByteArrayView utf8) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    text_ = decoder.decode(utf8);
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
            if ((pos_ == n || text_[pos_] == u'\n') && end > start && text_[end - 1] == u'\r') --end;
            field = text_.sliced(start, end - start);
        }
        fields << field;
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
        for (int i = 0; i < width && at < 0; ++i)
            if (record[i].compare(f.name, Qt::CaseInsensitive) == 0) at = i;
        if (at < 0) return fail(tr("CSV 标题行中没有列 %1。").arg(f.name));
        source.push_back(at);
    }

    Recordset table(fields);
    while (reader.next(record)) {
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
                table.setValue(row, col, cell.isNull() ? QStringLiteral("") : cell);
                continue;
            }
            if (cell.isEmpty()) continue;  // stays null
            bool ok = false;
            const qlonglong v = cell.toLongLong(&ok);
            const bool fits = fields[c].type == Recordset::Type::Int64 ||
                              (v >= std::numeric_limits<qint32>::min() &&
                               v <= std::numeric_limits<qint32>::max());
            if (!ok || !fits || !table.setValue(row, col, v))
                return fail(tr("第 %1 行：列 %2 的值“%3”不是整数。")
                                .arg(reader.line())
                                .arg(fields[c].name, cell));
        }
    }
    if (!reader.error().isEmpty()) return fail(reader.error());
    return table;
}
