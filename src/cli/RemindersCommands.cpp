// Reminders: the firing list a data folder's user would have at a moment, for scripts and for
// checking a schedule.

#include "CliCommand.h"
#include "core/Csv.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "reminders/WarnSchedule.h"
#include "users/UserAccounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Reads option pairs, checks the date, time and folder, then opens the data module on that folder
// and makes it the process-wide DM only while the command runs. The user's reminders for the day
// are loaded, built into the firing list for the given moment and printed as CSV under a header. A
// scoped guard clears DM on every return once it is set.
QString Tr(const char* text) {
    return QCoreApplication::translate("RemindersCommands", text);
}

int Reminders(const QStringList& args) {
    QString dir, user, date, time;
    // Options are taken two at a time; a trailing odd word is not read here and is refused by the
    // parity check below.
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        const QString& option = args[i];
        const QString& value = args[i + 1];
        if (option == u"--data")
            dir = value;
        else if (option == u"--user")
            user = value;
        else if (option == u"--date")
            date = value;
        else if (option == u"--time")
            time = value;
        else
            return CliUsage();
    }
    // --time is the only optional one; the other three must all be given.
    if (args.size() % 2 != 0 || dir.isEmpty() || user.isEmpty() || date.isEmpty())
        return CliUsage();
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid()) return CliFail(Tr("日期无效（应为 yyyy-MM-dd）：%1").arg(date));
    const QTime at =
        time.isEmpty() ? QTime(0, 0) : QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    if (!at.isValid()) return CliFail(Tr("时间无效（应为 HH:mm:ss）：%1").arg(time));
    // The folder check comes before any global state is touched, so a bad folder changes nothing.
    if (!QFileInfo(dir).isDir()) return CliFail(Tr("数据文件夹不存在：%1").arg(dir));

    DataPath = WithTrailingSlash(QDir(dir).absolutePath());
    TDM dm;
    if (!dm.ok()) return 1;  // the data module has said why
    DM = &dm;
    // Declared after dm, the guard is destroyed first, so DM is reset before the data module it
    // points to goes away.
    const struct Forget {
        ~Forget() { DM = nullptr; }
    } forget;
    const auto id = FindUserId(user);
    if (!id) return CliFail(Tr("没有这个用户：%1").arg(user));
    const auto warns = LoadUserWarns(*id, day);
    if (!warns) return CliFail(warns.message());
    // Without a time: the list of the whole day, as it is built at midnight.
    const QList<WarnEntry> entries = BuildWarnEntries(*warns, QDateTime(day, at), time.isEmpty());
    CliOut() << "fid,time,text,warnid\n";
    for (const WarnEntry& e : entries)
        CliOut() << CsvLine({QString::number(e.fid), e.time.toString(QStringLiteral("HH:mm:ss")),
                             e.text, QString::number(e.warnId)})
                 << '\n';
    return 0;
}

const CliCommand reminders(
    "reminders",
    "  reminders --data DIR --user NAME --date YYYY-MM-DD [--time HH:MM:SS]\n"
    "                       CSV: the firing list NAME's reminders would have at that moment\n"
    "                       (without --time: the whole day)\n",
    Reminders);

}  // namespace
