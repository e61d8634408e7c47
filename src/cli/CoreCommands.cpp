// Data folder and persisted tables.

#include "CliCommand.h"
#include "core/Csv.h"
#include "core/DataFolder.h"
#include "core/Recordset.h"

namespace {

int InitData(const QStringList& args) {
    if (args.size() != 1) return CliUsage();
    QString why;
    if (!CreateDataFolder(TemplatePath(ExecutableFolder()), args[0], &why)) return CliFail(why);
    return 0;
}

int Table(const QStringList& args) {
    if (args.size() != 2 || args[0] != u"dump") return CliUsage();
    QString why;
    const auto table = Recordset::load(args[1], &why);
    if (!table) return CliFail(why);
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c) cells << table->columnName(c);
    CliOut() << CsvLine(cells) << '\n';
    for (int r = 0; r < table->rowCount(); ++r) {
        cells.clear();
        for (int c = 0; c < table->columnCount(); ++c) cells << CsvCell(*table, r, c);
        CliOut() << CsvLine(cells) << '\n';
    }
    return 0;
}

const CliCommand initData("init-data", "  init-data DIR        make a new data folder DIR from the installed template\n",
                          InitData);
const CliCommand table("table", "  table dump FILE      print a persisted table (.dat) as CSV\n", Table);

}  // namespace
