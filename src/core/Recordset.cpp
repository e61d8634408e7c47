/*
 * Reads and writes the column-wise table format laid out in Recordset.h, and gives typed access to
 * its cells. Each Column holds a null vector plus one vector per storage kind, and appendRow grows
 * only the vector that matches the column's type, so every accessor and mutator switches on that
 * type. toBytes writes the header, the column definitions, the row count, then each column's null
 * bitmap and values, and ends with a CRC-32. fromBytes walks the same order through Reader,
 * checking each count against the bytes left before sizing anything, and refuses out-of-range
 * booleans, dates and times. save and load wrap the two with an atomic write and a size-limited
 * read of a regular file.
 */
#include "Recordset.h"

#include "AtomicFile.h"

#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QtEndian>

#include <limits>

#include <zlib.h>

#include <cstring>

namespace {

// fromBytes compares the first four bytes of any input against these before reading anything else.
constexpr char Magic[4] = {'P', 'X', 'R', 'S'};
// fromBytes refuses a file whose version field holds any other value.
constexpr quint16 FormatVersion = 1;

// Gives every error message of this file the translation context "Recordset".
QString tr(const char* text) {
    return QCoreApplication::translate("Recordset", text);
}

// zlib's crc32 takes a uInt length, so the data is fed in chunks of at most 2^30 bytes; a 2.5 GiB
// view goes through as 1 GiB, 1 GiB and 0.5 GiB. The first call with Z_NULL yields the starting
// value.
quint32 crc32Of(QByteArrayView data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* p = reinterpret_cast<const Bytef*>(data.data());
    qsizetype left = data.size();
    while (left > 0) {
        const uInt chunk = uInt(qMin<qsizetype>(left, 1 << 30));
        crc = crc32(crc, p, chunk);
        p += chunk;
        left -= chunk;
    }
    return quint32(crc);
}

// Bounds-checked reader over untrusted bytes. Every read states how much it needs first; a
// short file sets `failed` and all later reads return zeros, so the parser never runs past the
// buffer and never allocates more than the file could hold.
class Reader {
public:
    explicit Reader(QByteArrayView d) : data_(d) {}

    bool failed() const { return failed_; }
    qsizetype remaining() const { return data_.size() - pos_; }

    // A negative count fails too. Once failed, the reader stays failed, so a caller can read
    // several fields and check failed() once at the end.
    bool need(qint64 n) {
        if (failed_ || n < 0 || n > remaining()) {
            failed_ = true;
            return false;
        }
        return true;
    }
    // Returns a pointer into the viewed bytes, not a copy, so it is usable only while the caller's
    // buffer lives.
    const char* take(qint64 n) {
        if (!need(n)) return nullptr;
        const char* p = data_.data() + pos_;
        pos_ += qsizetype(n);
        return p;
    }
    // v starts at zero, so a failed take yields 0 rather than stray memory. The swap turns the
    // little-endian file order into host order.
    template <typename T>
    T read() {
        T v{};
        if (const char* p = take(sizeof(T))) std::memcpy(&v, p, sizeof(T));
        return qFromLittleEndian(v);
    }

private:
    QByteArrayView data_;
    qsizetype pos_ = 0;
    bool failed_ = false;
};

// Appends v in little-endian order, whatever the host's byte order.
template <typename T>
void put(QByteArray& out, T v) {
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), sizeof(T));
}

// On a little-endian host the vector's memory already has the file's layout and is appended in one
// step; otherwise each element is swapped through put.
template <typename T>
void putArray(QByteArray& out, const std::vector<T>& values) {
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        out.append(reinterpret_cast<const char*>(values.data()),
                   qsizetype(values.size() * sizeof(T)));
    } else {
        for (T v : values) put(out, v);
    }
}

// The byte count is computed in 64 bits and taken before resize, so a row count the input cannot
// hold fails without allocating. For example, 1000 rows of qint64 need 8000 bytes left. Returns
// false when they are not there.
template <typename T>
bool readArray(Reader& r, std::vector<T>& values, int rows) {
    const char* p = r.take(qint64(rows) * qint64(sizeof(T)));
    if (!p) return false;
    values.resize(size_t(rows));
    if (rows > 0) std::memcpy(values.data(), p, size_t(rows) * sizeof(T));
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) {
        for (T& v : values) v = qFromLittleEndian(v);
    }
    return true;
}

// A Time cell must lie in [0, MsecsPerDay), both in setValue via QTime and in fromBytes.
constexpr qint64 MsecsPerDay = 86400000;
// 0001-01-01 … 9999-12-31, as Julian days and as milliseconds since the epoch (UTC).
constexpr qint32 FirstJulianDay = 1721426;
constexpr qint32 LastJulianDay = 5373484;
// setValue and fromBytes check against the same bounds, so any date or date-time that setValue
// accepts also passes fromBytes after a save.
constexpr qint64 FirstMsecs = -62135596800000;
constexpr qint64 LastMsecs = 253402300799999;

}  // namespace

// The new table has the given columns and no rows; every value vector starts empty.
Recordset::Recordset(const std::vector<Field>& fields) {
    columns_.reserve(fields.size());
    for (const Field& f : fields) {
        Column c;
        c.name = f.name;
        c.type = f.type;
        columns_.push_back(std::move(c));
    }
}

std::vector<Recordset::Field> Recordset::fields() const {
    std::vector<Field> out;
    for (const Column& c : columns_) out.push_back({c.name, c.type});
    return out;
}

// A linear scan where the first match wins: if two names differ only in case, the earlier column
// is the one found.
int Recordset::columnIndex(QStringView name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (QStringView(columns_[i].name).compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// These are the numeric values of enum Type. A type byte of 0 or 10 in a file is refused by
// fromBytes.
bool Recordset::isValidType(quint8 t) {
    return t >= 1 && t <= 9;
}

// row and col must be in range; vector indexing does no checking.
bool Recordset::isNull(int row, int col) const {
    return column(col).nulls[size_t(row)];
}

// Null numeric cells hold 0, so they read as 0 without a null check. 64-bit and Float values are
// cast to qint32. Text and Blob are trimmed and parsed, so " 42 " gives 42 and "abc" gives 0.
qint32 Recordset::intValue(int row, int col) const {
    const Column& c = column(col);
    switch (c.type) {
        case Type::Integer:
        case Type::Date:
        case Type::Time:
            return c.i32[size_t(row)];
        case Type::Int64:
        case Type::DateTime:
            return qint32(c.i64[size_t(row)]);
        case Type::Boolean:
            return c.u8[size_t(row)];
        case Type::Float:
            return qint32(c.f64[size_t(row)]);
        default:
            return text(row, col).trimmed().toInt();
    }
}

// Int64 and DateTime are returned as stored and Text is parsed as 64-bit. Every other type takes
// intValue's result.
qint64 Recordset::int64Value(int row, int col) const {
    const Column& c = column(col);
    if (c.type == Type::Int64 || c.type == Type::DateTime) return c.i64[size_t(row)];
    if (c.type == Type::Text) return text(row, col).trimmed().toLongLong();
    return intValue(row, col);
}

// Float is returned as stored and Text is parsed as a double. The remaining types are converted
// from int64Value.
double Recordset::floatValue(int row, int col) const {
    const Column& c = column(col);
    if (c.type == Type::Float) return c.f64[size_t(row)];
    if (c.type == Type::Text) return text(row, col).trimmed().toDouble();
    return double(int64Value(row, col));
}

// Any nonzero number is true. A Text of "2" reads true; "yes" parses to 0 and reads false.
bool Recordset::boolValue(int row, int col) const {
    return int64Value(row, col) != 0;
}

// Non-byte columns give an empty view. A null Text or Blob cell has the slice {0,0}, so it also
// gives an empty view.
QByteArrayView Recordset::bytes(int row, int col) const {
    const Column& c = column(col);
    if (c.type != Type::Text && c.type != Type::Blob) return {};
    const Slice s = c.slices[size_t(row)];
    return QByteArrayView(c.heap.constData() + s.offset, s.length);
}

// Text and Blob are decoded as UTF-8 with no null check; a null cell decodes to an empty string.
// Other types are formatted through QVariant::toString.
QString Recordset::text(int row, int col) const {
    const Column& c = column(col);
    if (c.type == Type::Text || c.type == Type::Blob) return QString::fromUtf8(bytes(row, col));
    if (isNull(row, col)) return {};
    return value(row, col).toString();
}

// A Date cell holds a Julian day. A Text cell is parsed as ISO, and an unparsable text gives an
// invalid QDate.
QDate Recordset::date(int row, int col) const {
    const Column& c = column(col);
    if (isNull(row, col)) return {};
    if (c.type == Type::Date) return QDate::fromJulianDay(c.i32[size_t(row)]);
    if (c.type == Type::DateTime) return dateTime(row, col).date();
    if (c.type == Type::Text) return QDate::fromString(text(row, col), Qt::ISODate);
    return {};
}

// A Time cell holds milliseconds since midnight, so 3600000 reads as 01:00.
QTime Recordset::time(int row, int col) const {
    const Column& c = column(col);
    if (isNull(row, col)) return {};
    if (c.type == Type::Time) return QTime::fromMSecsSinceStartOfDay(c.i32[size_t(row)]);
    if (c.type == Type::DateTime) return dateTime(row, col).time();
    if (c.type == Type::Text) return QTime::fromString(text(row, col), Qt::ISODate);
    return {};
}

// DateTime cells are stored as UTC milliseconds and returned in local time. A Date becomes the
// start of that day in local time.
QDateTime Recordset::dateTime(int row, int col) const {
    const Column& c = column(col);
    if (isNull(row, col)) return {};
    if (c.type == Type::DateTime)
        return QDateTime::fromMSecsSinceEpoch(c.i64[size_t(row)], Qt::UTC).toLocalTime();
    if (c.type == Type::Date) return date(row, col).startOfDay();
    if (c.type == Type::Text) return QDateTime::fromString(text(row, col), Qt::ISODate);
    return {};
}

QByteArray Recordset::blob(int row, int col) const {
    return bytes(row, col).toByteArray();
}

// Each enum value has a case; the final return only serves a type byte outside the enum.
QVariant Recordset::value(int row, int col) const {
    if (isNull(row, col)) return {};
    switch (column(col).type) {
        case Type::Integer:
            return intValue(row, col);
        case Type::Int64:
            return int64Value(row, col);
        case Type::Float:
            return floatValue(row, col);
        case Type::Boolean:
            return boolValue(row, col);
        case Type::Text:
            return text(row, col);
        case Type::Date:
            return date(row, col);
        case Type::Time:
            return time(row, col);
        case Type::DateTime:
            return dateTime(row, col);
        case Type::Blob:
            return blob(row, col);
    }
    return {};
}

// An unknown column name gives a null QVariant, the same result as a null cell.
QVariant Recordset::value(int row, QStringView column) const {
    const int col = columnIndex(column);
    return col < 0 ? QVariant() : value(row, col);
}

// Pushes one null flag and one zero or empty slice into the vector the type uses, which keeps that
// vector's size equal to rows_. Returns the count before the push: 0 for an empty table.
int Recordset::appendRow() {
    for (Column& c : columns_) {
        c.nulls.push_back(true);
        switch (c.type) {
            case Type::Integer:
            case Type::Date:
            case Type::Time:
                c.i32.push_back(0);
                break;
            case Type::Int64:
            case Type::DateTime:
                c.i64.push_back(0);
                break;
            case Type::Float:
                c.f64.push_back(0);
                break;
            case Type::Boolean:
                c.u8.push_back(0);
                break;
            case Type::Text:
            case Type::Blob:
                c.slices.push_back({});
                break;
        }
    }
    return rows_++;
}

// Offsets and lengths are kept as quint32 and refer to the column's heap. A replaced cell's old
// bytes stay in the heap until toBytes compacts them.
void Recordset::setBytes(Column& c, int row, QByteArrayView b) {
    // Edits append to the heap; the garbage they leave is dropped by the next save and load.
    // Tables that are edited are small (the credential file), the large ones are read-only.
    Slice s;
    s.offset = quint32(c.heap.size());
    s.length = quint32(b.size());
    c.heap.append(b);
    c.slices[size_t(row)] = s;
}

// Returns false when the conversion fails, and the null flag is then left as it was.
bool Recordset::setValue(int row, int col, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        setNull(row, col);
        return true;
    }
    Column& c = columns_[size_t(col)];
    const size_t r = size_t(row);
    bool ok = true;
    switch (c.type) {
        case Type::Integer: {
            // Reads through a 64-bit integer so that values beyond 32 bits can be refused:
            // 3000000000 returns false.
            const qlonglong x = v.toLongLong(&ok);
            if (!ok || x < std::numeric_limits<qint32>::min() ||
                x > std::numeric_limits<qint32>::max())
                return false;
            c.i32[r] = qint32(x);
            break;
        }
        case Type::Int64:
            c.i64[r] = v.toLongLong(&ok);
            break;
        case Type::Float:
            c.f64[r] = v.toDouble(&ok);
            break;
        case Type::Boolean:
            // A string must be 0, 1, true or false, with case ignored and blanks trimmed; "yes"
            // returns false. Any other variant type goes through QVariant::toBool.
            if (v.typeId() == QMetaType::QString) {
                const QString s = v.toString().trimmed();
                ok = s == u"0" || s == u"1" || s.compare(u"true", Qt::CaseInsensitive) == 0 ||
                     s.compare(u"false", Qt::CaseInsensitive) == 0;
                c.u8[r] = (s == u"1" || s.compare(u"true", Qt::CaseInsensitive) == 0) ? 1 : 0;
            } else {
                c.u8[r] = v.toBool() ? 1 : 0;
            }
            break;
        case Type::Text:
            // Text is stored as UTF-8 bytes.
            setBytes(c, row, v.toString().toUtf8());
            break;
        case Type::Blob:
            setBytes(c, row, v.toByteArray());
            break;
        // A string is parsed as ISO, for example "2024-03-01". The range matches the one fromBytes
        // enforces.
        case Type::Date: {
            const QDate d = v.typeId() == QMetaType::QString
                                ? QDate::fromString(v.toString(), Qt::ISODate)
                                : v.toDate();
            ok = d.isValid() && d.toJulianDay() >= FirstJulianDay &&
                 d.toJulianDay() <= LastJulianDay;
            if (ok) c.i32[r] = qint32(d.toJulianDay());
            break;
        }
        case Type::Time: {
            const QTime t = v.typeId() == QMetaType::QString
                                ? QTime::fromString(v.toString(), Qt::ISODate)
                                : v.toTime();
            ok = t.isValid();
            if (ok) c.i32[r] = t.msecsSinceStartOfDay();
            break;
        }
        // The stored value is the UTC instant, so the variant's time zone or offset only affects
        // which instant is stored.
        case Type::DateTime: {
            const QDateTime dt = v.typeId() == QMetaType::QString
                                     ? QDateTime::fromString(v.toString(), Qt::ISODate)
                                     : v.toDateTime();
            ok = dt.isValid() && dt.toMSecsSinceEpoch() >= FirstMsecs &&
                 dt.toMSecsSinceEpoch() <= LastMsecs;
            if (ok) c.i64[r] = dt.toMSecsSinceEpoch();
            break;
        }
    }
    if (!ok) return false;
    // Only a successful conversion clears the null flag.
    c.nulls[r] = false;
    return true;
}

// Zeroes the value so a null cell is written as zero or empty, as the file layout requires. The
// heap bytes of a Text or Blob cell stay until the next save.
void Recordset::setNull(int row, int col) {
    Column& c = columns_[size_t(col)];
    const size_t r = size_t(row);
    c.nulls[r] = true;
    switch (c.type) {
        case Type::Integer:
        case Type::Date:
        case Type::Time:
            c.i32[r] = 0;
            break;
        case Type::Int64:
        case Type::DateTime:
            c.i64[r] = 0;
            break;
        case Type::Float:
            c.f64[r] = 0;
            break;
        case Type::Boolean:
            c.u8[r] = 0;
            break;
        case Type::Text:
        case Type::Blob:
            c.slices[r] = {};
            break;
    }
}

// Only the vector of the column's type holds rows; the empty check skips the others. The heap is
// not trimmed.
void Recordset::removeRow(int row) {
    const auto at = [row](auto& vec) {
        if (!vec.empty()) vec.erase(vec.begin() + row);
    };
    for (Column& c : columns_) {
        at(c.nulls);
        at(c.i32);
        at(c.i64);
        at(c.f64);
        at(c.u8);
        at(c.slices);
    }
    --rows_;
}

// Keeps the column definitions and empties every vector and heap, so the next appendRow returns 0.
void Recordset::clear() {
    for (Column& c : columns_) {
        c.nulls.clear();
        c.i32.clear();
        c.i64.clear();
        c.f64.clear();
        c.u8.clear();
        c.slices.clear();
        c.heap.clear();
    }
    rows_ = 0;
}

// A negative from is treated as 0; a from past the end finds nothing.
int Recordset::find(const RowPredicate& pred, int from) const {
    for (int r = qMax(0, from); r < rows_; ++r)
        if (pred(r)) return r;
    return -1;
}

std::vector<int> Recordset::filter(const RowPredicate& pred) const {
    std::vector<int> out;
    for (int r = 0; r < rows_; ++r)
        if (pred(r)) out.push_back(r);
    return out;
}

// The null check matters because a null Integer cell holds 0; without it, findInt(col, 0) would
// match null rows. Comparing through int64Value also lets Text columns match their parsed number.
int Recordset::findInt(int col, qint64 value) const {
    return find([&](int r) { return !isNull(r, col) && int64Value(r, col) == value; });
}

// The bytes are produced in exactly the order fromBytes reads them; the reserved u16 is always
// written as 0.
QByteArray Recordset::toBytes() const {
    QByteArray out;
    out.append(Magic, 4);
    put<quint16>(out, FormatVersion);
    put<quint16>(out, 0);
    put<quint32>(out, quint32(columns_.size()));
    for (const Column& c : columns_) {
        put<quint8>(out, quint8(c.type));
        const QByteArray name = c.name.toUtf8();
        put<quint16>(out, quint16(name.size()));
        out.append(name);
    }
    put<quint32>(out, quint32(rows_));
    for (const Column& c : columns_) {
        // The bitmap is written only when the column has a null. With 10 rows it takes 2 bytes,
        // and row 9 is bit 1 of the second byte.
        bool anyNull = false;
        for (bool n : c.nulls) anyNull |= n;
        put<quint8>(out, anyNull ? 1 : 0);
        if (anyNull) {
            QByteArray bitmap((rows_ + 7) / 8, '\0');
            for (int r = 0; r < rows_; ++r)
                if (c.nulls[size_t(r)])
                    bitmap[r / 8] = char(quint8(bitmap[r / 8]) | (1u << (r % 8)));
            out.append(bitmap);
        }
        switch (c.type) {
            case Type::Integer:
            case Type::Date:
            case Type::Time:
                putArray(out, c.i32);
                break;
            case Type::Int64:
            case Type::DateTime:
                putArray(out, c.i64);
                break;
            case Type::Float:
                putArray(out, c.f64);
                break;
            case Type::Boolean:
                putArray(out, c.u8);
                break;
            case Type::Text:
            case Type::Blob: {
                // All lengths come first, then the bytes in row order. This writes the heap
                // compactly, without the leftovers of edits, so offsets are rebuilt on load.
                for (const Slice& s : c.slices) put<quint32>(out, s.length);
                for (const Slice& s : c.slices) out.append(c.heap.constData() + s.offset, s.length);
                break;
            }
        }
    }
    // The CRC covers every byte written so far, the header included.
    put<quint32>(out, crc32Of(out));
    return out;
}

std::optional<Recordset> Recordset::fromBytes(QByteArrayView data, QString* error,
                                              Checksum checksum) {
    const auto fail = [error](const QString& why) -> std::optional<Recordset> {
        if (error) *error = why;
        return std::nullopt;
    };
    // The smallest possible file is 20 bytes: magic, version, reserved, column count, row count
    // and CRC.
    if (data.size() < 4 + 2 + 2 + 4 + 4 + 4) return fail(tr("文件太短，不是有效的数据表文件。"));
    if (std::memcmp(data.data(), Magic, 4) != 0) return fail(tr("文件不是有效的数据表文件。"));
    // The trailing CRC is never parsed as table data, even with Checksum::Ignore, which only skips
    // the comparison.
    const QByteArrayView body = data.first(data.size() - 4);
    if (checksum == Checksum::Verify) {
        quint32 stored;
        std::memcpy(&stored, data.data() + body.size(), 4);
        if (qFromLittleEndian(stored) != crc32Of(body))
            return fail(tr("数据表文件已损坏（校验和不符）。"));
    }

    Reader r(body);
    // Skips the magic, which has already been compared.
    r.take(4);
    const quint16 version = r.read<quint16>();
    r.read<quint16>();
    if (version != FormatVersion) return fail(tr("数据表文件的版本不受支持。"));
    const quint32 ncols = r.read<quint32>();
    // Bounding the count at 256 before resize keeps a damaged header from allocating a huge column
    // list.
    if (ncols > quint32(MaxColumns)) return fail(tr("数据表文件已损坏（列数不合理）。"));

    Recordset rs;
    rs.columns_.resize(ncols);
    for (quint32 i = 0; i < ncols; ++i) {
        Column& c = rs.columns_[i];
        const quint8 type = r.read<quint8>();
        const quint16 nameLen = r.read<quint16>();
        if (r.failed()) break;
        if (!isValidType(type) || nameLen > MaxNameBytes)
            return fail(tr("数据表文件已损坏（列定义无效）。"));
        c.type = Type(type);
        const char* name = r.take(nameLen);
        if (!name) break;
        c.name = QString::fromUtf8(name, nameLen);
    }
    const quint32 nrows = r.read<quint32>();
    if (r.failed()) return fail(tr("数据表文件不完整。"));
    // Each row costs at least one byte per column, so a count the rest of the file cannot hold
    // is refused before anything is allocated for it.
    if (nrows > quint32(std::numeric_limits<int>::max()) ||
        qint64(nrows) * qint64(ncols) > r.remaining())
        return fail(tr("数据表文件已损坏（行数不合理）。"));
    // With no columns there is nothing to hold rows, and the size check above is always 0, so the
    // count is forced to 0.
    const int rows = ncols == 0 ? 0 : int(nrows);
    rs.rows_ = rows;

    for (Column& c : rs.columns_) {
        const quint8 hasNulls = r.read<quint8>();
        if (hasNulls > 1) return fail(tr("数据表文件已损坏（空值标记无效）。"));
        // Every cell starts non-null; only a present bitmap marks nulls.
        c.nulls.assign(size_t(rows), false);
        if (hasNulls) {
            const char* bitmap = r.take((qint64(rows) + 7) / 8);
            // A short bitmap leaves the reader failed; the check after the loop reports it.
            if (!bitmap) break;
            for (int i = 0; i < rows; ++i)
                c.nulls[size_t(i)] = (quint8(bitmap[i / 8]) >> (i % 8)) & 1;
        }
        bool ok = true;
        switch (c.type) {
            case Type::Integer:
            case Type::Date:
            case Type::Time:
                ok = readArray(r, c.i32, rows);
                break;
            case Type::Int64:
            case Type::DateTime:
                ok = readArray(r, c.i64, rows);
                break;
            case Type::Float:
                ok = readArray(r, c.f64, rows);
                break;
            case Type::Boolean:
                ok = readArray(r, c.u8, rows);
                if (ok)
                    for (quint8 b : c.u8)
                        if (b > 1) return fail(tr("数据表文件已损坏（逻辑值无效）。"));
                break;
            case Type::Text:
            case Type::Blob: {
                std::vector<quint32> lengths;
                ok = readArray(r, lengths, rows);
                if (!ok) break;
                qint64 total = 0;
                // Summed in 64 bits from the u32 lengths and compared with the bytes left, so the
                // heap copy never reads past the input.
                for (quint32 len : lengths) total += len;
                if (total > r.remaining()) return fail(tr("数据表文件已损坏（文本长度不合理）。"));
                const char* heap = r.take(total);
                if (!heap) break;
                // The heap is copied, so the returned table does not refer to the caller's buffer.
                c.heap = QByteArray(heap, qsizetype(total));
                c.slices.resize(size_t(rows));
                // Offsets are running sums of the lengths: lengths 3, 0, 5 give the slices {0,3},
                // {3,0} and {3,5}.
                quint32 offset = 0;
                for (int i = 0; i < rows; ++i) {
                    c.slices[size_t(i)] = {offset, lengths[size_t(i)]};
                    offset += lengths[size_t(i)];
                }
                break;
            }
        }
        // Stops at the first failed read; the later failed() check turns it into one error
        // message.
        if (!ok || r.failed()) break;
        // Dates and times outside what the program can show are damage, not data.
        for (size_t i = 0; i < c.i32.size() && c.type == Type::Time; ++i)
            if (c.i32[i] < 0 || c.i32[i] >= MsecsPerDay)
                return fail(tr("数据表文件已损坏（时间值无效）。"));
        for (size_t i = 0; i < c.i32.size() && c.type == Type::Date; ++i)
            if (!c.nulls[i] && (c.i32[i] < FirstJulianDay || c.i32[i] > LastJulianDay))
                return fail(tr("数据表文件已损坏（日期值无效）。"));
        for (size_t i = 0; i < c.i64.size() && c.type == Type::DateTime; ++i)
            if (c.i64[i] < FirstMsecs || c.i64[i] > LastMsecs)
                return fail(tr("数据表文件已损坏（日期时间值无效）。"));
    }
    if (r.failed()) return fail(tr("数据表文件不完整。"));
    // Leftover bytes mean the layout did not match. This still catches damage when the CRC is
    // ignored.
    if (r.remaining() != 0) return fail(tr("数据表文件已损坏（结尾有多余数据）。"));
    return rs;
}

// Serialises the whole table, so each save also drops the heap garbage left by edits.
bool Recordset::save(const QString& path, QString* error) const {
    return WriteFileAtomically(path, toBytes(), error);
}

// A file larger than MaxFileBytes gets its own message. Other read failures pass on the message
// from readRegularFile.
std::optional<Recordset> Recordset::load(const QString& path, QString* error) {
    const FileContents file = readRegularFile(path, MaxFileBytes);
    if (!file.ok()) {
        if (error)
            *error = file.error == FileContents::Error::TooLarge
                         ? tr("文件 %1 太大，不是有效的数据表文件。").arg(path)
                         : file.message;
        return std::nullopt;
    }
    QString why;
    auto rs = fromBytes(file.data, &why);
    // Parse errors are prefixed with the path, for example "path：reason".
    if (!rs && error) *error = tr("%1：%2").arg(path, why);
    return rs;
}

// Counts reserved capacity, not the size in use. vector<bool> is counted as one bit per flag.
qint64 Recordset::memoryBytes() const {
    qint64 total = 0;
    for (const Column& c : columns_) {
        total += qint64(c.nulls.capacity() / 8);
        total += qint64(c.i32.capacity() * sizeof(qint32) + c.i64.capacity() * sizeof(qint64) +
                        c.f64.capacity() * sizeof(double) + c.u8.capacity() +
                        c.slices.capacity() * sizeof(Slice)) +
                 c.heap.capacity();
    }
    return total;
}
