#pragma once
// pxa-cli's commands register themselves here, one file per subject.
// Exit status: 0 success, 1 a handled error (one line on stderr), 2 bad usage.

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

struct CliCommand {
    using Run = std::function<int(const QStringList& args)>;
    // `name` is the first word on the command line; `usage` one or more help lines.
    CliCommand(const char* name, const char* usage, Run run);
};

// Standard output as UTF-8 text.
QTextStream& CliOut();
// Prints "pxa-cli: message" on stderr and returns 1.
int CliFail(const QString& message);
// Prints the usage of every command and returns 2.
int CliUsage();

// The next line of standard input, without its line break; a password is read without echo
// when standard input is a terminal (after `prompt` on stderr). Empty at the end of the input.
QString ReadInputLine(bool secret = false, const QString& prompt = QString());
