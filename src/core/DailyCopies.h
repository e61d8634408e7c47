#pragma once
// Where the daily copies of a data folder lie and which of them can be used: the tray program
// copies the database, the credential file and the keys once a day into
// Backup/YYYY-MM-DD/ inside the data folder. The data module names the newest usable one when
// the database is damaged or gone; making, pruning and restoring them is the backup
// subsystem's.

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

struct DailyCopyInfo {
    QDate day;
    QString folder;       // absolute, without a trailing "/"
    bool intact = false;  // its database opens, every page checks out and it has our tables
    qint64 bytes = 0;     // the size of its database
};

// DataPath + "Backup" (no trailing "/").
QString DailyCopiesFolder(const QString& dataPath);
// The day folders of the data folder (named YYYY-MM-DD, a real date), oldest first; other
// entries of Backup/ are not copies. `checkIntact` opens each database, read only.
QList<DailyCopyInfo> ListDailyCopies(const QString& dataPath, bool checkIntact = true);
// Whether `databaseFile` is a database of this program that SQLite finds undamaged. Opened
// as immutable: nothing is written beside it, not even a lock.
bool DatabaseFileIsIntact(const QString& databaseFile);
// The newest day folder whose database is intact, if any.
std::optional<DailyCopyInfo> NewestIntactDailyCopy(const QString& dataPath);

// How to go back to `copy` from a terminal, for messages: the pxa-cli command line with the
// data folder quoted for a POSIX shell.
QString DailyRestoreCommand(const QString& dataPath, QDate day);
