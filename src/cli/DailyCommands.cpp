// The daily copies of a data folder: listed, and one of them put back in place of the data.

#include "CliCommand.h"
#include "backup/DailyCopy.h"
#include "core/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("DailyCommands", text);
}

// args[0] is the subcommand and is tested only after the options are parsed. --data is required,
// and at most one positional DAY is taken.
int Daily(const QStringList& args) {
    if (args.isEmpty()) return CliUsage();
    QString dir, day;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--data" && i + 1 < args.size())
            dir = args[++i];
        else if (!args[i].startsWith(u"--") && day.isEmpty())
            day = args[i];
        else
            return CliUsage();
    }
    if (dir.isEmpty()) return CliUsage();
    if (!QFileInfo(dir).isDir()) return CliFail(Tr("数据文件夹不存在：%1").arg(dir));
    // Kept local and passed to the daily-copy functions; the global DataPath is left untouched.
    const QString dataPath = WithTrailingSlash(QDir(dir).absolutePath());

    // "list" with a DAY, or "restore" without one, ends in the usage text.
    if (args[0] == u"list" && day.isEmpty()) {
        for (const DailyCopyInfo& copy : ListDailyCopies(dataPath))
            CliOut() << copy.day.toString(QStringLiteral("yyyy-MM-dd")) << ','
                     << (copy.intact ? "intact" : "damaged") << ',' << copy.bytes << '\n';
        return 0;
    }
    if (args[0] == u"restore" && !day.isEmpty()) {
        // There is no 4-2-2 digit check here, unlike the lunar commands; only fromString decides.
        const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid()) return CliFail(Tr("日期无效（应为 YYYY-MM-DD）：%1").arg(day));
        // On success this holds the folder that the current files were moved to.
        const auto aside = RestoreDailyCopy(dataPath, date);
        if (!aside) return CliFail(aside.message());
        CliOut() << Tr("已恢复到 %1 的每日备份。原来的数据文件已移到：%2")
                        .arg(day, QDir::toNativeSeparators(*aside))
                 << '\n';
        return 0;
    }
    return CliUsage();
}

const CliCommand daily(
    "daily",
    "  daily list --data DIR\n"
    "                       CSV: the daily copies of the data folder (day, intact or damaged,\n"
    "                       bytes of its database), oldest first\n"
    "  daily restore YYYY-MM-DD --data DIR\n"
    "                       put that day's copy in place of the database, Citys.dat and\n"
    "                       keys.ini; the current files (with data.db-wal and -shm) move to\n"
    "                       Backup/before-restore-*/. Refused while pxa or pxa-cli uses DIR\n",
    Daily);

}  // namespace
