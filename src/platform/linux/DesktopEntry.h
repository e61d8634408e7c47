#pragma once
// Reading and writing the few keys of a freedesktop.org desktop entry that the autostart entry
// and the desktop shortcuts use.

#include <QString>

// Quotes one argument for the Exec key of a desktop entry, escapes and all, so that paths with
// blanks, quotes, "$", "%" or backslashes come back unchanged.
QString DesktopExecQuote(const QString& argument);

// The Exec value of the [Desktop Entry] group of `file`, as written; "" when there is none.
QString desktopEntryExec(const QString& file);
// The first argument of an Exec value with its quoting undone: the program it starts.
QString firstExecArgument(const QString& exec);
// Writes an application entry (making its folder); `workingFolder` may be empty and `extra`
// holds further "Key=value\n" lines. False when the file could not be written.
bool writeDesktopEntry(const QString& file, const QString& name, const QString& exec,
                       const QString& workingFolder, const QString& extra);
