#pragma once
// Reading and writing the few keys of a freedesktop.org desktop entry that the autostart entry
// and the desktop shortcuts use.
//
// A value passes two layers. Every string value is escaped as a string of the file (\s, \n,
// \t, \r, \\), so that no value can break its line. The Exec value is first a command line:
// each argument in double quotes with ", `, $ and \ escaped by a backslash, and % doubled; that
// command line is then escaped as a string like any other value. Reading undoes exactly the
// same steps in the opposite order.

#include "platform/LaunchEntry.h"

#include <QString>
#include <QStringList>

// Quotes one argument for a command line of the Exec key (before the string escaping).
QString DesktopExecQuote(const QString& argument);
// The arguments of an Exec command line (after the string escapes were undone), with their
// quoting and the doubled % undone; field codes such as %f stay as they are.
QStringList execArguments(const QString& exec);
// The first argument of an Exec command line: the program it starts.
QString firstExecArgument(const QString& exec);

// A string value as it is written in the file, and back.
QString desktopStringEscape(const QString& value);
QString desktopStringUnescape(QStringView written);

// The value of `key` in the [Desktop Entry] group of `file`, its string escapes undone; "" when
// there is none or the file cannot be read (not a regular file, larger than any desktop entry
// should be).
QString desktopEntryValue(const QString& file, const QString& key);
// The Exec command line of `file`.
QString desktopEntryExec(const QString& file);

// Writes an application entry (making its folder), replacing `file` only once the whole new
// entry is written. `workingFolder` may be empty and `extra` holds further "Key=value\n" lines
// of the caller's own. False when the file could not be written, a value holds a control
// character that the file cannot carry (only tab, line feed and carriage return have escapes)
// or a category is not a plain word.
bool writeDesktopEntry(const QString& file, const LaunchEntry& entry, const QString& workingFolder,
                       const QString& extra);
