#include "Features.h"
#include "MainFrm.h"
#include "PxaApplication.h"
#include "QuitOnSignal.h"
#include "Startup.h"
#include "users/LoginFrm.h"

#include <exception>

int main(int argc, char** argv) {
    PxaApplication app(argc, argv);
    const QuitOnSignal quitOnSignal;
    RegisterAllFeatures(Features());
    StartupHooks hooks;
    hooks.dataOverride = qEnvironmentVariable("PXA_DATA");
    hooks.openTool = OpenRegisteredTool;
    hooks.signIn = SignIn;
    hooks.runTray = [&app] {
        TMainForm mainForm;
        return app.exec();
    };
    QStringList args = app.arguments();
    args.removeFirst();
    // Nothing of ours throws; this is the last resort for the start-up itself (before the
    // event loop runs), so that even a failure there ends in a message.
    try {
        return RunPxa(args, hooks);
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
