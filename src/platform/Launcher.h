#pragma once
// Starting other programs: always with an argument list, never through a shell command line,
// so that nothing in a path or an argument can change what runs.

#include <QString>
#include <QStringList>

#include <functional>

// Starts `program` detached; false when it could not be started.
bool StartProgram(const QString& program, const QStringList& args = {},
                  const QString& workingFolder = QString());

// The first of `candidates` found on PATH, or "".
QString FindProgram(const QStringList& candidates);

// Tests see what would be started instead of starting it; an empty function restores it.
void SetLauncherForTests(
    std::function<bool(const QString& program, const QStringList& args)> launcher);
