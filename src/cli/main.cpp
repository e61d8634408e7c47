// pxa-cli: the program's core for scripts and automation.
// Exit status: 0 success, 1 a handled error (one line on stderr), 2 bad usage.

#include "data/Csv.h"
#include "data/DataFolder.h"
#include "data/Recordset.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

int fail(const QString& message) {
    std::fprintf(stderr, "pxa-cli: %s\n", qUtf8Printable(message));
    return 1;
}

int usage() {
    std::fputs(
        "usage: pxa-cli COMMAND ...\n"
        "  init-data DIR        make a new data folder DIR from the installed template\n"
        "  table dump FILE      print a persisted table (.dat) as CSV\n",
        stderr);
    return 2;
}

int initData(const QStringList& args) {
    if (args.size() != 1) return usage();
    QString why;
    if (!CreateDataFolder(TemplatePath(ExecutableFolder()), args[0], &why)) return fail(why);
    return 0;
}

int tableDump(const QStringList& args) {
    if (args.size() != 1) return usage();
    QString why;
    const auto table = Recordset::load(args[0], &why);
    if (!table) return fail(why);
    QStringList header;
    for (int c = 0; c < table->columnCount(); ++c) header << table->columnName(c);
    out() << CsvLine(header) << '\n';
    QStringList cells;
    for (int r = 0; r < table->rowCount(); ++r) {
        cells.clear();
        for (int c = 0; c < table->columnCount(); ++c) cells << CsvCell(*table, r, c);
        out() << CsvLine(cells) << '\n';
    }
    out().flush();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("kmwsoft"));
    QCoreApplication::setApplicationName(QStringLiteral("pxa"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return usage();
    const QString command = args.takeFirst();
    if (command == u"init-data") return initData(args);
    if (command == u"table" && !args.isEmpty() && args[0] == u"dump") return tableDump(args.mid(1));
    return usage();
}
