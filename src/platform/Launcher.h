#pragma once
// Starting other programs: always with an argument list, never through a shell command line,
// so that nothing in a path or an argument can change what runs.

#include "platform/Service.h"

#include <QString>
#include <QStringList>

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts `program` detached from this process, in `workingFolder` when one is given;
    // false when it could not be started.
    virtual bool start(const QString& program, const QStringList& args,
                       const QString& workingFolder) = 0;

    static Launcher& system();
};

// Starts `program` through the launcher in use; false when it could not be started.
bool StartProgram(const QString& program, const QStringList& args = {},
                  const QString& workingFolder = QString());

// The full path of the first of `candidates` found on PATH, or "".
QString FindProgram(const QStringList& candidates);
