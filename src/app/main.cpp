#include "PxaApplication.h"
#include "MainFrm.h"
#include "Startup.h"
#include "users/LoginFrm.h"

#include <exception>

int main(int argc, char** argv) {
    PxaApplication app(argc, argv);
    StartupHooks hooks;
    hooks.dataOverride = qEnvironmentVariable("PXA_DATA");
    hooks.signIn = SignIn;
    hooks.runTray = [&app] {
        TMainForm mainForm;
        return app.exec();
    };
    QStringList args = app.arguments();
    args.removeFirst();
    // Failures inside the event loop are shown by PxaApplication::notify; this catches those
    // of the start-up itself (before the loop runs), so that they too end in a message.
    try {
        return RunPxa(args, hooks);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return 1;
    }
}
