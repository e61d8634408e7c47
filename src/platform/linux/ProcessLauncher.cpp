// Programs are started as detached processes; they outlive the tray program.

#include "platform/Launcher.h"

#include <QProcess>

namespace {

class ProcessLauncher final : public Launcher {
public:
    bool start(const QString& program, const QStringList& args,
               const QString& workingFolder) override {
        return QProcess::startDetached(program, args, workingFolder);
    }
};

}  // namespace

Launcher& Launcher::system() {
    static ProcessLauncher launcher;
    return launcher;
}
