// Data folder and persisted tables.

#include "CliCommand.h"
#include "core/Csv.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/MessageSink.h"
#include "core/Recordset.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Takes exactly one argument, the new folder. The template is located from the executable's own
// folder, so the result does not depend on the current directory.
int InitData(const QStringList& args) {
    if (args.size() != 1) return CliUsage();
    QString why;
    if (!CreateDataFolder(TemplatePath(ExecutableFolder()), args[0], &why)) return CliFail(why);
    return 0;
}

// Prints a CSV header of column names, then one CSV line per row. It needs no data folder, because
// the table is loaded straight from the given path.
int Table(const QStringList& args) {
    if (args.size() != 2 || args[0] != u"dump") return CliUsage();
    QString why;
    const auto table = Recordset::load(args[1], &why);
    if (!table) return CliFail(why);
    // `cells` is reused for every line and cleared before each row.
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

// Records the message the data module would show, so that the command prints it its own way.
class LastMessage final : public MessageSink {
public:
    LastMessage() : previous_(InstallMessageSink(this)) {}
    ~LastMessage() override { InstallMessageSink(previous_); }
    bool message(Kind, const QString&, const QString& text) override {
        last = text;
        return false;
    }
    QString last;

private:
    // The sink that was active when this one was installed.
    MessageSink* previous_;
};

int Check(const QStringList& args) {
    if (args.size() != 1) return CliUsage();
    if (!QFileInfo(args[0]).isDir()) return CliFail(QStringLiteral("数据文件夹不存在：") + args[0]);
    DataPath = WithTrailingSlash(QDir(args[0]).absolutePath());
    // Declared before `dm`, so any message sent while the data module is constructed is captured
    // here.
    LastMessage told;
    const TDM dm;
    // If the module fails without sending any message, `last` stays empty and the printed line has
    // no text after the prefix.
    if (!dm.ok()) return CliFail(told.last);
    CliOut() << "ok\n";
    return 0;
}

// The check, init-data and table commands are registered separately.
const CliCommand check(
    "check",
    "  check DIR            run the start-up checks of the program on data folder\n"
    "                       DIR: \"ok\", or the numbered message (status 1)\n",
    Check);
const CliCommand initData(
    "init-data", "  init-data DIR        make a new data folder DIR from the installed template\n",
    InitData);
const CliCommand table("table", "  table dump FILE      print a persisted table (.dat) as CSV\n",
                       Table);

}  // namespace
