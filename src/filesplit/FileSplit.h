#pragma once
// The file splitter's work: a file cut into numbered pieces of one size in a folder of their
// own, with two scripts beside them that join the pieces again — a batch file for the
// command interpreter of Windows ("copy /b") and a POSIX shell script ("cat").
//
// Sizes and offsets are 64-bit throughout, so files of any size split. Pieces are copied
// inside the kernel (copy_file_range) where the file systems allow it, else through one
// fixed buffer; holes of a sparse source stay holes in the pieces. Memory use does not grow
// with the file.

#include "core/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>

// The folder the pieces of `source` go to, with a trailing "/": the path without its
// extension ("/x/movie.avi" → "/x/movie/"). A name without an extension (README, .bashrc)
// would give the file's own path, so its pieces go to "README_split/" beside it.
QString SplitOutputFolder(const QString& source);
// The name the pieces and scripts are named after: the file's name without its folder.
QString SplitBaseName(const QString& source);
// Piece `number` (from 1): the base name with its extension replaced by "." and the number,
// at least three digits ("movie.001", "movie.1000", "README.001").
QString PieceName(const QString& baseName, qint64 number);
// How many pieces `fileSize` bytes give in pieces of `pieceSize` (a short last piece counts;
// an exact multiple gives no empty piece).
qint64 PieceCount(qint64 fileSize, qint64 pieceSize);

// The file the scripts join the pieces into: the base name, unless that names one of the
// pieces or scripts as well (a file that is itself a numbered piece, "backup.7z.001", whose
// first piece is "backup.7z.001" again), where joining would overwrite a piece before reading
// it. Then "_joined" goes before the extension: "backup.7z_joined.001".
QString JoinTargetName(const QString& baseName, qint64 pieces);
// Whether two names in one folder name the same file on Windows, where case does not count
// and trailing dots and blanks are dropped; names that are equal here are equal there too.
bool SameFileName(const QString& a, const QString& b);

// The batch file "baseName.bat": one line without a line end,
//   copy /b "movie.001"+"movie.002" "movie.avi"
// in GBK, what the command interpreter of a Chinese Windows reads. A failure when a name has
// characters GBK cannot hold.
Result<QByteArray> BatchJoinScript(const QString& baseName, qint64 pieces);
// The shell script "baseName.sh" (UTF-8): joins the pieces with cat in its own folder, however
// it is started, and exits non-zero when a piece is missing.
QByteArray ShellJoinScript(const QString& baseName, qint64 pieces);
QString BatchScriptName(const QString& baseName);  // "movie.avi.bat"
QString ShellScriptName(const QString& baseName);  // "movie.avi.sh"

struct SplitJob {
    QString source;        // the file to split
    QString outputFolder;  // existing folder, with a trailing "/"
    QString baseName;      // see SplitBaseName
    qint64 pieceSize = 0;  // bytes, at least 1
};

struct SplitOutcome {
    Status status;             // a failure names what could not be read or written, and why
    qint64 piecesWritten = 0;  // complete pieces on disk
    bool stopped = false;      // stopped on request after a piece; no scripts written
    QString joinTarget;        // the name the scripts join into (see JoinTargetName)
};

// Bytes done of the whole file; called from the thread doing the work.
using SplitProgress = std::function<void(qint64 done, qint64 total)>;

// Writes every piece, then both scripts (each atomically). `stop`, when set, ends the work
// after the piece being written. A piece that fails is removed, so no half-written piece is
// left; pieces written before it stay, and no script is written. Nothing is forced to the
// disk: the source is never changed, so a crash loses nothing that is not still there.
SplitOutcome SplitFile(const SplitJob& job, const std::atomic_bool* stop = nullptr,
                       const SplitProgress& progress = {});

// The file-manager action "用文件分割助手分割(&S)", which starts this program with "/FileSP" and
// the clicked file: whether this build offers such actions at all, and the action routine
// (query only: whether it exists; else it is made or removed and the outcome shown).
bool SplitterVerbAvailable();
bool RegisterSplitterVerb(bool queryOnly, bool enable);
