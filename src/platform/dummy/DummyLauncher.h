#pragma once
// Starts nothing: records what would have been started and answers `result`.

#include "platform/Launcher.h"

#include <QList>

class DummyLauncher final : public Launcher {
public:
    struct Call {
        QString program;
        QStringList args;
        QString workingFolder;
    };

    bool start(const QString& program, const QStringList& args,
               const QString& workingFolder) override {
        calls.append({program, args, workingFolder});
        return result;
    }

    QList<Call> calls;
    bool result = true;
};
