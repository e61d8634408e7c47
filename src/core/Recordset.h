#pragma once
// Persisted tables: the credential file, the look-up files and the table blobs inside backups
// all use this one self-describing binary format.
//
// File layout (little-endian throughout):
//   "PXRS"            magic
//   u16 version       (1)
//   u16 reserved      (0)
//   u32 column count  (at most MaxColumns)
//   per column:       u8 type, u16 name length (at most MaxNameBytes), UTF-8 name
//   u32 row count
//   per column:       u8 null flag; when 1 a bitmap of ceil(rows/8) bytes (bit set = null)
//                     the values of every row (null cells hold zero / empty):
//                       Integer, Date, Time     i32 each (Date: Julian day, Time: ms of day)
//                       Int64, DateTime         i64 each (DateTime: ms since the epoch, UTC)
//                       Float                   IEEE-754 binary64 each
//                       Boolean                 u8 each (0 or 1)
//                       Text, Blob              u32 byte length each, then all bytes back to
//                                               back (Text is UTF-8)
//   u32 CRC-32 of every byte before it
//
// Columns are kept typed and column-wise in memory as well: a table of a few hundred thousand
// rows costs about as much memory as its file.

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class Recordset {
public:
    enum class Type : std::uint8_t {
        Integer = 1,
        Int64 = 2,
        Float = 3,
        Boolean = 4,
        Text = 5,
        Date = 6,
        Time = 7,
        DateTime = 8,
        Blob = 9,
    };

    struct Field {
        QString name;
        Type type;
    };

    static constexpr int MaxColumns = 256;
    static constexpr int MaxNameBytes = 256;
    // Larger files are refused without being read whole: no table of this program comes near
    // it.
    static constexpr qint64 MaxFileBytes = qint64(1) << 30;

    enum class Checksum { Verify, Ignore };

    Recordset() = default;
    explicit Recordset(const std::vector<Field>& fields);

    // Column layout.
    int columnCount() const { return int(columns_.size()); }
    const QString& columnName(int col) const { return columns_[size_t(col)].name; }
    Type columnType(int col) const { return columns_[size_t(col)].type; }
    std::vector<Field> fields() const;
    // -1 when there is no column of that name (names compare case-insensitively).
    int columnIndex(QStringView name) const;

    int rowCount() const { return rows_; }

    // Cell access. Reading a null cell gives the type's empty value (0, "", invalid date).
    bool isNull(int row, int col) const;
    qint32 intValue(int row, int col) const;
    qint64 int64Value(int row, int col) const;
    double floatValue(int row, int col) const;
    bool boolValue(int row, int col) const;
    QString text(int row, int col) const;
    // The stored UTF-8 bytes of a Text cell, or the bytes of a Blob cell, without a copy.
    // Valid until the table is changed.
    QByteArrayView bytes(int row, int col) const;
    QDate date(int row, int col) const;
    QTime time(int row, int col) const;
    QDateTime dateTime(int row, int col) const;
    QByteArray blob(int row, int col) const;
    // Any cell as a variant of its type; a null cell gives a null QVariant.
    QVariant value(int row, int col) const;
    QVariant value(int row, QStringView column) const;

    // Changes. setValue converts the variant to the column's type; a null or invalid variant
    // stores null. Returns false when the value does not convert.
    int appendRow();  // a row of nulls; returns its index
    bool setValue(int row, int col, const QVariant& value);
    void setNull(int row, int col);
    void removeRow(int row);
    void clear();  // removes all rows, keeps the columns

    // Searching. The predicate receives a row index.
    using RowPredicate = std::function<bool(int row)>;
    int find(const RowPredicate& pred, int from = 0) const;  // -1 when none
    std::vector<int> filter(const RowPredicate& pred) const;
    // First row whose Integer/Int64 column equals the value, -1 when none.
    int findInt(int col, qint64 value) const;

    // Serialisation. Errors come back as a text fit for a message; nothing is thrown.
    QByteArray toBytes() const;
    static std::optional<Recordset> fromBytes(QByteArrayView data, QString* error,
                                              Checksum checksum = Checksum::Verify);
    // Replaces the file atomically (temporary file in the same folder, then rename): a failed
    // save leaves the old file as it was.
    bool save(const QString& path, QString* error) const;
    // Reads a regular file only (a folder, device or FIFO is refused at once) of at most
    // MaxFileBytes.
    static std::optional<Recordset> load(const QString& path, QString* error);

    // Rough bytes held in memory by the cells, for measurements.
    qint64 memoryBytes() const;

private:
    struct Slice {
        quint32 offset = 0;
        quint32 length = 0;
    };
    struct Column {
        QString name;
        Type type = Type::Integer;
        std::vector<bool> nulls;    // sized to the row count
        std::vector<qint32> i32;    // Integer, Date, Time
        std::vector<qint64> i64;    // Int64, DateTime
        std::vector<double> f64;    // Float
        std::vector<quint8> u8;     // Boolean
        std::vector<Slice> slices;  // Text, Blob: where each cell's bytes lie in `heap`
        QByteArray heap;
    };

    static bool isValidType(quint8 t);
    void setBytes(Column& c, int row, QByteArrayView b);
    const Column& column(int col) const { return columns_[size_t(col)]; }

    std::vector<Column> columns_;
    int rows_ = 0;
};
