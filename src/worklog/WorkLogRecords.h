#pragma once
// The work log as stored: dated tblWorkLog entries of the signed-in user, each with a
// category, a title and a body text. The list window finds them by a range of days and a
// keyword; the editor reads and writes one entry.

#include "core/Result.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// One row of the list window.
struct WorkLogRow {
    int id = -1;
    QDate date;
    int type = -1;  // tblClass.FID of a work-log category, -1 when none
    QString title;
};

// One entry as the editor shows it.
struct WorkLogEntry {
    WorkLogRow row;
    QString text;
};

// Both days inclusive.
struct DateRange {
    QDate from;
    QDate to;
    bool operator==(const DateRange&) const = default;
};

// The ready-made ranges of the list window's buttons.
enum class LogRange {
    Today,
    Yesterday,
    ThisWeek,
    LastWeek,
    ThisMonth,
    LastMonth,
    ThisYear,
    LastYear
};
// The days a button lists on `today`. A week runs from Sunday to Saturday.
DateRange RangeOf(LogRange range, QDate today);

// The user's entries between the days of `range` (every day when there is none) whose title or
// text contains `keyword` (taken literally, blanks at both ends dropped; an empty keyword
// filters nothing); newest day first, the latest written first within a day. A range given
// back to front is read front to back.
Result<QList<WorkLogRow>> OpenLog(const std::optional<DateRange>& range, const QString& keyword);
// One entry of the signed-in user; nothing when there is no such entry (or it is someone
// else's).
Result<std::optional<WorkLogEntry>> LoadWorkLog(int id);

// What the editor holds when the user saves.
struct WorkLogEdit {
    QDate date;
    int type = -1;
    QString title;  // stored trimmed; may be empty
    QString text;   // must not be empty after trimming
};
// Adds (id -1) or changes an entry of the signed-in user; answers its id. An empty text is
// refused with "正文内容不能空！", an entry that is gone with "未找到相关的记录！".
Result<int> SaveWorkLog(int id, const WorkLogEdit& edit);
// Deletes one of the user's entries; one that is already gone is no failure.
Status DeleteWorkLog(int id);
