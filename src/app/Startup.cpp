/*
 * Parses the command line and runs the start-up: it resolves the program, share and data paths,
 * creates the data folder from a template when it is absent, and builds the data module. It then
 * either hands a tool switch to a hook, or takes the single-instance lock, signs in and runs the
 * tray. StartupHooks supplies the tool opener, the sign-in and the event loop, so RunPxa itself
 * shows only messages.
 */
#include "Startup.h"

#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "gui/FeatureRegistry.h"
#include "platform/InstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

CommandLine ParseCommandLine(const QStringList& rawArgs) {
    CommandLine cl;
    QStringList args;
    for (qsizetype i = 0; i < rawArgs.size(); ++i) {
        // A trailing "--data" with no value fails this test and is kept as an ordinary argument.
        if (rawArgs[i] == u"--data" && i + 1 < rawArgs.size()) {
            cl.dataOverride = rawArgs[++i];
        } else if (rawArgs[i].startsWith(u"--data=")) {
            // Seven is the length of "--data=", so "--data=/tmp/x" gives "/tmp/x"; a bare
            // "--data=" gives empty, which falls back to the hook's override.
            cl.dataOverride = rawArgs[i].mid(7);
        } else {
            args << rawArgs[i];
        }
    }
    // With no arguments left, mode stays Tray.
    if (args.isEmpty()) return cl;

    const QString first = args[0];
    const QString second = args.size() > 1 ? args[1] : QString();
    const auto is = [&first](const char* name) {
        return first.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    // Any unmatched first argument ends as Ignored; a second argument after /IERestore is dropped.
    cl.mode = CommandLine::Mode::Ignored;
    if (is("/IERestore")) {
        cl.mode = CommandLine::Mode::Tool;
        cl.tool = CommandLine::Tool::IERestore;
    } else if (is("/ExeLock") || is("/FileSP") || is("/FileClr")) {
        // A file switch with no file, or an empty one, stays Ignored.
        if (second.isEmpty()) return cl;
        cl.mode = CommandLine::Mode::Tool;
        cl.tool = is("/ExeLock")  ? CommandLine::Tool::ExeLock
                  : is("/FileSP") ? CommandLine::Tool::FileSP
                                  : CommandLine::Tool::FileClr;
        cl.file = second;
    }
    return cl;
}

QString SwitchName(CommandLine::Tool tool) {
    switch (tool) {
        case CommandLine::Tool::IERestore:
            return QStringLiteral("/IERestore");
        case CommandLine::Tool::ExeLock:
            return QStringLiteral("/ExeLock");
        case CommandLine::Tool::FileSP:
            return QStringLiteral("/FileSP");
        case CommandLine::Tool::FileClr:
            return QStringLiteral("/FileClr");
        case CommandLine::Tool::None:
            break;
    }
    return {};
}

namespace {

void SayToolMissing() {
    std::fprintf(stderr, "pxa: %s\n",
                 qUtf8Printable(QCoreApplication::translate("Startup", "此版本尚未包含该工具。")));
}

}  // namespace

void OpenRegisteredTool(CommandLine::Tool tool, const QString& file) {
    // The lookup is keyed by the text SwitchName returns, so registrations must use that spelling.
    if (const auto* open = Features().tool(SwitchName(tool)))
        (*open)(file);
    else
        SayToolMissing();
}

namespace {

// Deletes the data module at every way out of the start-up (its destruction closes the
// database).
struct DataModuleOwner {
    ~DataModuleOwner() {
        delete DM;
        DM = nullptr;
    }
};

}  // namespace

int RunPxa(const QStringList& args, const StartupHooks& hooks) {
    AppPath = ExecutableFolder();
    SharePath = ShareFolder(AppPath);
    const CommandLine cl = ParseCommandLine(args);
    MainHandle = nullptr;

    // The --data from the command line wins over hooks.dataOverride.
    DataPath =
        ResolveDataPath(AppPath, cl.dataOverride.isEmpty() ? hooks.dataOverride : cl.dataOverride);
    if (!QFileInfo::exists(DataPath)) {
        // The first run on this account: the installer's job of laying out the data folder.
        QString why;
        const QString from =
            hooks.templateDir.isEmpty() ? TemplatePath(AppPath) : hooks.templateDir;
        if (!CreateDataFolder(from, DataPath, &why)) {
            ShowError(why);
            return 1;
        }
    }

    // Declared before DM is assigned, so every return below deletes it, tool and Ignored paths
    // included.
    DataModuleOwner owner;
    DM = new TDM;
    if (TerminateRequested()) return 1;

    // Tool and Ignored runs end before the instance lock, so they can run beside a running tray
    // instance.
    if (cl.mode == CommandLine::Mode::Ignored) return 0;
    if (cl.mode == CommandLine::Mode::Tool) {
        if (hooks.openTool)
            hooks.openTool(cl.tool, cl.file);
        else
            SayToolMissing();
        return 0;
    }

    // The lock is held until RunPxa returns, across sign-in and the tray loop.
    InstanceLock lock(hooks.lockFolder);
    if (!lock.tryAcquire()) {
        ShowInfo(QCoreApplication::translate("Startup",
                                             "deve已经运行，\n请点击右下角deve的图标开始使用！"));
        return 0;
    }
    // A missing hook or a cancelled login ends with 0, not 1.
    if (!hooks.signIn || !hooks.signIn() || TerminateRequested()) return 0;
    return hooks.runTray ? hooks.runTray() : 0;
}
