#include "PxaApplication.h"
#include "MainFrm.h"
#include "Startup.h"
#include "users/LoginFrm.h"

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
    return RunPxa(args, hooks);
}
