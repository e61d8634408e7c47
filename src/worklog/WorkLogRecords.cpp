/*
 * Reads and writes the signed-in user's tblWorkLog rows through prepared SQL with bound values,
 * and every statement filters on FUserID=CurUserID, so an id that belongs to another user is never
 * found, changed or deleted. RangeOf turns a button's ready-made range into inclusive first and
 * last days, using helpers for the Sunday of a week and the days of a month. OpenLog builds its
 * WHERE clause from the optional range and keyword, and RowOf turns each result row into a
 * WorkLogRow for both OpenLog and LoadWorkLog. A failing statement comes back as a Failure
 * carrying the query's message.
 */
#include "WorkLogRecords.h"

#include "core/Clock.h"
#include "core/Globals.h"
#include "core/Sql.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("WorkLogRecords", text);
}

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// Sunday of the week `day` lies in (weeks run Sunday to Saturday).
QDate SundayOf(QDate day) {
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, and % 7 maps Sunday to 0, so a Sunday
    // stays itself while a Wednesday (3) steps back three days to the Sunday before it.
    return day.addDays(-(day.dayOfWeek() % 7));
}

DateRange MonthOf(int year, int month) {
    const QDate first(year, month, 1);
    // Adding daysInMonth - 1 to the 1st gives the last day: in a 30-day month, 1st + 29 is the
    // 30th.
    return {first, first.addDays(first.daysInMonth() - 1)};
}

WorkLogRow RowOf(const QSqlQuery& q) {
    WorkLogRow r;
    r.id = q.value(0).toInt();
    // left(10) drops any time written after the day, so such text still parses as that day; text
    // that does not parse gives an invalid QDate.
    r.date = QDate::fromString(q.value(1).toString().left(10), DateFormat);
    // A NULL category reads as -1, the same "none" value that WorkLogRow holds by default.
    r.type = q.value(2).isNull() ? -1 : q.value(2).toInt();
    r.title = q.value(3).toString();
    return r;
}

}  // namespace

DateRange RangeOf(LogRange range, QDate today) {
    switch (range) {
        case LogRange::Today:
            return {today, today};
        case LogRange::Yesterday:
            return {today.addDays(-1), today.addDays(-1)};
        case LogRange::ThisWeek: {
            const QDate sunday = SundayOf(today);
            return {sunday, sunday.addDays(6)};
        }
        case LogRange::LastWeek: {
            const QDate sunday = SundayOf(today).addDays(-7);
            return {sunday, sunday.addDays(6)};
        }
        case LogRange::ThisMonth:
            return MonthOf(today.year(), today.month());
        case LogRange::LastMonth: {
            // The day before the 1st of this month always lies in last month, and this also covers
            // January, whose day before is 31 December of the year before.
            const QDate before = QDate(today.year(), today.month(), 1).addDays(-1);
            return MonthOf(before.year(), before.month());
        }
        case LogRange::ThisYear:
            return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
        case LogRange::LastYear:
            return {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    }
    // Reached only for a value outside the enumerators; it falls back to today alone.
    return {today, today};
}

Result<QList<WorkLogRow>> OpenLog(const std::optional<DateRange>& range, const QString& keyword) {
    QString sql = QStringLiteral("Select FID,FDate,FType,FTitle From tblWorkLog Where FUserID=?");
    QList<QVariant> values{CurUserID};
    if (range) {
        QDate from = range->from, to = range->to;
        // A backward range is put in order so that BETWEEN still matches it; the swap happens only
        // when both days are valid.
        if (from.isValid() && to.isValid() && from > to) std::swap(from, to);
        // Dates are stored as "yyyy-MM-dd" text, which sorts as the days do; a value with a
        // time behind the day still belongs to that day.
        sql += QStringLiteral(" and substr(FDate,1,10) Between ? and ?");
        values << from.toString(DateFormat) << to.toString(DateFormat);
    }
    // The keyword is trimmed first, so a keyword of nothing but blanks adds no condition.
    const QString k = keyword.trimmed();
    if (!k.isEmpty()) {
        // Each clause brings its SQL text and one bound value; the values are appended title
        // first, then text, which is the order their placeholders appear in.
        const LikeClause title = ContainsText(QStringLiteral("FTitle"), k);
        const LikeClause text = ContainsText(QStringLiteral("FText"), k);
        sql += QStringLiteral(" and (") + title.sql + QStringLiteral(" or ") + text.sql +
               QStringLiteral(")");
        values << title.value << text.value;
    }
    // Within one day the higher FID comes first.
    sql += QStringLiteral(" Order By FDate Desc, FID Desc");

    QSqlQuery q(ACMain());
    if (!q.prepare(sql)) return DatabaseFailure(q);
    // Values are bound positionally, in the order the placeholders were added: the user, then the
    // two days, then the two keyword patterns.
    for (const QVariant& v : values) q.addBindValue(v);
    // The rows are read only once, front to back, so the query needs no scrolling.
    q.setForwardOnly(true);
    if (!q.exec()) return DatabaseFailure(q);
    QList<WorkLogRow> rows;
    while (q.next()) rows.append(RowOf(q));
    return rows;
}

Result<std::optional<WorkLogEntry>> LoadWorkLog(int id) {
    auto q = Exec(QStringLiteral("Select FID,FDate,FType,FTitle,FText From tblWorkLog "
                                 "Where FID=? and FUserID=?"),
                  {id, CurUserID});
    if (!q) return Failure{q.message()};
    // A missing row, whether the id is wrong or belongs to another user, is an empty optional and
    // not a failure.
    if (!q->next()) return std::optional<WorkLogEntry>();
    WorkLogEntry e;
    e.row = RowOf(*q);
    e.text = q->value(4).toString();
    return std::optional<WorkLogEntry>(std::move(e));
}

Result<int> SaveWorkLog(int id, const WorkLogEdit& edit) {
    // The text is the only required field, and it is checked before any SQL runs.
    if (edit.text.trimmed().isEmpty()) return Failure{tr("正文内容不能空！")};
    // An invalid date falls back to Today().
    const QString date = (edit.date.isValid() ? edit.date : Today()).toString(DateFormat);
    const QString title = edit.title.trimmed();
    // A negative id inserts a row; the new FID comes from lastInsertId.
    if (id < 0) {
        auto q = Exec(QStringLiteral("Insert Into tblWorkLog (FUserID,FDate,FType,FTitle,FText) "
                                     "Values (?,?,?,?,?)"),
                      {CurUserID, date, edit.type, title, edit.text});
        if (!q) return Failure{q.message()};
        return q->lastInsertId().toInt();
    }
    auto q = Exec(QStringLiteral("Update tblWorkLog Set FDate=?,FType=?,FTitle=?,FText=? "
                                 "Where FID=? and FUserID=?"),
                  {date, edit.type, title, edit.text, id, CurUserID});
    if (!q) return Failure{q.message()};
    // No affected row means this user has no row with that id, which is reported as not found.
    if (q->numRowsAffected() < 1) return Failure{tr("未找到相关的记录！")};
    return id;
}

Status DeleteWorkLog(int id) {
    auto q =
        Exec(QStringLiteral("Delete From tblWorkLog Where FID=? and FUserID=?"), {id, CurUserID});
    // Affected rows are not checked here, so deleting an entry that is already gone still
    // succeeds.
    if (!q) return Failure{q.message()};
    return {};
}
