#pragma once
// The password safe's key of one user. Each user's safe has a random 32-byte vault key; the
// database holds it only wrapped (tblVault: sealed under the Argon2id key of the user's
// additional password), and memory holds it only while the safe is unlocked, in guarded
// memory that is wiped when it locks. Every entry's password is sealed under the vault key
// with the entry's id and owner bound to it, so that a stored text copied into another row or
// to another user does not open.
//
// A Vault object is the safe of one user on one connection. Whoever holds one (the list
// window, its editor, a restore) watches locked(): the safe locks on its own (idle time, the
// screen lock, the program ending), and every holder then lets go of what it showed.

#include "core/Keys.h"
#include "core/Result.h"
#include "core/SecretKey.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class TDM;

// Whether a stored password is in the vault's form ("v1:…"); anything else is the hexadecimal
// form of earlier versions (or empty), read with HexCrypt under the key of keys.ini.
bool IsVaultForm(const QString& stored);

class Vault : public QObject {
    Q_OBJECT
public:
    // The safe of `userId` in `db`, locked. `legacyKey` deciphers the stored passwords of
    // earlier versions.
    Vault(QSqlDatabase db, int userId, QString legacyKey = Keys().pwSafe,
          QObject* parent = nullptr);
    // Locks.
    ~Vault() override;

    int userId() const { return userId_; }
    QSqlDatabase database() const { return db_; }
    bool isUnlocked() const { return !key_.isNull(); }

    // Whether the user's vault key is stored (the safe was opened once by this version).
    Result<bool> exists() const;

    enum class Unlocking {
        Unlocked,
        WrongPassword,
        // The user has no additional password yet (or an empty one): set one with create().
        NeedsPassword,
    };
    // Unlocks with the user's additional password: one Argon2id derivation when the key is
    // stored. When it is not yet (the first opening after the update), `password` is checked
    // against the credential file and the key is made then. Entries still in the old form are
    // converted in the same transaction, and afterwards in the daily copies of the data folder
    // too. A key stored with a smaller cost than the program uses now is wrapped again.
    Result<Unlocking> unlock(const QString& password, TDM& credentials);
    // First use by a user without an additional password: sets `password` (not empty) as the
    // additional password and makes the key, which stays unlocked.
    Status create(const QString& password, TDM& credentials);
    // Wipes the key; emits locked() when it was unlocked.
    void lock();

    // The stored text of `password` for the entry `entryId` of this user.
    Result<QString> seal(qint64 entryId, const QString& password) const;
    // The password that `stored` holds for the entry `entryId` of this user; a failure when it
    // does not open (taken from another row or user, or damaged), or when the vault is locked.
    // Old-form texts are deciphered as before, also while locked.
    Result<QString> open(qint64 entryId, const QString& stored) const;

    // "密码保管箱已锁定…": what operations on a locked safe answer.
    static Failure lockedFailure();

signals:
    void locked();

private:
    // A new key, stored wrapped under `password` with the old-form rows converted, in one
    // transaction (with the additional password set in the credential file when
    // `setPassword`); answers how many rows were converted.
    Result<int> makeKey(const QString& password, TDM* setPassword);
    Result<int> convertOldRows() const;
    void afterConversion(int converted) const;

    QSqlDatabase db_;
    int userId_;
    QString legacyKey_;
    SecretKey key_;
};

// The safe of `userId` on the program's connection, locked.
std::unique_ptr<Vault> UserVault(int userId);

// Gives the entries of `from`'s user to `to`'s, sealed anew for their new owner, inside the
// caller's transaction (merging users). Entries still in the old form need no unlocked `from`.
Status MoveSafeEntries(const Vault& from, const Vault& to);

// Changing a user's additional password.
enum class ExtPasswordChange {
    Changed,
    WrongOriginal,  // `original` is not the user's additional password
    EmptyRefused,   // the safe needs a password: the new one may not be empty
};
// Stores `fresh` as the additional password of `userId`: the credential file's hash and, when
// the user's safe has a key, the key wrapped anew (no entry changes), both or neither.
Result<ExtPasswordChange> ChangeExtPassword(QSqlDatabase db, int userId, const QString& original,
                                            const QString& fresh, TDM& credentials);

// Folds the write-ahead log into the database and empties it, so that what was deleted or
// replaced is not left in the log (best effort: a reader elsewhere may hold part of it).
void CheckpointDatabase(QSqlDatabase db);
