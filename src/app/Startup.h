#pragma once
// The program's entry sequence: paths, data module, tool switches, single tray instance,
// sign-in, main form, end.

#include <QString>
#include <QStringList>

#include <functional>

struct CommandLine {
    enum class Mode {
        Tray,     // no argument
        Tool,     // one tool window, modal, then the end
        Ignored,  // an unknown switch, or a file switch without its file: end at once
    };
    enum class Tool { None, IERestore, ExeLock, FileSP, FileClr };

    Mode mode = Mode::Tray;
    Tool tool = Tool::None;
    QString file;          // the second argument of the file switches
    QString dataOverride;  // --data DIR
};

// The switch of a tool as typed on the command line ("/FileSP"); empty for Tool::None.
QString SwitchName(CommandLine::Tool tool);

// Opens the tool window that a subsystem registered for the tool's switch, modally; without
// one, says on stderr that the tool is not part of this build.
void OpenRegisteredTool(CommandLine::Tool tool, const QString& file);

// `args` without the program name. "--data DIR" (anywhere) is taken out first; then only the
// first remaining argument decides, its letters compared without case.
CommandLine ParseCommandLine(const QStringList& args);

struct StartupHooks {
    // Opens one tool window modally (OpenRegisteredTool in the program).
    std::function<void(CommandLine::Tool tool, const QString& file)> openTool;
    // Signs a user in; false when the login was cancelled.
    std::function<bool()> signIn;
    // Creates the main form and runs the event loop until it closes; returns the exit code.
    std::function<int()> runTray;
    QString lockFolder;    // where the single-instance lock lives (empty: the runtime folder)
    QString templateDir;   // the data template (empty: the installed one)
    QString dataOverride;  // used when the command line has no --data (PXA_DATA)
};

// Runs the start-up and returns the process exit code: 0 for a normal end, 1 when the data
// folder could not be used.
int RunPxa(const QStringList& args, const StartupHooks& hooks);
