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

// `args` without the program name. "--data DIR" (anywhere) is taken out first; then only the
// first remaining argument decides, its letters compared without case.
CommandLine ParseCommandLine(const QStringList& args);

struct StartupHooks {
    // Opens one tool window modally. Null: the tool is not part of this build.
    std::function<void(CommandLine::Tool tool, const QString& file)> openTool;
    // Signs a user in; false when the login was cancelled.
    std::function<bool()> signIn;
    // Creates the main form and runs the event loop until it closes; returns the exit code.
    std::function<int()> runTray;
    QString lockFolder;     // where the single-instance lock lives (empty: the runtime folder)
    QString templateDir;    // the data template (empty: the installed one)
    QString dataOverride;   // used when the command line has no --data (PXA_DATA)
};

// Runs the start-up and returns the process exit code: 0 for a normal end, 1 when the data
// folder could not be used.
int RunPxa(const QStringList& args, const StartupHooks& hooks);
