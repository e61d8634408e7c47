#include "PxaApplication.h"
#include "Startup.h"

int main(int argc, char** argv) {
    PxaApplication app(argc, argv);
    StartupHooks hooks;
    hooks.dataOverride = qEnvironmentVariable("PXA_DATA");
    QStringList args = app.arguments();
    args.removeFirst();
    return RunPxa(args, hooks);
}
