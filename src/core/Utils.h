#pragma once
// Small routines shared by every feature: strings, files, the program's settings and the
// autostart entry. The settings, the autostart entry, desktop shortcuts and file times are
// kept by the platform's services (src/platform); the routines here only call them.

#include "platform/LaunchEntry.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// ---- strings ----------------------------------------------------------------------------

// Exact comparison, or ignoring the case of the letters A–Z only.
bool TextEquals(const QString& a, const QString& b, bool caseSensitive);
struct TextSplit {
    QString head;  // the part before the separator
    QString rest;  // the part after it
};
// When `sep` occurs in `text`: the parts before and after its first occurrence, both trimmed.
// Otherwise head = text (untrimmed) and rest = "".
TextSplit SplitFirst(const QString& text, const QString& sep);
// `text` unchanged for an empty item; item alone for an empty text; else text + sep + item.
QString AppendWithSep(const QString& text, const QString& item, const QString& sep);
// The pieces SplitFirst cuts off until nothing is left ("a;b;;c" → a, b, "", c; "" → none);
// with asNames each piece gets "=" appended.
QStringList SplitToList(const QString& text, const QString& sep, bool asNames);
// (width − trimmed length) copies of ch before the untrimmed text when the trimmed text is
// shorter than width, else the trimmed text.
QString PadLeft(const QString& text, QChar ch, int width);
// Equal when trimmed and upper-cased, or when their letters A–Z alone (upper-cased) are equal,
// so that quotes, separators and digits do not matter.
bool SameLetters(const QString& a, const QString& b);

// ---- files ------------------------------------------------------------------------------

// Every file (not folder) of `folder` matching the wildcard `mask` (letter case ignored), in
// the file system's order; with `withPath` as folder + exactly one "/" + name.
QStringList GetFileList(const QString& folder, const QString& mask, bool withPath);
// The size in bytes (64-bit), -1 when there is no such file.
qint64 GetFileSize64(const QString& fileName);
// "1024 BYTE", "1.5 KB", "1024 KB", "1.5 MB": two decimals at most, truncated, no trailing 0.
// Exact for every size up to the largest 64-bit one. A negative size is no size at all (-1 is
// GetFileSize64's "no such file"): it is shown as the plain number of bytes it says, "-1 BYTE",
// like every size up to 1024, so that a caller's mistake stays visible.
QString FormatFileSize(qint64 size);
// Kind 0 creation (where the file system records it), 1 last access, 2 last write; local
// time at full resolution. Invalid when the file is missing, is a folder or has no such time,
// or for another kind.
QDateTime GetFileDateTime(const QString& fileName, int kind);
// Sets one of the times; 0 on success, else the system's error number (EINVAL for another
// kind; creation times cannot be set on Linux: ENOTSUP).
int SetFileDateTime(const QString& fileName, int kind, const QDateTime& value);
// "a.b.c.d" for this program's own executable; empty for files without version data.
QString GetFileVersionText(const QString& fileName);

// ---- system ------------------------------------------------------------------------------

// The Windows edition code of the old program; always 0 here, and code that branches on it
// takes the path for other systems.
inline int GetWindowsKind() {
    return 0;
}

// ---- settings (the program's own values, e.g. "UserNo") ----------------------------------

QString ReadAppReg(const QString& name);                      // "" when absent
bool WriteAppReg(const QString& name, const QString& value);  // false when it cannot be stored
bool DeleteAppReg(const QString& name);                       // false when there was no value

// ---- entries that start the program (autostart, menu, desktop) ---------------------------

// The icon of entries that start the program at exePath: the name "pxa" when the desktop's
// icon theme holds it; else the icon file of an installation outside the desktop's data folders
// (one unpacked under /opt); else the name, which a theme may still know.
QString ProgramIcon(const QString& exePath);

// What an entry starting this program (at exePath, with `arguments`) shows and runs: the
// program's icon, and "--data" with the data folder in use (DataPath) when a plain start of
// exePath would pick another one.
LaunchEntry ProgramLaunchEntry(const QString& name, const QString& comment, const QString& exePath,
                               const QStringList& arguments = {});

// ---- autostart (on Linux an XDG autostart entry named after valueName) --------------------

// Adds or removes the entry valueName starting exePath (a ProgramLaunchEntry); false when that
// failed.
bool SetAutoRun(const QString& valueName, const QString& exePath, bool enable);
// Whether the entry exists and starts exePath (compared with SameLetters, so that a quoted or
// differently cased path still counts).
bool IsAutoRun(const QString& valueName, const QString& exePath);

// ---- desktop shortcuts (on Linux desktop entries) -----------------------------------------

// Creates (or with create false removes) the desktop shortcut `name` starting this program at
// target with args (a ProgramLaunchEntry), in target's folder. Errors are swallowed.
void MakeDesktopShortcut(const QString& name, const QString& target, const QString& args,
                         bool create);
// The program a shortcut file starts, or the target of a symbolic link; "" otherwise.
QString GetShortcutTarget(const QString& linkFile);
