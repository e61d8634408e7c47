#pragma once
// Backing up the signed-in user's records into a backup file, and adding a backup's records to
// them again. Restoring never deletes or replaces: it appends rows for the user, merges
// categories by name and maps the backup's record ids to the new ones, all in one transaction.

#include "BackupFile.h"

#include <QString>

// The backup of `kinds` of `userId`'s records, protected by `password` when `hasPassword`.
Result<BackupContents> CollectBackup(int userId, const QList<int>& kinds, bool hasPassword,
                                     const QString& password);
// Writes the file beside its final place and renames it over, so that a failed backup never
// leaves a truncated file where an old backup was.
Status SaveBackupFile(const QString& path, const BackupContents& contents);
Status CreateBackupFile(const QString& path, int userId, const QList<int>& kinds,
                        bool hasPassword, const QString& password);

// The whole file, read into memory (a backup is refused beyond Recordset::MaxFileBytes).
Result<QByteArray> ReadBackupBytes(const QString& path);
Result<BackupHeader> ReadBackupFileHeader(const QString& path);
Result<BackupContents> ReadBackupFile(const QString& path);

// How many rows each table of a backup holds, for inspection.
struct BackupTableCount {
    QString table;
    int rows = 0;
};
QList<BackupTableCount> CountBackupRows(const BackupContents& contents);

// Appends the backup's records to `userId`'s, all or nothing.
Status RestoreBackup(const BackupContents& contents, int userId);
