#pragma once
// The daily copy of the whole data folder: once a day the database (a consistent snapshot,
// also while the program writes), the credential file and the keys go into
// Backup/YYYY-MM-DD/ inside the data folder; the last seven days are kept.
//
// To restore one: end the program, copy the three files of a day back into the data folder.

#include "core/Result.h"

#include <QDate>
#include <QString>

inline constexpr int DailyCopiesKept = 7;

// The option that switches the copy off ("0"); on when unset.
inline constexpr char DailyCopyOption[] = "DailyBackup";
bool DailyCopyEnabled();

// Makes the copy of `day` in `dataPath` unless it exists, then drops all but the newest
// DailyCopiesKept days. Opens a connection of its own, so it may run on a worker thread while
// the program writes. A failure leaves no half-made day folder behind.
Status MakeDailyCopy(const QString& dataPath, QDate day);
