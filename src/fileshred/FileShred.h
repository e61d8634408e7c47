#pragma once
// The file shredder's work: one file overwritten with zeros over its whole length, the data
// forced to the disk, the file renamed to a meaningless name in its folder and deleted.
//
// What this can promise depends on the storage: on a disk that writes in place the old
// contents are gone; solid-state disks and copy-on-write or journalling-data file systems may
// write the zeros elsewhere and keep the old blocks until they reuse them (the help says so).

#include "core/Result.h"

#include <QString>

#include <functional>

// The first free name in the file's folder among "0.~pa" … "9.~pa", then "0.~p~" … "9.~p~";
// empty when all twenty are taken. A name taken by anything at all (a folder, a dangling
// link) counts as taken.
QString ShredRenameTarget(const QString& filePath);

// Gives the owner write permission when the file lacks it (the read-only mark of this
// platform); the other permission bits stay.
Status ClearReadOnly(const QString& filePath);

// What to tell before shredding a file whose data has other names too (hard links): the
// zeros reach them, and they stay. Empty when the file has no other name.
QString ShredLinkWarning(const QString& filePath);

struct ShredJob {
    QString file;
    QString renameTarget;  // empty: deleted under its own name
};

struct ShredOutcome {
    Status status;         // a failure says what was done and what was not
    bool renamed = false;  // it was deleted under the rename target
    bool deleted = false;  // no name of the file is left in its folder
};

// Bytes zeroed of the whole length; called from the thread doing the work.
using ShredProgress = std::function<void(qint64 done, qint64 total)>;

// Zeroes the stretches that hold data (holes of a sparse file stay holes), syncs, renames
// and deletes. Symbolic links and anything but a regular file are refused untouched. A file
// that another program holds locked is refused untouched. When the rename fails (the name
// was taken meanwhile, the file system refuses), the file is deleted under its own name.
ShredOutcome ShredFile(const ShredJob& job, const ShredProgress& progress = {});

// The file-manager action "用文件删除助手彻底删除(&D)", which starts this program with "/FileClr"
// and the clicked file: whether this build offers such actions at all, and the action routine
// (query only: whether it exists; else it is made or removed and the outcome shown).
bool ShredderVerbAvailable();
bool RegisterShredderVerb(bool queryOnly, bool enable);
