/*
 * Reads and writes reminders (tblWarn rows) and their actions (tblWarnExe rows), and keeps the
 * scheduler's state as options of the user. Every read of reminders goes through Records, which
 * selects WarnColumns and turns each row into a WarnRecord with RecordOf; dates and times are
 * parsed from their stored text by DigitsAt, DateOf and TimeOf. SaveWarn writes only the columns
 * the edit's kind owns, then brings each action kind's row in line with the edit, all inside one
 * Transaction. Deletes remove the actions before their reminders. The last check time and the
 * put-off alerts are stored as option texts, the latter as compact JSON with the keys "at", "text"
 * and "ids".
 */
#include "WarnRecords.h"

#include "core/Globals.h"
#include "core/Options.h"
#include "core/Sql.h"
#include "core/Utils.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlRecord>

#include <algorithm>

namespace {

// Fixed-width and zero-padded, so the stored texts compare in SQL as the dates and times they
// name; LoadUserWarns and DeleteExpiredWarns rely on that.
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString TimeFormat = QStringLiteral("HH:mm:ss");

// The last day that stands for "no date": an empty date edit once stored 1899-12-30 or -31.
const QDate ZeroDateLimit(1899, 12, 31);

// The number of `count` digits at `at`, or -1.
int DigitsAt(QStringView text, qsizetype at, qsizetype count) {
    // Bounds check first: with at 8 and count 2, a text of 9 characters answers -1 rather than
    // reading past its end.
    if (text.size() < at + count) return -1;
    int n = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        // A non-digit answers -1; QDate or QTime then rejects the value, or, for a year of -1, the
        // date falls before ZeroDateLimit.
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// "yyyy-MM-dd", possibly followed by a time; read by hand, as a list of thousands of reminders
// is read at every rebuild.
QDate DateOf(const QVariant& v) {
    if (v.isNull()) return {};
    const QString text = v.toString();
    // The length test comes before the indexing, so a short text never reads past its end.
    // Anything after the first 10 characters, such as a time, is ignored; a day like 02-30 gives
    // an invalid QDate and so no date.
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-') return {};
    const QDate d(DigitsAt(text, 0, 4), DigitsAt(text, 5, 2), DigitsAt(text, 8, 2));
    return d.isValid() && d > ZeroDateLimit ? d : QDate();
}

QVariant DateValue(QDate d) {
    // The inverse of DateOf: an invalid date is stored as SQL NULL, a valid one as text in
    // DateFormat.
    return d.isValid() ? QVariant(d.toString(DateFormat)) : QVariant();
}

// "HH:mm:ss", also as the time of a stored date-time; midnight when it is no time.
QTime TimeOf(const QVariant& v) {
    const QString stored = v.toString();
    const qsizetype t = stored.indexOf(u'T');
    // A stored date-time keeps its time after the 'T'; a plain time text is read whole.
    const QStringView text = t >= 0 ? QStringView(stored).mid(t + 1) : QStringView(stored);
    // A null value reads as an empty text and so also gives midnight, as do texts shorter than 8
    // characters or without colons at positions 2 and 5.
    if (text.size() < 8 || text[2] != u':' || text[5] != u':') return QTime(0, 0);
    const QTime time(DigitsAt(text, 0, 2), DigitsAt(text, 3, 2), DigitsAt(text, 6, 2));
    return time.isValid() ? time : QTime(0, 0);
}

// RecordOf reads these columns by position 0 to 10, so their order here must match it.
const char* const WarnColumns =
    "FID, FUserID, FText, FTime, FOnceWarn, FDate, FWarnType, FWeek, FStartDate, FEndDate, "
    "FWeekStr";

WarnRecord RecordOf(const QSqlQuery& q) {
    WarnRecord r;
    r.id = q.value(0).toInt();
    r.userId = q.value(1).toInt();
    r.text = q.value(2).toString();
    r.time = TimeOf(q.value(3));
    // Any value but 2, including NULL or 0, reads as single; LoadUserWarns treats a NULL FOnceWarn
    // the same way.
    r.onceWarn = q.value(4).toInt() == RepeatingWarn ? RepeatingWarn : SingleWarn;
    r.date = DateOf(q.value(5));
    // warnType stays empty for a NULL column, which FallsOnDay and BuildWarnEntries treat as no
    // repeat rule.
    if (!q.value(6).isNull()) r.warnType = q.value(6).toInt();
    r.week = q.value(7).toInt() != 0;
    r.startDate = DateOf(q.value(8));
    r.endDate = DateOf(q.value(9));
    r.weekStr = q.value(10).toString();
    return r;
}

// `where` becomes part of the statement text, so it must come from literals in this file; only
// `values` are bound, in order.
Result<QList<WarnRecord>> Records(const QString& where, std::initializer_list<QVariant> values) {
    QSqlQuery q(ACMain());
    q.setForwardOnly(true);  // read once, front to back: no row is kept twice
    if (!TryExec(q,
                 QStringLiteral("Select %1 From tblWarn %2").arg(QLatin1String(WarnColumns), where),
                 values))
        return DatabaseFailure(q);
    QList<WarnRecord> rows;
    while (q.next()) rows.append(RecordOf(q));
    return rows;
}

QString NotFound() {
    return QCoreApplication::translate("Reminders", "未找到相关的记录！");
}

QString Tr(const char* text) {
    return QCoreApplication::translate("Reminders", text);
}

const QString DateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// Deletes reminders chosen by `where` together with their actions.
Status DeleteWhere(const QString& where, std::initializer_list<QVariant> values) {
    // If the transaction cannot begin, that failed status is returned and nothing is deleted.
    Transaction transaction;
    if (!transaction.began()) return transaction.began();
    // Actions go first: their subquery finds the reminder ids only while the tblWarn rows still
    // exist. Both statements bind the same `values`, so `where` must have as many placeholders as
    // there are values.
    const auto actions = Exec(
        QStringLiteral("Delete From tblWarnExe Where FWarnID In (Select FID From tblWarn Where %1)")
            .arg(where),
        values);
    if (!actions) return actions.status();
    const auto rows = Exec(QStringLiteral("Delete From tblWarn Where %1").arg(where), values);
    if (!rows) return rows.status();
    return transaction.commit();
}

}  // namespace

Result<std::optional<WarnRecord>> LoadWarn(int warnId) {
    auto rows = Records(QStringLiteral("Where FID=?"), {warnId});
    if (!rows) return Failure{rows.message()};
    // A missing row is an empty optional, not a failure; should several rows match, the first is
    // taken.
    if (rows->isEmpty()) return std::optional<WarnRecord>();
    return std::optional<WarnRecord>(rows->first());
}

Result<QList<WarnAction>> LoadWarnActions(int warnId) {
    // The single-reminder case of LoadActionsOf, with the reminder id dropped.
    auto actions = LoadActionsOf({warnId});
    if (!actions) return Failure{actions.message()};
    QList<WarnAction> list;
    for (const WarnActionOf& a : *actions) list.append(a.action);
    return list;
}

Result<QList<WarnActionOf>> LoadActionsOf(const QList<int>& warnIds) {
    QList<WarnActionOf> list;
    // One query per id, in the order given: an empty list runs no query, a repeated id yields its
    // actions twice, and the first failing query discards everything already read.
    for (int id : warnIds) {
        auto q = Exec(QStringLiteral("Select FExeType, FWaveFile, FIntIndex, FExeName, FExeParam "
                                     "From tblWarnExe Where FWarnID=? Order By FExeType, FID"),
                      {id});
        if (!q) return Failure{q.message()};
        while (q->next()) {
            WarnAction a;
            a.exeType = q->value(0).toInt();
            a.waveFile = q->value(1).toString();
            a.intIndex = q->value(2).toInt();
            a.exeName = q->value(3).toString();
            a.exeParam = q->value(4).toString();
            list.append({id, a});
        }
    }
    return list;
}

// Zero dates such as 1899-12-30 are not NULL, so they sort as text among the dated rows, after
// every later date and before the rows without one.
Result<QList<WarnRecord>> LoadWarnList(int userId) {
    // Descending with the reminders without a date after all dated ones.
    return Records(QStringLiteral("Where FUserID=? Order By FDate Is Null, FDate Desc, FTime Desc"),
                   {userId});
}

Result<QList<WarnRecord>> LoadUserWarns(int userId, QDate day) {
    const QString today = day.toString(DateFormat);
    // Only the rows that can fire on `day`: single reminders of that day, repeating ones
    // whose range holds it. An empty limit (null, a zero date, or no date at all) is open.
    const auto open = [](const char* column) {
        // Opens a parenthesis holding the "no limit" cases, NULL, text not starting with a
        // yyyy-MM-dd shape, or a zero date; the caller appends the comparison and the closing
        // parenthesis.
        return QStringLiteral(
                   "(%1 Is Null Or %1 Not Glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' "
                   "Or substr(%1,1,10)<='1899-12-31' Or ")
            .arg(QLatin1String(column));
    };
    // Only the date range is tested here; the rules of each kind (weekdays, month day, lunar date,
    // "周末除外") are left to the scheduler. The four values bind to FUserID, FDate, FEndDate and
    // FStartDate in that order.
    auto rows = Records(
        QStringLiteral("Where FUserID=? And ((IfNull(FOnceWarn,0)<>2 And substr(FDate,1,10)=?) Or "
                       "(FOnceWarn=2 And %1substr(FEndDate,1,10)>=?) And "
                       "%2substr(FStartDate,1,10)<=?)))")
            .arg(open("FEndDate"), open("FStartDate")),
        {userId, today, today, today});
    if (!rows) return rows;
    // Sorted here: SQLite would sort whole rows.
    std::sort(rows->begin(), rows->end(), [](const WarnRecord& a, const WarnRecord& b) {
        // Equal times fall back to the id, so every rebuild gives the same order.
        return a.time != b.time ? a.time < b.time : a.id < b.id;
    });
    return rows;
}

Result<int> SaveWarn(int warnId, const WarnEdit& edit) {
    // The columns this save writes; the others keep their values.
    QStringList columns = {QStringLiteral("FUserID"), QStringLiteral("FText"),
                           QStringLiteral("FTime"), QStringLiteral("FOnceWarn")};
    // Columns and values grow in step through `add`, so the nth placeholder binds the nth value.
    // The user written is CurUserID, not one taken from the edit.
    QVariantList values = {CurUserID, edit.text, edit.time.toString(TimeFormat),
                           edit.single ? SingleWarn : RepeatingWarn};
    const auto add = [&](const char* column, const QVariant& value) {
        columns << QString::fromLatin1(column);
        values << value;
    };
    if (edit.single) {
        // An invalid day leaves FDate as it was on an update, or NULL on an insert.
        if (edit.singleDate.isValid()) add("FDate", DateValue(edit.singleDate));
    } else {
        add("FWarnType", edit.warnType);
        add("FWeek", edit.week ? 1 : 0);
        if (edit.remindDate.isValid()) add("FDate", DateValue(edit.remindDate));
        if (edit.startDate.isValid()) add("FStartDate", DateValue(edit.startDate));
        if (edit.endDate.isValid()) add("FEndDate", DateValue(edit.endDate));
        if (edit.warnType == EveryWeek) add("FWeekStr", edit.weekStr);
    }

    Transaction transaction;
    if (!transaction.began()) return Failure{transaction.began().message()};
    QSqlQuery q(ACMain());
    const auto run = [&q](const QString& sql, const QVariantList& bound) {
        if (!q.prepare(sql)) return false;
        for (const QVariant& v : bound) q.addBindValue(v);
        return q.exec();
    };
    int id = warnId;
    // A negative warnId inserts, and the new FID is taken from lastInsertId.
    if (warnId < 0) {
        const QString sql = QStringLiteral("Insert Into tblWarn(%1) Values(%2)")
                                .arg(columns.join(u','),
                                     QStringList(columns.size(), QStringLiteral("?")).join(u','));
        if (!run(sql, values)) return DatabaseFailure(q);
        id = q.lastInsertId().toInt();
    } else {
        QStringList sets;
        for (const QString& c : columns) sets << c + QStringLiteral("=?");
        if (!run(QStringLiteral("Update tblWarn Set %1 Where FID=?").arg(sets.join(u',')),
                 values + QVariantList{warnId}))
            return DatabaseFailure(q);
        // An update that matched no row fails before the commit.
        if (q.numRowsAffected() < 1) return Failure{NotFound()};
    }

    for (int kind = 0; kind < WarnExeTypeCount; ++kind) {
        // An unticked kind has its row deleted; this also holds for ShowText, so an edit without
        // the pop-up loses that row.
        if (!edit.actions[kind]) {
            if (!run(QStringLiteral("Delete From tblWarnExe Where FWarnID=? And FExeType=?"),
                     {id, kind}))
                return DatabaseFailure(q);
            continue;
        }
        // The values of this kind's row; the pop-up row has none.
        QVariantList kindValues;
        QString sets;
        switch (kind) {
            case PlaySound:
                sets = QStringLiteral("FWaveFile=?");
                kindValues = {edit.waveFile};
                break;
            case RunFunction:
                sets = QStringLiteral("FIntIndex=?");
                kindValues = {edit.intIndex};
                break;
            case RunProgram:
                sets = QStringLiteral("FExeName=?, FExeParam=?");
                kindValues = {edit.exeName, edit.exeParam};
                break;
            default:
                break;
        }
        if (!run(QStringLiteral("Select Count(*) From tblWarnExe Where FWarnID=? And FExeType=?"),
                 {id, kind}) ||
            !q.next())
            return DatabaseFailure(q);
        const bool present = q.value(0).toInt() > 0;
        // The count's result is released before the same query object is prepared again.
        q.finish();
        if (present && !sets.isEmpty()) {
            // The kind's own values bind first, then id and kind for the Where clause.
            if (!run(QStringLiteral("Update tblWarnExe Set %1 Where FWarnID=? And FExeType=?")
                         .arg(sets),
                     kindValues + QVariantList{id, kind}))
                return DatabaseFailure(q);
        } else if (!present) {
            // Only the kind's own columns get values; the others are written as NULL.
            if (!run(QStringLiteral("Insert Into tblWarnExe(FWarnID, FExeType, FWaveFile, "
                                    "FIntIndex, FExeName, FExeParam) Values(?,?,?,?,?,?)"),
                     {id, kind, kind == PlaySound ? QVariant(edit.waveFile) : QVariant(),
                      kind == RunFunction ? QVariant(edit.intIndex) : QVariant(),
                      kind == RunProgram ? QVariant(edit.exeName) : QVariant(),
                      kind == RunProgram ? QVariant(edit.exeParam) : QVariant()}))
                return DatabaseFailure(q);
        }
    }
    // A failed commit is answered as a failure even though every statement ran.
    if (Status committed = transaction.commit(); !committed) return Failure{committed.message()};
    return id;
}

Status DeleteWarn(int warnId) {
    return DeleteWhere(QStringLiteral("FID=?"), {warnId});
}

Status DeleteExpiredWarns(QDate today) {
    // With the option off, a default Status is returned and the database is not touched.
    if (!AutoDel) return {};
    const QString day = today.toString(DateFormat);
    // The zero dates of an empty end date mean "no end": such reminders never expire.
    return DeleteWhere(QStringLiteral("(FOnceWarn=1 And FDate<? And FDate>'1899-12-31') Or "
                                      "(FOnceWarn=2 And FEndDate Is Not Null And FEndDate<? And "
                                      "FEndDate>'1899-12-31')"),
                       {day, day});
}

QStringList NeverFires(const WarnEdit& edit, const QDateTime& now) {
    QStringList why;
    const QDate today = now.date();
    // A single reminder without a valid day gives no reason, as it has no moment to have passed.
    if (edit.single) {
        if (edit.singleDate.isValid() && QDateTime(edit.singleDate, edit.time) <= now)
            why << Tr("单一提醒的日期和时间已经过去。");
        return why;
    }
    const bool weekly = edit.warnType == EveryWeek;
    // The kinds EveryMonth, EveryYear and EveryLunarYear, which need a reminder date.
    const bool dated = edit.warnType >= EveryMonth && edit.warnType <= EveryLunarYear;
    const QList<int> days = WeekDaysOf(edit.weekStr);
    if (weekly && days.isEmpty()) why << Tr("按周循环，却没有选择星期。");
    // For example weekStr "1,7" with "周末除外" ticked leaves no day on which it can fire.
    if (weekly && edit.week && !days.isEmpty() &&
        std::all_of(days.begin(), days.end(), [](int d) { return d == 1 || d == 7; }))
        why << Tr("选择的星期都是周末，却又选择了“周末除外”。");
    if (dated && !edit.remindDate.isValid()) why << Tr("按月或年(农历)循环，却没有指定提醒日期。");
    // At most one of these three date reasons is given, the first that holds; an end date of today
    // still counts as open.
    if (edit.startDate.isValid() && edit.endDate.isValid() && edit.startDate > edit.endDate)
        why << Tr("开始日期晚于截止日期。");
    else if (edit.endDate.isValid() && edit.endDate < today)
        why << Tr("截止日期已经过去。");
    // Monthly and yearly reminders begin on their date.
    else if (edit.endDate.isValid() && edit.remindDate.isValid() &&
             edit.remindDate > edit.endDate &&
             (edit.warnType == EveryMonth || edit.warnType == EveryYear))
        why << Tr("提醒日期晚于截止日期。");
    return why;
}

Result<QDateTime> LoadLastWarnCheck(int userId) {
    const auto stored = ReadOption(userId, Opt::WarnLastCheck);
    if (!stored) return Failure{stored.message()};
    // A text in another form gives an invalid QDateTime, not a failure.
    return QDateTime::fromString(*stored, DateTimeFormat);
}

Status SaveLastWarnCheck(int userId, const QDateTime& at) {
    // Written in the same format LoadLastWarnCheck reads, to the second.
    return StoreOptions(userId, {{Opt::WarnLastCheck, at.toString(DateTimeFormat)}});
}

Result<QList<WarnSnooze>> LoadWarnSnoozes(int userId) {
    const auto stored = ReadOption(userId, Opt::WarnLater);
    if (!stored) return Failure{stored.message()};
    QList<WarnSnooze> snoozes;
    // Text that is not a JSON array gives an empty array, and so no snoozes.
    const QJsonArray list = QJsonDocument::fromJson(stored->toUtf8()).array();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        WarnSnooze s;
        s.at = QDateTime::fromString(o.value(QStringLiteral("at")).toString(), DateTimeFormat);
        s.text = o.value(QStringLiteral("text")).toString();
        for (const QJsonValue& id : o.value(QStringLiteral("ids")).toArray())
            if (id.isDouble()) s.warnIds.append(id.toInt());
        // An entry whose "at" cannot be read is dropped; ids that are not numbers are skipped.
        if (s.at.isValid()) snoozes.append(s);
    }
    return snoozes;
}

Status SaveWarnSnoozes(int userId, const QList<WarnSnooze>& snoozes) {
    QJsonArray list;
    for (const WarnSnooze& s : snoozes) {
        QJsonArray ids;
        for (int id : s.warnIds) ids.append(id);
        // The keys match those LoadWarnSnoozes reads.
        list.append(QJsonObject{{QStringLiteral("at"), s.at.toString(DateTimeFormat)},
                                {QStringLiteral("text"), s.text},
                                {QStringLiteral("ids"), ids}});
    }
    return StoreOptions(
        userId,
        {{Opt::WarnLater, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))}});
}

QString WeekDaysText(const QList<int>& days) {
    QList<int> sorted;
    for (int d : days)
        if (d >= 1 && d <= 7 && !sorted.contains(d)) sorted.append(d);
    std::sort(sorted.begin(), sorted.end());
    QString text;
    for (int d : sorted) text = AppendWithSep(text, QString::number(d), QStringLiteral(","));
    return text;
}

QList<int> WeekDaysOf(const QString& weekStr) {
    QList<int> days;
    for (const QString& piece : SplitToList(weekStr, QStringLiteral(","), false)) {
        bool ok = false;
        const int d = piece.toInt(&ok);
        // Unlike WeekDaysText, the days keep the order of their first mention, unsorted: "7,2,x,2"
        // gives [7, 2].
        if (ok && d >= 1 && d <= 7 && !days.contains(d)) days.append(d);
    }
    return days;
}
