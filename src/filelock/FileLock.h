#pragma once
// The executable lock's work: a program file is replaced by the lock stub, the program's bytes
// compressed, and a trailer with the prompt and the enciphered password; unlocking puts the
// program back. The stub (src/stub) asks for the password when the locked file is started.
//
// The password in the trailer is hidden, not protected: its cipher and key sit in the same
// file, so anyone with the file and some patience can read it. The lock keeps a casual user
// from starting a program; it is no encryption (the help says so).
//
// Both jobs stream the new file beside the old one (a temporary name in the same folder) and
// rename it over the old one with its owner, group and permissions, so a failure on the way
// leaves the program file as it was. A locked file carries the SHA-256 of the program: the
// stub and the unlock refuse a program that no longer matches it.

#include "core/Result.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The stub image every locked file begins with (183296 bytes), as built into the program.
QByteArray LockStubImage();

// Whether bytes are those of a locked file: the trailer marker 88 bytes before the end.
bool HasLockTrailer(const QByteArray& fileBytes);

// What inspection learned about a file.
struct LockInspection {
    QString file;  // the file itself (a shortcut's target when a shortcut was given)
    bool locked = false;
    bool readOnly = false;  // its owner may not write it
    QString prompt;         // of a locked file
    // Why the file may be neither locked nor unlocked (empty when it may): other hard links;
    // for a file not yet locked also set-user-ID or set-group-ID bits or file capabilities,
    // which the stub would run with before it has asked for the password.
    QString refusal;
};

// Looks at a file the user chose: a shortcut (a .desktop entry or a symbolic link) stands for
// the program it starts (a desktop entry's command is looked up in PATH); anything but a
// program one can start (an ELF executable, not a library or an object file) is refused with
// "文件类型不是EXE，不能用本程序加密！".
Result<LockInspection> InspectLockFile(const QString& file);

// Whether the file is locked (its trailer marker); a failure when it cannot be read.
Result<bool> IsLocked(const QString& file);

// Gives the owner write permission; the other permission bits stay.
Status MakeOwnerWritable(const QString& file);

// The checks of a password before locking: not empty, at most 13 bytes in UTF-8.
Status CheckLockPassword(const QString& password);

struct LockJob {
    QString file;
    QString password;
    QString prompt;       // empty: "请输入密码"; cut to 52 bytes at a character boundary
    bool backup = false;  // keep the plain program as FILE.BAK first
    quint16 key = 0;      // the cipher key of the lock (keys.ini)
};

struct UnlockJob {
    QString file;
    QString password;
    quint16 key = 0;
};

// How a job ended; the kind tells which message box fits.
struct LockOutcome {
    enum Kind { Done, Refused, WrongPassword, ReplaceRefused, Failed };
    Kind kind = Done;
    QString message;  // empty when done
    bool ok() const { return kind == Done; }
};

// Status texts along the way ("正在备份文件...", "正在压缩文件...", "正在解压缩文件...").
using LockProgress = std::function<void(const QString& text)>;

LockOutcome LockFile(const LockJob& job, const LockProgress& progress = {});
LockOutcome UnlockFile(const UnlockJob& job, const LockProgress& progress = {});

// The executable lock's file-manager action: whether this build has such actions, and the
// action routine (query only: whether it exists; else made or removed, true when that worked).
bool LockVerbAvailable();
bool RegisterLockVerb(bool queryOnly, bool enable);
