#pragma once
// The backup file: a sequence of tagged values.
//
//   Boolean      0x08 false, 0x09 true
//   integer      0x02 i8, 0x03 i16, 0x04 i32 (little-endian; always the shortest form written)
//   string       0x06 u8 length + ASCII, 0x0C u32 length + ASCII, 0x14 u32 length + UTF-8
//   blob         an integer byte count, then the bytes
//
// File: password flag, enciphered password, version, the kinds ("0;2;3"), from version 3 the
// user's categories, then per kind its index and its tables, each a Recordset blob.
//
// A backup of the password safe is version 4: its password is required, and in place of the
// enciphered password the second item holds what checks it (the Argon2id cost and salt of the
// key derived from it, and a short text sealed under that key). The passwords of the safe's
// rows are sealed under that key too ("b1:…"), never under the user's own vault key, so that
// the backup can be restored by another user or in another installation. Nothing in the file
// gives the backup password or the passwords back without the backup password.

#include "core/Recordset.h"
#include "core/Result.h"
#include "core/SecretKey.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class TaggedWriter {
public:
    void writeBool(bool value);
    void writeInt(qint32 value);
    void writeString(const QString& value);
    void writeBlob(const QByteArray& bytes);
    const QByteArray& bytes() const { return out_; }

private:
    QByteArray out_;
};

// Reads tagged values from bytes that may be damaged or hostile: a length never reaches past
// the end, a wrong tag is an error, nothing is allocated beyond what the input holds.
class TaggedReader {
public:
    explicit TaggedReader(QByteArrayView data) : data_(data) {}
    std::optional<bool> readBool();
    std::optional<qint32> readInt();
    std::optional<QString> readString();
    std::optional<QByteArrayView> readBlob();
    bool atEnd() const { return pos_ >= data_.size(); }

private:
    std::optional<QByteArrayView> take(qint64 count);
    QByteArrayView data_;
    qint64 pos_ = 0;
};

// The five kinds of data a backup may hold, by index.
enum BackupKind {
    WorkLogKind = 0,
    PasswordKind = 1,
    ContactsKind = 2,
    RemindersKind = 3,
    UrlsKind = 4
};
inline constexpr int BackupKindCount = 5;
inline constexpr int BackupVersion = 3;      // written without the password safe
inline constexpr int SafeBackupVersion = 4;  // written with it; the newest version read

// What a backup file holds, read whole.
struct BackupContents {
    bool hasPassword = false;
    QString password;  // deciphered (before version 4; empty in a version 4 file)
    QString keyCheck;  // version 4: the second item
    int version = BackupVersion;
    QList<int> kinds;                     // ascending
    std::optional<Recordset> categories;  // version 3 and later
    // Per kind its tables in file order: one, or two for reminders (warns, actions) and
    // URLs (classes, addresses).
    QList<Recordset> tables[BackupKindCount];
};

// The start of a backup: enough to ask for its password and show its kinds.
struct BackupHeader {
    bool hasPassword = false;
    QString password;  // before version 4
    QString keyCheck;  // version 4
    int version = 0;
    QList<int> kinds;
};

// The key a backup of the password safe seals its passwords under, made from the backup
// password with a new salt; `keyCheck` is the text the file carries for checking it.
struct BackupKey {
    SecretKey key;
    QString keyCheck;
};
Result<BackupKey> MakeBackupKey(const QString& password);

// Whether `typed` is the backup's password (compared as stored before version 4; for version
// 4 the key is derived and checked, one Argon2id derivation). A right password of a version 4
// backup comes with its key.
struct BackupPasswordCheck {
    bool right = false;
    SecretKey key;  // version 4
};
Result<BackupPasswordCheck> CheckBackupPassword(const BackupHeader& header, const QString& typed);

// A safe row's password as a version 4 backup holds it, bound to the row's id in the file;
// and back. Nothing when it does not open.
QString SealBackupPassword(const SecretKey& key, qint64 rowId, const QString& password);
std::optional<QString> OpenBackupPassword(const SecretKey& key, qint64 rowId, const QString& cell);

// The kinds text "0;2;3": the indices in ascending order; nullopt when it is not that.
std::optional<QList<int>> ParseKinds(const QString& text);
QString KindsText(const QList<int>& kinds);

QByteArray WriteBackup(const BackupContents& contents);
// Errors read "读取备份文件出错！"; a version the program does not know is refused with its
// own message.
Result<BackupHeader> ReadBackupHeader(QByteArrayView data);
Result<BackupContents> ReadBackup(QByteArrayView data);

// The largest backup file the program writes, and so the largest it reads back: one limit on
// both sides, so that no backup is made that cannot be restored.
qint64 BackupSizeLimit();
// Tests lower the limit instead of making files of a gigabyte; 0 restores it.
void SetBackupSizeLimitForTests(qint64 bytes);
// "备份数据太大…" for a backup of `size` bytes made of the user's records (of at least `size`
// bytes when `atLeast`: found before the whole backup was made).
QString BackupTooLargeToWrite(qint64 size, bool atLeast = false);
// The refusal of a file of `size` bytes beyond the limit.
QString BackupTooLargeToRead(const QString& path, qint64 size);

// The version messages.
QString BackupVersionError(int version);  // empty when the version can be read
QString BackupReadError();
