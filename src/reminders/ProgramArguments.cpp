/*
 * Turns a reminder's parameter text into an argument list with GLib's g_shell_parse_argv,
 * converting to UTF-8 for GLib and back for each argument.
 */
#include "ProgramArguments.h"

#include <QCoreApplication>

#include <glib.h>

Result<QStringList> SplitProgramArguments(const QString& parameters) {
    // Blank text means no arguments rather than a failure; GLib's parser reports an error when the
    // input holds no tokens.
    if (parameters.trimmed().isEmpty()) return QStringList();
    // GLib's splitter follows the shell's quoting rules and expands nothing.
    gint argc = 0;
    gchar** argv = nullptr;
    GError* error = nullptr;
    if (!g_shell_parse_argv(parameters.toUtf8().constData(), &argc, &argv, &error)) {
        // The error is freed without being read, so every parse failure gets the same
        // unpaired-quote message.
        g_clear_error(&error);
        return Failure{QCoreApplication::translate("Reminders", "程序运行参数的引号不成对：%1")
                           .arg(parameters)};
    }
    QStringList args;
    for (gint i = 0; i < argc; ++i) args << QString::fromUtf8(argv[i]);
    g_strfreev(argv);
    return args;
}
