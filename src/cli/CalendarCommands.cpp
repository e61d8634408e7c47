// Lunar calendar: the full lunar text of one day, or the lunar dates of a range of days as CSV.

#include "CliCommand.h"
#include "calendar/LunarCalendar.h"
#include "core/Csv.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("LunarCommands", text);
}

// A date written yyyy-MM-dd inside the calendar's range; an invalid QDate and the reason
// otherwise.
QDate ParseDate(const QString& text, QString* why) {
    // Static, so the pattern is compiled once. It demands exactly 4-2-2 digits, so text such as
    // "2024-1-05" or "+2024-01-05" is refused before fromString runs.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate date = shape.match(text).hasMatch()
                           ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd"))
                           : QDate();
    // This also catches dates of the right shape that do not exist, such as 2023-02-30.
    if (!date.isValid()) {
        *why = Tr("日期无效（应为 yyyy-MM-dd）：%1").arg(text);
        return {};
    }
    // Only the year is compared, so every day of the first and the last year in range is accepted.
    if (date.year() < LunarFirstYear || date.year() > LunarLastYear) {
        *why = Tr("日期超出农历范围（1901-01-01 至 2050-12-31）：%1").arg(text);
        return {};
    }
    return date;
}

// Takes exactly one argument; anything else prints the usage text.
int Lunar(const QStringList& args) {
    if (args.size() != 1) return CliUsage();
    QString why;
    const QDate date = ParseDate(args[0], &why);
    if (!date.isValid()) return CliFail(why);
    CliOut() << LunarFullText(date) << '\n';
    return 0;
}

// Both ends are inclusive. When FROM equals TO the output is the header plus one row.
int LunarRange(const QStringList& args) {
    if (args.size() != 2) return CliUsage();
    QString why;
    const QDate from = ParseDate(args[0], &why);
    if (!from.isValid()) return CliFail(why);
    const QDate to = ParseDate(args[1], &why);
    if (!to.isValid()) return CliFail(why);
    // The message repeats the dates as the user typed them.
    if (from > to) return CliFail(Tr("起始日期晚于结束日期：%1 > %2").arg(args[0], args[1]));

    QTextStream& out = CliOut();
    out << "date,lyear,lmonth,lday,leap,term\n";
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        const LunarDate lunar = DateToLunar(d);
        // Each row lists the Gregorian day in ISO form, the lunar year, month and day, leap as 1
        // or 0, and the solar term from SolarTermName.
        out << CsvLine({d.toString(Qt::ISODate), QString::number(lunar.year),
                        QString::number(lunar.month), QString::number(lunar.day),
                        lunar.leap ? QStringLiteral("1") : QStringLiteral("0"), SolarTermName(d)})
            << '\n';
    }
    return 0;
}

// Two separate commands share ParseDate and its range check.
const CliCommand lunar(
    "lunar", "  lunar DATE           the full lunar text of a day (yyyy-MM-dd, 1901 to 2050)\n",
    Lunar);
const CliCommand lunarRange("lunar-range",
                            "  lunar-range FROM TO  lunar dates of the days FROM to TO as CSV\n",
                            LunarRange);

}  // namespace
