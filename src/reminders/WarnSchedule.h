#pragma once
// Today's firing list: which reminders fire at which minute of one day, and which of them are
// due at a check. Building the list is a pure function of the reminders and the moment; the
// list itself lives in memory only (marks of fired entries and entries dropped for today never
// reach the database; the alerts put off are stored, see WarnRecords.h).
//
// How the days of each kind are chosen:
//   single              on its date;
//   hourly kinds        every 1, 2, 6 or 12 hours from its hour to the end of the day;
//   daily, weekly       every day, on the listed weekdays;
//   monthly             on the day of its date in every month from that date on (the month's
//                       last day when the month is shorter);
//   yearly              on its month and day every year from its date on (28 February in a
//                       common year for a date of 29 February);
//   lunar yearly        once a lunar year, on the lunar month and day of its date (the 29th
//                       for day 30 when the month is shorter; a leap month's date in the
//                       ordinary month of its number when the year has no such leap month).
// Repeating reminders keep to their start and end dates, and with "周末除外" skip Saturdays and
// Sundays, whatever their kind.

#include "WarnRecords.h"

#include <QDateTime>
#include <QEvent>
#include <QList>
#include <QString>
#include <QStringList>

struct WarnEntry {
    int fid = 0;  // running number in the list, from 1
    int hour = 0;
    int minute = 0;
    int second = 0;
    QTime time;
    QString text;
    bool fired = false;  // "是否已提醒"
    int warnId = 0;      // the reminder; 0 for an alert put off
    // An alert put off with "稍后提醒": shows its text again and plays the sounds of
    // `laterIds` again; no other action runs.
    bool later = false;
    QList<int> laterIds;

    int minuteOfDay() const { return hour * 60 + minute; }
};

// The two days have the same lunar month and day (the leap-month mark aside); false when
// either lies outside the calendar's years. (The lunar yearly repeat goes by the stricter
// rule above.)
bool SameLunarMonthDay(QDate a, QDate b);

// Whether a repeating reminder of a monthly, yearly or lunar kind falls on `day`.
bool FallsOnDay(const WarnRecord& warn, QDate day);

// The entries of `warns` (sorted by time) for the day of `at`. Single and daily reminders
// whose time is not later than `at` are left out; with `wholeDay` (the list of a new day) none
// is left out for its time, so that a reminder at 00:00:00 still fires.
QList<WarnEntry> BuildWarnEntries(const QList<WarnRecord>& warns, const QDateTime& at,
                                  bool wholeDay);

// An entry a check found due.
struct WarnOccurrence {
    int warnId = 0;
    QString text;
    QDateTime due;  // its day and minute
    bool later = false;
    QList<int> laterIds;
};

// What one firing shows and runs.
struct WarnFiring {
    QList<int> warnIds;  // whose actions run (an alert put off: whose sounds play again)
    QStringList texts;   // their non-empty texts
    QDateTime due;       // when it was due; the latest time when it gathers several
    int missed = 0;      // how many of its times passed with no check in time
    bool late = false;   // `due` itself passed with no check in time
    bool later = false;  // an alert put off
};

// Something due at `due` (its minute) is late at `now` once that minute and the next have
// passed: the checks come every 20 seconds, so only a computer that slept or a program that
// was stopped or not running gets there.
bool IsLate(const QDateTime& due, const QDateTime& now);

// The firings of what one check found due (in the order of their times): the entries on time
// together by minute, as they always fire; a reminder that missed times once, with the number
// it missed; each alert put off by itself.
QList<WarnFiring> GroupFirings(const QList<WarnOccurrence>& due, const QDateTime& now);

class WarnList {
public:
    // Rebuilds the list for the signed-in user at `at` (expired reminders are deleted first
    // when the option AutoDel is on). True when the list holds an entry.
    Result<bool> BuildWarnList(const QDateTime& at, bool wholeDay = false);
    // Replaces the list with `entries` built at `at` (tests, and the builder above). Within the
    // same day the marks of entries that fired already carry over and alerts put off stay, so
    // that a rebuild never fires a reminder twice nor loses an alert; the last check stays
    // where it was, so that nothing due since then is lost either.
    void setEntries(QList<WarnEntry> entries, const QDateTime& at);
    // Whatever was due up to `lastCheck` (on the list's day) was handled by an earlier run.
    void resume(const QDateTime& lastCheck);

    const QList<WarnEntry>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }
    // The day the list was built for (FWarnDay).
    QDate day() const { return day_; }
    // The previous check: entries that are due then and not fired are not dropped by a rebuild.
    QDateTime lastCheck() const { return lastCheck_; }

    // Drops an entry for today ("今天暂不提醒").
    void removeEntry(int fid);

    // Takes the entries due at `now`: every unfired entry from the minute of the previous check
    // to `now`'s, in the order of their times, marked fired. Entries of minutes before the list
    // was built are not taken, nor anything on another day than the list's. Every call moves
    // the previous check to `now`.
    QList<WarnOccurrence> takeDue(const QDateTime& now);

    // Puts an alert off until `snooze.at` (past this day it waits for that day's list).
    void defer(const WarnSnooze& snooze);
    // The alerts put off that have not come back yet.
    QList<WarnSnooze> snoozes() const;

private:
    QList<WarnEntry> entries_;
    QDate day_;
    QDateTime lastCheck_;          // the previous check
    QList<WarnSnooze> laterDays_;  // put off past the end of the list's day
};

// The firing list of the signed-in user (one per process, like the data module's).
WarnList& TodayWarns();

// "稍后提醒": puts `snooze` into today's list and stores the alerts put off, so that a restart
// still brings it back.
Status RemindLater(const WarnSnooze& snooze);
// Stores the alerts put off as they are now in today's list.
Status StoreSnoozes();

// What a day passed without the program holds for the signed-in user: its entries after
// `after` (invalid: the whole day), as occurrences. Read only: nothing is deleted.
Result<QList<WarnOccurrence>> MissedOn(QDate day, const QDateTime& after);

// How the reminder windows tell the tray program that the list must change: events of these
// types posted to the main form (MainHandle), where the scheduler receives them.
inline const QEvent::Type WarnRebuildEvent = QEvent::Type(QEvent::User + 200);
inline const QEvent::Type WarnStopEvent = QEvent::Type(QEvent::User + 202);
// Rebuild today's list (a reminder was added, changed or deleted).
void PostWarnRebuild();
// Today's list was emptied in the today window. The scheduler goes on checking the day, so
// that the next day's list is still built.
void PostWarnStop();
