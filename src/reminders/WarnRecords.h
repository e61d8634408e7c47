#pragma once
// Reminders as they are stored: a tblWarn row (the message, the time, the rule for its days)
// and its tblWarnExe rows (what happens when it fires). The editor and the list window show
// and change them through these routines; the scheduler reads them.

#include "core/Result.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// tblWarn.FOnceWarn
inline constexpr int SingleWarn = 1;
inline constexpr int RepeatingWarn = 2;

// tblWarn.FWarnType: the repeat kinds, in the order of the editor's list.
enum WarnType {
    EveryHour = 0,
    Every2Hours = 1,
    Every6Hours = 2,
    Every12Hours = 3,
    EveryDay = 4,
    EveryWeek = 5,
    EveryMonth = 6,
    EveryYear = 7,
    EveryLunarYear = 8,
};
inline constexpr int WarnTypeCount = 9;

// tblWarnExe.FExeType
enum WarnExeType { ShowText = 0, PlaySound = 1, RunFunction = 2, RunProgram = 3 };
inline constexpr int WarnExeTypeCount = 4;

// tblWarnExe.FIntIndex: the program's own functions a reminder can run.
enum WarnFunction {
    MemoryDefrag = 0,
    OpenWorkLog = 1,
    PowerOff = 2,
    Reboot = 3,
    LogOff = 4,
    LockComputer = 5,
};
inline constexpr int WarnFunctionCount = 6;

struct WarnRecord {
    int id = -1;
    int userId = 0;
    QString text;
    QTime time;  // to the second
    int onceWarn = SingleWarn;
    QDate date;                   // invalid: none given
    std::optional<int> warnType;  // never written for a reminder that was always single
    bool week = false;            // "周末除外"
    // Invalid: no limit on that side. An empty date edit of the first version stored the zero
    // dates 1899-12-30 or 1899-12-31; they are read as no limit too.
    QDate startDate;
    QDate endDate;
    QString weekStr;  // "2,4,6": 1 = Sunday … 7 = Saturday

    bool isSingle() const { return onceWarn == SingleWarn; }
};

struct WarnAction {
    int exeType = ShowText;
    QString waveFile;  // PlaySound
    int intIndex = 0;  // RunFunction
    QString exeName;   // RunProgram
    QString exeParam;
};

// One reminder, or nothing when there is no row of that id.
Result<std::optional<WarnRecord>> LoadWarn(int warnId);
// Its actions in the order of their kinds.
Result<QList<WarnAction>> LoadWarnActions(int warnId);
// The user's reminders as the list window shows them: by date, newest first (reminders without
// a date last), then by time, latest first.
Result<QList<WarnRecord>> LoadWarnList(int userId);
// The user's reminders that can fire on `day`, by time of day, for the scheduler. A stored
// date the calendar does not know (30 February) is compared as its text.
Result<QList<WarnRecord>> LoadUserWarns(int userId, QDate day);
// The actions of several reminders, by reminder and kind, as the scheduler carries them out.
struct WarnActionOf {
    int warnId = 0;
    WarnAction action;
};
Result<QList<WarnActionOf>> LoadActionsOf(const QList<int>& warnIds);

// What the editor holds when the user saves.
struct WarnEdit {
    QString text;
    QTime time;
    bool single = true;
    QDate singleDate;  // the single reminder's day (invalid: the edit is empty)
    // The repeating reminder's fields.
    int warnType = -1;  // -1: none chosen
    bool week = false;
    QDate remindDate;  // the day of the monthly and yearly kinds
    QDate startDate;
    QDate endDate;
    QString weekStr;  // written for the weekly kind only
    // The actions: which are ticked, and their values.
    bool actions[WarnExeTypeCount] = {true, false, false, false};
    QString waveFile;
    int intIndex = 0;
    QString exeName;
    QString exeParam;
};

// Writes the reminder of `edit` for the signed-in user: a new row (warnId -1) or the row
// warnId, and its actions, in one transaction. Columns this kind of reminder does not write keep
// what they held (a repeating reminder made single keeps its repeat fields; an empty date edit
// leaves its column alone). Answers the reminder's id.
Result<int> SaveWarn(int warnId, const WarnEdit& edit);

// Why a reminder saved as `edit` would never fire from `now` on, one sentence each; empty when
// it can fire. The editor warns with these and saves when the user insists.
QStringList NeverFires(const WarnEdit& edit, const QDateTime& now);

// Deletes a reminder with its actions, in one transaction.
Status DeleteWarn(int warnId);

// When the option AutoDel is on: deletes the reminders of every user that can never fire
// again (single ones dated before `today`, repeating ones whose end date lies before it), with
// their actions. Nothing when the option is off.
Status DeleteExpiredWarns(QDate today);

// Weekday check boxes to the stored text and back: Sunday = 1 … Saturday = 7.
QString WeekDaysText(const QList<int>& days);   // ascending, joined by ","
QList<int> WeekDaysOf(const QString& weekStr);  // the numbers 1..7 it names; others ignored

// What the scheduler keeps across a restart, as options of the user (tblOptions), so that the
// data's layout stays as it is: when it last checked the reminders ("WarnLastCheck"), and the
// alerts put off with "稍后提醒" ("WarnLater", a small JSON list).
struct WarnSnooze {
    QDateTime at;        // when it comes back
    QString text;        // the texts it shows again
    QList<int> warnIds;  // the reminders whose sounds play again
};
// Invalid when never stored, or stored in a form this program does not read.
Result<QDateTime> LoadLastWarnCheck(int userId);
Status SaveLastWarnCheck(int userId, const QDateTime& at);
// A value that cannot be read counts as no alert put off.
Result<QList<WarnSnooze>> LoadWarnSnoozes(int userId);
Status SaveWarnSnoozes(int userId, const QList<WarnSnooze>& snoozes);
