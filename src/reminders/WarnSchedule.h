#pragma once
// Today's firing list: which reminders fire at which minute of one day, and which of them are
// due at a check. Building the list is a pure function of the reminders and the moment; the
// list itself lives in memory only (marks of fired entries, entries dropped for today and
// deferred alerts never reach the database).
//
// How the days of each kind are chosen:
//   single              on its date;
//   hourly kinds        every 1, 2, 6 or 12 hours from its hour to the end of the day;
//   daily, weekly       every day, on the listed weekdays;
//   monthly             on the day of its date in every month from that date on (the month's
//                       last day when the month is shorter);
//   yearly              on its month and day every year from its date on (28 February in a
//                       common year for a date of 29 February);
//   lunar yearly        on every day with the lunar month and day of its date.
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
    int warnId = 0;      // the reminder; 0 for a deferred alert
    // A deferred alert ("稍后提醒") shows its text again and runs no action.
    bool alertOnly = false;

    int minuteOfDay() const { return hour * 60 + minute; }
};

// The two days have the same lunar month and day (the leap-month mark aside); false when
// either lies outside the calendar's years.
bool SameLunarMonthDay(QDate a, QDate b);

// Whether a repeating reminder of a monthly, yearly or lunar kind falls on `day`.
bool FallsOnDay(const WarnRecord& warn, QDate day);

// The entries of `warns` (sorted by time) for the day of `at`. Single and daily reminders
// whose time is not later than `at` are left out; with `wholeDay` (the list of a new day) none
// is left out for its time, so that a reminder at 00:00:00 still fires.
QList<WarnEntry> BuildWarnEntries(const QList<WarnRecord>& warns, const QDateTime& at,
                                  bool wholeDay);

class WarnList {
public:
    // Rebuilds the list for the signed-in user at `at` (expired reminders are deleted first
    // when the option AutoDel is on). True when the list holds an entry.
    Result<bool> BuildWarnList(const QDateTime& at, bool wholeDay = false);
    // Replaces the list with `entries` built at `at` (tests, and the builder above). Within the
    // same day the marks of entries that fired already carry over, and deferred alerts stay,
    // so that a rebuild never fires a reminder twice nor loses an alert.
    void setEntries(QList<WarnEntry> entries, const QDateTime& at);

    const QList<WarnEntry>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }
    // The day the list was built for (FWarnDay).
    QDate day() const { return day_; }

    // Drops an entry for today ("今天暂不提醒").
    void removeEntry(int fid);

    // The entries due at `now`: for every minute from the previous check to `now` that has
    // unfired entries, the fid of its first one (the minutes in order). Minutes missed while
    // the computer slept or the program was busy are caught up; entries of minutes before the
    // list was built are not. Every call moves the previous check to `now`.
    QList<int> due(const QDateTime& now);

    struct Firing {
        QList<int> warnIds;  // the reminders whose actions run, in list order
        QStringList texts;   // their non-empty texts
        bool alertOnly = false;
    };
    // Marks every unfired entry of the minute of entry `fid` fired and answers what fired;
    // nothing when there is no such entry or the minute has fired already. Deferred alerts
    // fire on their own.
    Firing fire(int fid);

    // Puts `text` into the list again for `at`, alert only (a time past this day waits for
    // that day's list).
    void defer(const QString& text, const QDateTime& at);

private:
    struct Deferred {
        QDateTime at;
        QString text;
    };

    QList<WarnEntry> entries_;
    QDate day_;
    QDateTime lastCheck_;        // the previous check
    QList<Deferred> laterDays_;  // deferred past the end of the list's day
};

// The firing list of the signed-in user (one per process, like the data module's).
WarnList& TodayWarns();

// How the reminder windows tell the tray program that the list must change: events of these
// types posted to the main form (MainHandle), where the scheduler receives them.
inline const QEvent::Type WarnRebuildEvent = QEvent::Type(QEvent::User + 200);
inline const QEvent::Type WarnStopEvent = QEvent::Type(QEvent::User + 202);
// Rebuild today's list (a reminder was added, changed or deleted).
void PostWarnRebuild();
// Today's list was emptied in the today window. The scheduler goes on checking the day, so
// that the next day's list is still built.
void PostWarnStop();
