#pragma once
// The daily copy of the whole data folder: once a day the database (a consistent snapshot,
// also while the program writes), the credential file and the keys go into
// Backup/YYYY-MM-DD/ inside the data folder (core/DailyCopies.h lists them). Today's copy and
// those of the six newest past days are kept. A copy is restored by the program, never by
// copying files by hand: a write-ahead log left beside the database would be replayed onto
// the copy and damage it.

#include "core/DailyCopies.h"
#include "core/Result.h"

#include <QDate>
#include <QString>

inline constexpr int DailyCopiesKept = 7;

// The signed-in user's choice (the option DailyBackup).
bool DailyCopyEnabled();

// Makes the copy of `day` in `dataPath` unless it exists, then prunes. Opens a connection of
// its own, so it may run on a worker thread while the program writes. A failure leaves no
// half-made day folder behind. Folders and files are readable by their owner only.
//
// Pruning keeps `day`'s copy, and of the past days the six newest. Only real past days are
// pruned: a folder named after a later day (the clock was once set ahead) is neither counted
// nor deleted, and neither is a copy whose database was written on `day` or later, whatever
// its folder's name says.
Status MakeDailyCopy(const QString& dataPath, QDate day);

// Puts the copy of `day` in place of the data folder's database, credential file and keys.
// Refused while any program has the data folder open (DataFolderLock), or when the copy is
// damaged. The current files, with the database's -wal and -shm files, are moved aside into
// a new folder Backup/before-restore-YYYYMMDD-HHMMSS/, never overwritten; answers that
// folder. A failure puts everything back as it was.
Result<QString> RestoreDailyCopy(const QString& dataPath, QDate day);

// For the running tray program: restores the copy of `day` once the program has closed its
// database, tells the user how it went and starts the program again; asks the main form to
// close now. Check DM->dataFolderUsedElsewhere() first.
void RestoreDailyCopyAtExit(QDate day);
