/*
 * Encodes and decodes the backup file. TaggedWriter appends tagged booleans, integers, strings and
 * length-prefixed blobs to a byte array, and TaggedReader takes them back out of a view, answering
 * nullopt on any short or mistagged value. WriteBackup and ReadBackup walk the same layout: a
 * header of password flag, password or key check, version and kinds text, then from version 3 a
 * categories table, then per kind its index and its Recordset blobs; ReadBackupHeader stops after
 * the kinds so the password can be asked first. The last part derives and checks the key of a
 * version 4 backup and seals each safe row's password under it.
 */
#include "BackupFile.h"

#include "core/Ciphers.h"
#include "core/Keys.h"
#include "core/Utils.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>

namespace {

// Each tag is the first byte of a value, and the reader compares it exactly, so changing a tag
// value makes files already written unreadable.
enum Tag : quint8 {
    TagInt8 = 0x02,
    TagInt16 = 0x03,
    TagInt32 = 0x04,
    TagShortAscii = 0x06,
    TagFalse = 0x08,
    TagTrue = 0x09,
    TagLongAscii = 0x0C,
    TagText = 0x14,
};

QString Tr(const char* text) {
    return QCoreApplication::translate("Backup", text);
}

// How many tables each kind carries.
int TablesOfKind(int kind) {
    // Writer and reader both loop over this count, so they must agree; otherwise the reader takes
    // a table blob where it expects the next kind's index and fails.
    return kind == RemindersKind || kind == UrlsKind ? 2 : 1;
}

template <class T>
void AppendLittleEndian(QByteArray& out, T value) {
    // The bytes go through a stack buffer in little-endian order, so the file is the same on any
    // machine.
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

}  // namespace

void TaggedWriter::writeBool(bool value) {
    out_.append(char(value ? TagTrue : TagFalse));
}

void TaggedWriter::writeInt(qint32 value) {
    // The shortest form that holds the value is chosen: 100 gives 02 64, while 200 is past 127 and
    // gives 03 C8 00.
    if (value >= -128 && value <= 127) {
        out_.append(char(TagInt8));
        out_.append(char(qint8(value)));
    } else if (value >= -32768 && value <= 32767) {
        out_.append(char(TagInt16));
        AppendLittleEndian(out_, qint16(value));
    } else {
        out_.append(char(TagInt32));
        AppendLittleEndian(out_, value);
    }
}

void TaggedWriter::writeString(const QString& value) {
    const QByteArray bytes = value.toUtf8();
    const bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; });
    // Short ASCII needs every byte below 0x80 and at most 255 bytes, so the length fits one byte:
    // "abc" becomes 06 03 61 62 63; a longer ASCII string takes 0x0C and a four-byte length, and
    // any other byte makes it 0x14.
    if (ascii && bytes.size() <= 255) {
        out_.append(char(TagShortAscii));
        out_.append(char(quint8(bytes.size())));
    } else {
        out_.append(char(ascii ? TagLongAscii : TagText));
        AppendLittleEndian(out_, qint32(bytes.size()));
    }
    out_.append(bytes);
}

void TaggedWriter::writeBlob(const QByteArray& bytes) {
    // The byte count goes through writeInt, so a blob of under 128 bytes spends two bytes on its
    // length.
    writeInt(qint32(bytes.size()));
    out_.append(bytes);
}

std::optional<QByteArrayView> TaggedReader::take(qint64 count) {
    // A negative count, which a length read as signed can produce, or one past the remaining bytes
    // is refused and pos_ stays put: with 10 bytes and pos_ at 8, take(4) fails.
    if (count < 0 || count > data_.size() - pos_) return std::nullopt;
    // The part is a view into the caller's bytes, not a copy, so it lives only as long as they do.
    const QByteArrayView part = data_.sliced(pos_, count);
    pos_ += count;
    return part;
}

std::optional<bool> TaggedReader::readBool() {
    const auto tag = take(1);
    if (!tag) return std::nullopt;
    if (quint8(tag->at(0)) == TagTrue) return true;
    if (quint8(tag->at(0)) == TagFalse) return false;
    // A tag that is neither boolean is an error, not a false.
    return std::nullopt;
}

std::optional<qint32> TaggedReader::readInt() {
    const auto tag = take(1);
    if (!tag) return std::nullopt;
    switch (quint8(tag->at(0))) {
        case TagInt8:
            // The cast sign-extends, so the byte FF reads as -1, the inverse of what writeInt
            // stores.
            if (const auto b = take(1)) return qint8(b->at(0));
            return std::nullopt;
        case TagInt16:
            if (const auto b = take(2)) return qFromLittleEndian<qint16>(b->data());
            return std::nullopt;
        case TagInt32:
            if (const auto b = take(4)) return qFromLittleEndian<qint32>(b->data());
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::optional<QString> TaggedReader::readString() {
    const auto tag = take(1);
    if (!tag) return std::nullopt;
    const quint8 kind = quint8(tag->at(0));
    qint64 length = 0;
    if (kind == TagShortAscii) {
        const auto b = take(1);
        if (!b) return std::nullopt;
        length = quint8(b->at(0));
    } else if (kind == TagLongAscii || kind == TagText) {
        const auto b = take(4);
        if (!b) return std::nullopt;
        // A length with its top bit set reads as negative, and take refuses it below.
        length = qFromLittleEndian<qint32>(b->data());
    } else {
        return std::nullopt;
    }
    const auto bytes = take(length);
    if (!bytes) return std::nullopt;
    // Both ASCII tags are read as Latin-1, which for bytes below 0x80 gives the same text as
    // UTF-8.
    return kind == TagText ? QString::fromUtf8(*bytes) : QString::fromLatin1(*bytes);
}

std::optional<QByteArrayView> TaggedReader::readBlob() {
    // The length may come in any of the three integer forms.
    const auto length = readInt();
    if (!length) return std::nullopt;
    return take(*length);
}

// Each piece must be a whole number from 0 to BackupKindCount-1 and greater than the one before:
// "0;2;3" parses, while "2;2", "3;1" and "0;;2" (an empty piece fails toInt) give nullopt; empty
// text is no kinds.
std::optional<QList<int>> ParseKinds(const QString& text) {
    QList<int> kinds;
    if (text.isEmpty()) return kinds;
    for (const QString& piece : text.split(u';')) {
        bool ok = false;
        const int kind = piece.toInt(&ok);
        if (!ok || kind < 0 || kind >= BackupKindCount ||
            (!kinds.isEmpty() && kind <= kinds.last()))
            return std::nullopt;
        kinds.append(kind);
    }
    return kinds;
}

QString KindsText(const QList<int>& kinds) {
    QStringList parts;
    for (int kind : kinds) parts << QString::number(kind);
    return parts.join(u';');
}

namespace {
// Zero means no test limit is set.
qint64 sizeLimitForTests = 0;
}

qint64 BackupSizeLimit() {
    // A blob's length is a signed 32-bit number, and the whole file is read into memory.
    return sizeLimitForTests > 0 ? sizeLimitForTests : Recordset::MaxFileBytes;
}

void SetBackupSizeLimitForTests(qint64 bytes) {
    sizeLimitForTests = bytes;
}

QString BackupTooLargeToWrite(qint64 size, bool atLeast) {
    // When atLeast is set, the size is shown as a lower bound, since it was measured before the
    // whole backup existed.
    const QString shown = atLeast ? Tr("至少 %1").arg(FormatFileSize(size)) : FormatFileSize(size);
    return Tr("备份数据太大（%1），超过了备份文件的上限 %2，这样的备份无法恢复，所以没有备份。\n"
              "请分几次备份，每次选择较少的数据种类；或删除一些不再需要的记录后再备份。")
        .arg(shown, FormatFileSize(BackupSizeLimit()));
}

QString BackupTooLargeToRead(const QString& path, qint64 size) {
    return Tr("备份文件 %1 太大（%2），超过了备份文件的上限 %3，不是本软件做的备份。")
        .arg(path, FormatFileSize(size), FormatFileSize(BackupSizeLimit()));
}

QString BackupReadError() {
    return Tr("读取备份文件出错！");
}

QString BackupVersionError(int version) {
    // Below 1 and above SafeBackupVersion there are two different refusals; any version between
    // yields an empty text, which ReadHeader takes as accepted.
    if (version < 1) return Tr("备份文件版本错误，不能恢复备份数据！");
    if (version > SafeBackupVersion)
        return Tr("备份文件版本高于您使用的程序版本，请先下载升级程序安装，再恢复备份数据！");
    return {};
}

QByteArray WriteBackup(const BackupContents& contents) {
    TaggedWriter out;
    out.writeBool(contents.hasPassword);
    // Before SafeBackupVersion the password goes enciphered with KeyCrypt in mode 'a', and
    // ReadHeader passes it back through KeyCrypt in mode 'x'.
    out.writeString(contents.version >= SafeBackupVersion
                        ? contents.keyCheck
                        : KeyCrypt(contents.password, Keys().backup, 'a'));
    out.writeInt(contents.version);
    out.writeString(KindsText(contents.kinds));
    if (contents.version >= 3)
        out.writeBlob(contents.categories ? contents.categories->toBytes() : Recordset().toBytes());
    for (int kind : contents.kinds) {
        out.writeInt(kind);
        for (int t = 0; t < TablesOfKind(kind); ++t)
            out.writeBlob(t < contents.tables[kind].size() ? contents.tables[kind][t].toBytes()
                                                           : Recordset().toBytes());
    }
    return out.bytes();
}

namespace {

Result<BackupHeader> ReadHeader(TaggedReader& in) {
    BackupHeader header;
    const auto flag = in.readBool();
    // Each read happens only if the one before succeeded, so any failure in the chain ends with an
    // empty version and the one read error.
    const auto cipher = flag ? in.readString() : std::nullopt;
    const auto version = cipher ? in.readInt() : std::nullopt;
    if (!version) return Failure{BackupReadError()};
    header.hasPassword = *flag;
    header.version = *version;
    if (header.version >= SafeBackupVersion)
        header.keyCheck = *cipher;
    else
        header.password = KeyCrypt(*cipher, Keys().backup, 'x');
    // The version is refused after the second item is read but before the kinds text, which a
    // newer version might lay out differently.
    if (const QString refused = BackupVersionError(header.version); !refused.isEmpty())
        return Failure{refused};
    const auto kindsText = in.readString();
    const auto kinds = kindsText ? ParseKinds(*kindsText) : std::nullopt;
    if (!kinds) return Failure{BackupReadError()};
    header.kinds = *kinds;
    return header;
}

std::optional<Recordset> ReadTable(TaggedReader& in) {
    const auto blob = in.readBlob();
    if (!blob) return std::nullopt;
    QString why;
    // The reason from fromBytes is not passed on; any table that does not decode becomes the
    // general read error.
    return Recordset::fromBytes(*blob, &why);
}

}  // namespace

Result<BackupHeader> ReadBackupHeader(QByteArrayView data) {
    TaggedReader in(data);
    return ReadHeader(in);
}

Result<BackupContents> ReadBackup(QByteArrayView data) {
    TaggedReader in(data);
    auto header = ReadHeader(in);
    if (!header) return Failure{header.message()};
    BackupContents contents;
    contents.hasPassword = header->hasPassword;
    contents.password = header->password;
    contents.keyCheck = header->keyCheck;
    contents.version = header->version;
    contents.kinds = header->kinds;
    if (contents.version >= 3) {
        contents.categories = ReadTable(in);
        if (!contents.categories) return Failure{BackupReadError()};
    }
    for (int kind : contents.kinds) {
        const auto marker = in.readInt();
        // Each kind's index is repeated before its tables and must equal the next entry of the
        // kinds list, so tables that slid out of line are caught.
        if (!marker || *marker != kind) return Failure{BackupReadError()};
        for (int t = 0; t < TablesOfKind(kind); ++t) {
            auto table = ReadTable(in);
            if (!table) return Failure{BackupReadError()};
            contents.tables[kind].append(std::move(*table));
        }
    }
    return contents;
}

// ---- the key of a backup of the password safe -------------------------------------------

namespace {

// "$pxb$1$<passes>$<memory>$<salt>$<sealed check>", Base64 where binary.
const QString CheckPrefix = QStringLiteral("$pxb$1$");
const QByteArray CheckText = QByteArrayLiteral("pxa backup key");
const QByteArray CheckData = QByteArrayLiteral("pxa/backup/1/check");
const QString CellPrefix = QStringLiteral("b1:");

// The row id ends the data string, so a sealed cell opens only with the id of the row it was
// sealed for.
QByteArray CellData(qint64 rowId) {
    return QByteArrayLiteral("pxa/backup/1/tblPrivate/") + QByteArray::number(rowId);
}

// Decoding aborts on any character outside Base64 rather than skipping it, so damaged text fails.
std::optional<QByteArray> FromBase64(const QString& text) {
    const auto bytes =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) return std::nullopt;
    return *bytes;
}

}  // namespace

Result<BackupKey> MakeBackupKey(const QString& password) {
    // A new random salt per call gives two backups with the same password different key checks and
    // keys.
    const QByteArray salt = RandomBytes(SecretKey::SaltBytes);
    const PasswordHashLimits limits = CurrentPasswordHashLimits();
    BackupKey made;
    made.key = SecretKey::fromPassword(password, salt, limits);
    if (made.key.isNull()) return Failure{Tr("内存不足，无法加密备份，请关闭一些程序后重试！")};
    // The cost and salt are stored in the check, so CheckBackupPassword can derive the same key
    // later even if the program's current limits change.
    made.keyCheck = CheckPrefix + QString::number(limits.ops) + u'$' +
                    QString::number(limits.memory) + u'$' + QString::fromLatin1(salt.toBase64()) +
                    u'$' + QString::fromLatin1(Seal(made.key, CheckText, CheckData).toBase64());
    return made;
}

Result<BackupPasswordCheck> CheckBackupPassword(const BackupHeader& header, const QString& typed) {
    BackupPasswordCheck check;
    if (header.version < SafeBackupVersion) {
        // Without a password any typed text is right; with one, the deciphered password is
        // compared as text.
        check.right = !header.hasPassword || typed == header.password;
        return check;
    }
    // Missing fields come back from value() as empty strings, so a short check fails the tests
    // below instead of reading past the list.
    const QStringList parts = header.keyCheck.mid(CheckPrefix.size()).split(u'$');
    bool opsOk = false, memoryOk = false;
    const PasswordHashLimits limits = {parts.value(0).toULongLong(&opsOk),
                                       parts.value(1).toULongLong(&memoryOk)};
    const auto salt = FromBase64(parts.value(2));
    const auto sealed = FromBase64(parts.value(3));
    // A cost beyond the program's own is refused before it could take minutes and gigabytes.
    if (!header.keyCheck.startsWith(CheckPrefix) || parts.size() != 4 || !opsOk || !memoryOk ||
        !WithinPasswordHashLimits(limits) || !salt || salt->size() != SecretKey::SaltBytes ||
        !sealed)
        return Failure{BackupReadError()};
    SecretKey key = SecretKey::fromPassword(typed, *salt, limits);
    if (key.isNull()) return Failure{Tr("内存不足，无法检查备份密码，请关闭一些程序后重试！")};
    // A wrong password is not a Failure: right stays false and no key is returned; only the exact
    // CheckText counts.
    if (Open(key, *sealed, CheckData) == std::optional<QByteArray>(CheckText)) {
        check.right = true;
        check.key = std::move(key);
    }
    return check;
}

QString SealBackupPassword(const SecretKey& key, qint64 rowId, const QString& password) {
    // The prefix marks the sealed form, and OpenBackupPassword refuses a cell without it.
    return CellPrefix + QString::fromLatin1(SealText(key, password, CellData(rowId)).toBase64());
}

std::optional<QString> OpenBackupPassword(const SecretKey& key, qint64 rowId, const QString& cell) {
    if (!cell.startsWith(CellPrefix)) return std::nullopt;
    const auto bytes = FromBase64(cell.mid(CellPrefix.size()));
    if (!bytes) return std::nullopt;
    return OpenText(key, *bytes, CellData(rowId));
}
