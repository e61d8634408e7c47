#include "Vault.h"

#include "core/Ciphers.h"
#include "core/DMUnit.h"
#include "core/DailyCopies.h"
#include "core/DataFolder.h"
#include "core/Sql.h"
#include "core/SqlScript.h"
#include "core/Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <utility>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("Vault", text);
}

constexpr int KeyVersion = 1;
const QString Prefix = QStringLiteral("v1:");

// What is bound to a sealed key and to a sealed password: what they are and whose.
QByteArray WrapData(int userId) {
    return QByteArrayLiteral("pxa/tblVault/1/") + QByteArray::number(userId);
}
QByteArray EntryData(int userId, qint64 entryId) {
    return QByteArrayLiteral("pxa/tblPrivate/1/") + QByteArray::number(userId) + '/' +
           QByteArray::number(entryId);
}

Failure NoMemory() {
    return Failure{Tr("内存不足，无法打开密码保管箱，请关闭一些程序后重试！")};
}

Failure DamagedKey() {
    return Failure{Tr("密码保管箱的密钥记录已损坏，无法打开密码保管箱。")};
}

// The key row of a user as stored.
struct StoredKey {
    int version = 0;
    PasswordHashLimits limits;
    QByteArray salt;
    QByteArray sealed;
};

Result<std::optional<StoredKey>> ReadStoredKey(QSqlDatabase db, int userId) {
    auto q = ExecOn(db,
                    QStringLiteral("Select FVersion, FOpsLimit, FMemLimit, FSalt, FKey From "
                                   "tblVault Where FUserID=?"),
                    {userId});
    if (!q) return Failure{q.message()};
    if (!q->next()) return std::optional<StoredKey>();
    StoredKey k;
    k.version = q->value(0).toInt();
    k.limits = {q->value(1).toULongLong(), q->value(2).toULongLong()};
    k.salt = q->value(3).toByteArray();
    k.sealed = q->value(4).toByteArray();
    return std::optional<StoredKey>(std::move(k));
}

// The vault key in `stored`, opened with `password`; a null key for a wrong password.
Result<SecretKey> OpenStoredKey(const StoredKey& stored, int userId, const QString& password) {
    // A cost beyond the program's own is refused before it could take minutes and gigabytes.
    if (stored.version != KeyVersion || !WithinPasswordHashLimits(stored.limits) ||
        stored.salt.size() != SecretKey::SaltBytes)
        return DamagedKey();
    const SecretKey wrapping = SecretKey::fromPassword(password, stored.salt, stored.limits);
    if (wrapping.isNull()) return NoMemory();
    return OpenKey(wrapping, stored.sealed, WrapData(userId));
}

// Writes `key` wrapped under `password` with the program's cost now: a new row, or the
// user's row replaced.
Status StoreKey(QSqlDatabase db, int userId, const SecretKey& key, const QString& password,
                bool replace) {
    const QByteArray salt = RandomBytes(SecretKey::SaltBytes);
    const PasswordHashLimits limits = CurrentPasswordHashLimits();
    const SecretKey wrapping = SecretKey::fromPassword(password, salt, limits);
    if (wrapping.isNull()) return NoMemory();
    const QByteArray sealed = SealKey(wrapping, key, WrapData(userId));
    const QString sql = replace
                            ? QStringLiteral(
                                  "Update tblVault Set FVersion=?, FOpsLimit=?, FMemLimit=?, "
                                  "FSalt=?, FKey=? Where FUserID=?")
                            : QStringLiteral(
                                  "Insert Into tblVault (FVersion, FOpsLimit, FMemLimit, FSalt, "
                                  "FKey, FUserID) Values (?,?,?,?,?,?)");
    auto q = ExecOn(
        db, sql,
        {KeyVersion, qulonglong(limits.ops), qulonglong(limits.memory), salt, sealed, userId});
    if (!q) return q.status();
    if (q->numRowsAffected() != 1) return DamagedKey();
    return {};
}

const QString OldRows = QStringLiteral(
    "From tblPrivate Where FUserID=? And (FPw Is Null Or substr(FPw, 1, 3) <> 'v1:')");

// Seals the user's old-form rows in `db` under the vault, inside the caller's transaction;
// answers how many there were.
Result<int> ConvertRows(QSqlDatabase db, const Vault& vault) {
    auto q = ExecOn(db, QStringLiteral("Select FID, FPw ") + OldRows, {vault.userId()});
    if (!q) return Failure{q.message()};
    QList<std::pair<qint64, QString>> rows;
    while (q->next()) rows.append({q->value(0).toLongLong(), q->value(1).toString()});
    q->finish();
    for (const auto& [id, stored] : rows) {
        const auto password = vault.open(id, stored);
        if (!password) return Failure{password.message()};
        const auto sealed = vault.seal(id, *password);
        if (!sealed) return Failure{sealed.message()};
        const auto updated =
            ExecOn(db, QStringLiteral("Update tblPrivate Set FPw=? Where FID=?"), {*sealed, id});
        if (!updated) return Failure{updated.message()};
    }
    return int(rows.size());
}

// The data folder of the database `db` is open on, with a trailing "/".
QString DataFolderOf(QSqlDatabase db) {
    return WithTrailingSlash(QFileInfo(db.databaseName()).absolutePath());
}

// The copies of the data folder kept under Backup/ (the daily copies, and the files a restore
// moved aside) were taken before the conversion and still hold the user's passwords in the
// old form, which the key in keys.ini deciphers. They get the same conversion, with the
// user's wrapped key, and keep their time stamps (pruning goes by them). A copy that already
// holds a key for the user was taken after its conversion. Best effort: a copy that cannot be
// written stays as it is.
void ConvertCopies(QSqlDatabase db, const Vault& vault) {
    const auto stored = ReadStoredKey(db, vault.userId());
    if (!stored || !*stored) return;
    const QDir backups(DailyCopiesFolder(DataFolderOf(db)));
    for (const QString& folder : backups.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString file = backups.filePath(folder) + QStringLiteral("/data.db");
        if (!QFileInfo(file).isFile()) continue;
        const QDateTime written = GetFileDateTime(file, 2);
        const QString name = QStringLiteral("vault-copy-") + folder;
        {
            QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            copy.setDatabaseName(file);
            copy.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            const auto count = [&](const QString& sql) {
                auto q = ExecOn(copy, sql, {vault.userId()});
                return q && q->next() ? q->value(0).toInt() : -1;
            };
            bool changed = false;
            if (copy.open() && CheckSchema(copy, nullptr) &&
                count(QStringLiteral("Select Count(*) ") + OldRows) > 0) {
                QSqlQuery(copy).exec(QStringLiteral("PRAGMA secure_delete = ON"));
                QSqlError error;
                if (UpgradeDatabase(copy, &error) &&
                    count(QStringLiteral("Select Count(*) From tblVault Where FUserID=?")) == 0) {
                    Transaction transaction(copy);
                    const StoredKey& k = **stored;
                    changed =
                        transaction.began() &&
                        ExecOn(copy,
                               QStringLiteral("Insert Into tblVault (FUserID, FVersion, FOpsLimit, "
                                              "FMemLimit, FSalt, FKey) Values (?,?,?,?,?,?)"),
                               {vault.userId(), k.version, qulonglong(k.limits.ops),
                                qulonglong(k.limits.memory), k.salt, k.sealed})
                            .ok() &&
                        ConvertRows(copy, vault).ok() && transaction.commit().ok();
                }
            }
            copy.close();
            if (changed && written.isValid()) SetFileDateTime(file, 2, written);
        }
        QSqlDatabase::removeDatabase(name);
    }
}

}  // namespace

bool IsVaultForm(const QString& stored) {
    return stored.startsWith(Prefix);
}

Vault::Vault(QSqlDatabase db, int userId, QString legacyKey, QObject* parent)
    : QObject(parent), db_(std::move(db)), userId_(userId), legacyKey_(std::move(legacyKey)) {}

Vault::~Vault() {
    key_.clear();
}

Failure Vault::lockedFailure() {
    return Failure{Tr("密码保管箱已锁定，请重新输入附加密码后再试。")};
}

Result<bool> Vault::exists() const {
    const auto stored = ReadStoredKey(db_, userId_);
    if (!stored) return Failure{stored.message()};
    return stored->has_value();
}

void Vault::lock() {
    if (key_.isNull()) return;
    key_.clear();
    emit locked();
}

Result<Vault::Unlocking> Vault::unlock(const QString& password, TDM& credentials) {
    lock();
    const auto stored = ReadStoredKey(db_, userId_);
    if (!stored) return Failure{stored.message()};
    if (!*stored) {
        // The first opening since the update: the credential file knows the password.
        if (!credentials.HasExtPassword(userId_) ||
            (password.isEmpty() && credentials.CheckUserExtPassword(userId_, password)))
            return Unlocking::NeedsPassword;
        if (!credentials.CheckUserExtPassword(userId_, password)) return Unlocking::WrongPassword;
        key_ = SecretKey::random();
        if (key_.isNull()) return NoMemory();
        const auto converted = makeKey(password, nullptr);
        if (!converted) return Failure{converted.message()};
        return Unlocking::Unlocked;
    }
    auto key = OpenStoredKey(**stored, userId_, password);
    if (!key) return Failure{key.message()};
    if (key->isNull()) return Unlocking::WrongPassword;
    key_ = std::move(*key);
    // Wrapped when the program asked for less work (an older version, a test build): wrapped
    // again now that the password is at hand. Should that fail, the old wrapping still works.
    const PasswordHashLimits now = CurrentPasswordHashLimits();
    if ((**stored).limits.ops < now.ops || (**stored).limits.memory < now.memory)
        (void)StoreKey(db_, userId_, key_, password, true);
    Transaction transaction(db_);
    Status began = transaction.began();
    const auto converted = began ? convertOldRows() : Result<int>(Failure{began.message()});
    const Status done = converted ? transaction.commit() : converted.status();
    if (!done) {
        key_.clear();
        return Failure{done.message()};
    }
    afterConversion(*converted);
    return Unlocking::Unlocked;
}

Result<int> Vault::convertOldRows() const {
    return ConvertRows(db_, *this);
}

void Vault::afterConversion(int converted) const {
    // The old texts must not linger in the log, nor in the copies of the data folder.
    if (converted <= 0) return;
    CheckpointDatabase(db_);
    ConvertCopies(db_, *this);
}

Status Vault::create(const QString& password, TDM& credentials) {
    if (password.isEmpty()) return Failure{Tr("附加密码不能为空！")};
    const auto there = exists();
    if (!there) return there.status();
    if (*there) return Failure{Tr("这个用户的密码保管箱已经设置了附加密码。")};
    lock();
    return makeKey(password, &credentials).status();
}

Result<int> Vault::makeKey(const QString& password, TDM* setPassword) {
    key_ = SecretKey::random();
    if (key_.isNull()) return NoMemory();
    Transaction transaction(db_);
    Status made = transaction.began();
    if (made) made = StoreKey(db_, userId_, key_, password, false);
    Result<int> converted = made ? convertOldRows() : Result<int>(Failure{made.message()});
    made = converted.status();
    // The credential file last: should it fail, the transaction leaves no key behind.
    if (made && setPassword) made = setPassword->SetUserExtPassword(userId_, password);
    if (made) made = transaction.commit();
    if (!made) {
        key_.clear();
        return Failure{made.message()};
    }
    afterConversion(*converted);
    return converted;
}

Result<QString> Vault::seal(qint64 entryId, const QString& password) const {
    if (key_.isNull()) return lockedFailure();
    const QByteArray sealed = SealText(key_, password, EntryData(userId_, entryId));
    return Prefix + QString::fromLatin1(sealed.toBase64());
}

Result<QString> Vault::open(qint64 entryId, const QString& stored) const {
    // The old form needs only the key of keys.ini (which is why it goes).
    if (!IsVaultForm(stored)) {
        // The old form is hexadecimal digits only; a text with another version prefix ("b1:"
        // of a backup file, or of a later version) is not ours to decipher.
        if (stored.contains(u':'))
            return Failure{Tr("这个账号的密码无法解密：保存的数据已损坏，或不属于这个账号。")};
        if (!stored.trimmed().isEmpty() && legacyKey_.isEmpty())
            return Failure{Tr("密码保管箱的旧密钥不可用（keys.ini），无法读取旧版本保存的密码。")};
        return HexCrypt(stored, legacyKey_, 'x');
    }
    if (key_.isNull()) return lockedFailure();
    const auto bytes = QByteArray::fromBase64Encoding(stored.mid(Prefix.size()).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    std::optional<QString> password;
    if (bytes) password = OpenText(key_, *bytes, EntryData(userId_, entryId));
    if (!password)
        return Failure{Tr("这个账号的密码无法解密：保存的数据已损坏，或不属于这个账号。")};
    return *password;
}

std::unique_ptr<Vault> UserVault(int userId) {
    return std::make_unique<Vault>(ACMain(), userId);
}

Status MoveSafeEntries(const Vault& from, const Vault& to) {
    if (!to.isUnlocked()) return Vault::lockedFailure();
    auto q =
        ExecOn(from.database(), QStringLiteral("Select FID, FPw From tblPrivate Where FUserID=?"),
               {from.userId()});
    if (!q) return q.status();
    QList<std::pair<qint64, QString>> rows;
    while (q->next()) rows.append({q->value(0).toLongLong(), q->value(1).toString()});
    q->finish();
    for (const auto& [id, stored] : rows) {
        const auto password = from.open(id, stored);
        if (!password) return Failure{password.message()};
        const auto sealed = to.seal(id, *password);
        if (!sealed) return Failure{sealed.message()};
        const auto moved = ExecOn(
            to.database(), QStringLiteral("Update tblPrivate Set FUserID=?, FPw=? Where FID=?"),
            {to.userId(), *sealed, id});
        if (!moved) return moved.status();
    }
    return {};
}

Result<ExtPasswordChange> ChangeExtPassword(QSqlDatabase db, int userId, const QString& original,
                                            const QString& fresh, TDM& credentials) {
    const auto stored = ReadStoredKey(db, userId);
    if (!stored) return Failure{stored.message()};
    if (!*stored) {
        // No key yet: the first opening makes it under the password of that day.
        if (!credentials.CheckUserExtPassword(userId, original))
            return ExtPasswordChange::WrongOriginal;
        if (Status set = credentials.SetUserExtPassword(userId, fresh); !set)
            return Failure{set.message()};
        return ExtPasswordChange::Changed;
    }
    auto key = OpenStoredKey(**stored, userId, original);
    if (!key) return Failure{key.message()};
    if (key->isNull()) return ExtPasswordChange::WrongOriginal;
    if (fresh.isEmpty()) return ExtPasswordChange::EmptyRefused;
    // Only the wrapping changes; the entries stay sealed under the same vault key.
    Transaction transaction(db);
    Status changed = transaction.began();
    if (changed) changed = StoreKey(db, userId, *key, fresh, true);
    if (changed) changed = credentials.SetUserExtPassword(userId, fresh);
    if (!changed) return Failure{changed.message()};
    if (Status committed = transaction.commit(); !committed) {
        // The key stays wrapped under the old password: so must the credential file.
        (void)credentials.SetUserExtPassword(userId, original);
        return Failure{committed.message()};
    }
    return ExtPasswordChange::Changed;
}

void CheckpointDatabase(QSqlDatabase db) {
    QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}
