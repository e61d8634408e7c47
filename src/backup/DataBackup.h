#pragma once
// Backing up the signed-in user's records into a backup file, and adding a backup's records to
// them again. Restoring never deletes or replaces: it appends rows for the user, merges
// categories by name and maps the backup's record ids to the new ones, all in one transaction.

#include "BackupFile.h"

#include <QString>

#include <functional>

class Vault;

// The backup of `kinds` of `userId`'s records, protected by `password` when `hasPassword`.
// All tables are read in one read transaction: rows that other programs write meanwhile are
// wholly in the backup or not at all (no record without its category, no action without its
// reminder). The password safe needs a password and the user's safe unlocked in `safe`: its
// passwords are opened there and sealed under the key of the backup password (version 4).
Result<BackupContents> CollectBackup(int userId, const QList<int>& kinds, bool hasPassword,
                                     const QString& password, const Vault* safe = nullptr);
// Writes the file beside its final place and renames it over, so that a failed backup never
// leaves a truncated file where an old backup was. The file is readable by its owner only,
// and a backup larger than BackupSizeLimit() is refused (it could not be read back).
Status SaveBackupFile(const QString& path, const BackupContents& contents);
Status CreateBackupFile(const QString& path, int userId, const QList<int>& kinds, bool hasPassword,
                        const QString& password, const Vault* safe = nullptr);

// The whole file, read into memory once its start has been found to be a backup's header (a
// file beyond BackupSizeLimit() is refused before anything is read).
Result<QByteArray> ReadBackupBytes(const QString& path);
// Reads only the start of the file.
Result<BackupHeader> ReadBackupFileHeader(const QString& path);
Result<BackupContents> ReadBackupFile(const QString& path);

// How many rows each table of a backup holds, for inspection.
struct BackupTableCount {
    QString table;
    int rows = 0;
};
QList<BackupTableCount> CountBackupRows(const BackupContents& contents);

// Whether restoring the backup needs the restoring user's safe unlocked: it holds safe rows.
bool HoldsSafeRows(const BackupContents& contents);

// Appends the backup's records to `userId`'s, all or nothing. Safe rows need the user's safe
// unlocked in `safe`, and in a version 4 backup the key of its password (CheckBackupPassword):
// their passwords are opened and sealed anew for the user. Those of earlier versions, in the
// old form, are deciphered with the key of keys.ini first.
Status RestoreBackup(const BackupContents& contents, int userId, const Vault* safe = nullptr,
                     const SecretKey* backupKey = nullptr);

// Test seam: runs after each table a backup has read, inside its read transaction (for
// writing from another connection in between). Empty switches it off.
void SetBackupTableHookForTests(std::function<void()> hook);
