// pxa-cli: the program's core for scripts and automation.

#include "CliCommand.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

struct Entry {
    const char* usage;
    CliCommand::Run run;
};

// A function-local static is built on first use, so a CliCommand constructor can register into it
// even when it runs before main.
std::map<QString, Entry>& Commands() {
    static std::map<QString, Entry> commands;
    return commands;
}

}  // namespace

// Registers the command under its name; registering the same name again replaces the earlier
// entry.
CliCommand::CliCommand(const char* name, const char* usage, Run run) {
    Commands()[QString::fromLatin1(name)] = {usage, std::move(run)};
}

// This is one buffered stream over stdout that all commands share; main flushes it once the
// command has returned.
QTextStream& CliOut() {
    static QTextStream s(stdout);
    return s;
}

// Prints the message to stderr with the program prefix and returns 1, so that a command can end
// with return CliFail(...).
int CliFail(const QString& message) {
    std::fprintf(stderr, "pxa-cli: %s\n", qUtf8Printable(message));
    return 1;
}

namespace {

// The manual page and the shell completion are made from this text: keep one command per
// line starting with two spaces, its explanation indented below or beside it.
void PrintUsage(FILE* to) {
    std::fputs("Usage: pxa-cli COMMAND ...\n", to);
    for (const auto& [name, entry] : Commands()) std::fprintf(to, "%s", entry.usage);
}

}  // namespace

// Exit status 2 marks a usage error, which keeps it apart from the 1 that CliFail returns.
int CliUsage() {
    PrintUsage(stderr);
    return 2;
}

// The prompt goes to stderr, and only when stdin is a terminal, so piped input runs silently. For
// a secret, echo is switched off while reading and the saved settings are put back afterwards. A
// newline is then printed because the user's Enter was not echoed, and a trailing carriage return
// is dropped.
QString ReadInputLine(bool secret, const QString& prompt) {
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved{};
    // Echo is hidden only if the current terminal settings could be read, because those settings
    // are needed to restore it.
    const bool hidden = secret && terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal && !prompt.isEmpty()) std::fprintf(stderr, "%s", qUtf8Printable(prompt));
    if (hidden) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (hidden) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromStdString(line);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("kmwsoft"));
    QCoreApplication::setApplicationName(QStringLiteral("pxa"));
    // Drops the program name, so the first remaining argument names the command and the rest go to
    // it.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return CliUsage();
    if (args.first() == u"--help" || args.first() == u"-h") {
        PrintUsage(stdout);
        return 0;
    }
    if (args.first() == u"--version") {
        std::puts("pxa-cli " PXA_VERSION);
        return 0;
    }
    const auto it = Commands().find(args.takeFirst());
    // An unknown command prints the usage to stderr and exits with 2.
    if (it == Commands().end()) return CliUsage();
    const int status = it->second.run(args);
    CliOut().flush();
    return status;
}
