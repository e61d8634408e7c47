#include "Launcher.h"

#include <QProcess>
#include <QStandardPaths>

namespace {
std::function<bool(const QString&, const QStringList&)> testLauncher;
}

bool StartProgram(const QString& program, const QStringList& args, const QString& workingFolder) {
    if (testLauncher) return testLauncher(program, args);
    return QProcess::startDetached(program, args, workingFolder);
}

QString FindProgram(const QStringList& candidates) {
    for (const QString& c : candidates) {
        const QString found = QStandardPaths::findExecutable(c);
        if (!found.isEmpty()) return found;
    }
    return {};
}

void SetLauncherForTests(std::function<bool(const QString&, const QStringList&)> launcher) {
    testLauncher = std::move(launcher);
}
