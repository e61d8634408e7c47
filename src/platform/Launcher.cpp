/*
 * Free helpers over the launcher service: StartProgram goes through any installed override,
 * FindProgram searches PATH.
 */
#include "Launcher.h"

#include <QStandardPaths>

bool StartProgram(const QString& program, const QStringList& args, const QString& workingFolder) {
    return Service<Launcher>::get().start(program, args, workingFolder);
}

QString FindProgram(const QStringList& candidates) {
    // The order decides: the first candidate found wins.
    for (const QString& c : candidates) {
        const QString found = QStandardPaths::findExecutable(c);
        if (!found.isEmpty()) return found;
    }
    return {};
}
