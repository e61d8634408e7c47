#include "PxaApplication.h"
#include "Startup.h"
#include "users/LoginFrm.h"

int main(int argc, char** argv) {
    PxaApplication app(argc, argv);
    StartupHooks hooks;
    hooks.dataOverride = qEnvironmentVariable("PXA_DATA");
    hooks.signIn = SignIn;
    QStringList args = app.arguments();
    args.removeFirst();
    return RunPxa(args, hooks);
}
