#include "WarnSchedule.h"

#include "calendar/LunarCalendar.h"
#include "core/Clock.h"
#include "core/Globals.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

bool IsWeekend(QDate d) {
    return d.dayOfWeek() == Qt::Saturday || d.dayOfWeek() == Qt::Sunday;
}

// The day of `wanted` in the month of `year`/`month`, or the month's last day when it is
// shorter.
int ClampedDay(int year, int month, int wanted) {
    return std::min(wanted, QDate(year, month, 1).daysInMonth());
}

// 1 = Sunday … 7 = Saturday.
int WeekDayNumber(QDate d) {
    return d.dayOfWeek() % 7 + 1;
}

// Days of a lunar month (the leap month that follows `month` when `leap`); 0 outside the
// tables.
int LunarMonthLength(int year, int month, bool leap) {
    const qint32 days = LunarMonthDays(year, month);
    return leap ? days >> 16 : days & 0xFFFF;
}

// A lunar date recurs once a lunar year, as Gregorian dates do in short months: day 30 falls
// on the 29th of a month of 29 days. A date in an ordinary month recurs in the ordinary month
// of its number only; a date in a leap month recurs in the leap month of its number in the
// years that have one, and in the ordinary month in the others.
bool SameLunarYearDay(QDate from, QDate day) {
    const LunarDate wanted = DateToLunar(from);
    const LunarDate d = DateToLunar(day);
    if (wanted.month == 0 || d.month == 0 || d.month != wanted.month) return false;
    const bool inLeapMonth = wanted.leap && LunarLeapMonth(d.year) == wanted.month;
    if (d.leap != inLeapMonth) return false;
    return d.day == std::min(wanted.day, LunarMonthLength(d.year, d.month, d.leap));
}

}  // namespace

bool SameLunarMonthDay(QDate a, QDate b) {
    const LunarDate x = DateToLunar(a);
    const LunarDate y = DateToLunar(b);
    if (x.year == 0 || x.month == 0 || x.day == 0 || y.year == 0 || y.month == 0 || y.day == 0)
        return false;
    return x.month == y.month && x.day == y.day;
}

bool FallsOnDay(const WarnRecord& warn, QDate day) {
    if (!warn.date.isValid() || !warn.warnType) return false;
    const QDate from = warn.date;
    switch (*warn.warnType) {
        case EveryMonth:
            return day >= from && day.day() == ClampedDay(day.year(), day.month(), from.day());
        case EveryYear:
            return day >= from && day.month() == from.month() &&
                   day.day() == ClampedDay(day.year(), day.month(), from.day());
        case EveryLunarYear:
            return SameLunarYearDay(from, day);
        default:
            return false;
    }
}

QList<WarnEntry> BuildWarnEntries(const QList<WarnRecord>& warns, const QDateTime& at,
                                  bool wholeDay) {
    const QDate day = at.date();
    const QTime now = QTime(at.time().hour(), at.time().minute(), at.time().second());
    // A single or daily reminder counts only when its time is still to come.
    const auto toCome = [&](QTime t) { return wholeDay || t > now; };
    QList<WarnEntry> entries;
    const auto add = [&](const WarnRecord& w, QTime t) {
        WarnEntry e;
        e.fid = int(entries.size()) + 1;
        e.hour = t.hour();
        e.minute = t.minute();
        e.second = t.second();
        e.time = t;
        e.text = w.text;
        e.warnId = w.id;
        entries.append(e);
    };
    for (const WarnRecord& w : warns) {
        if (w.isSingle()) {
            if (w.date == day && toCome(w.time)) add(w, w.time);
            continue;
        }
        if (w.startDate.isValid() && day < w.startDate) continue;
        if (w.endDate.isValid() && day > w.endDate) continue;
        if (!w.warnType || (w.week && IsWeekend(day))) continue;
        switch (*w.warnType) {
            case EveryHour:
            case Every2Hours:
            case Every6Hours:
            case Every12Hours: {
                static const int steps[] = {1, 2, 6, 12};
                for (int h = w.time.hour(); h <= 23; h += steps[*w.warnType])
                    add(w, QTime(h, w.time.minute(), w.time.second()));
                break;
            }
            case EveryDay:
                if (toCome(w.time)) add(w, w.time);
                break;
            case EveryWeek:
                if (WeekDaysOf(w.weekStr).contains(WeekDayNumber(day))) add(w, w.time);
                break;
            case EveryMonth:
            case EveryYear:
            case EveryLunarYear:
                if (FallsOnDay(w, day)) add(w, w.time);
                break;
            default:
                break;
        }
    }
    // The hourly kinds interleave with the others: the list goes by time of day, as the
    // reminders did.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const WarnEntry& a, const WarnEntry& b) { return a.time < b.time; });
    for (int i = 0; i < entries.size(); ++i) entries[i].fid = i + 1;
    return entries;
}

bool IsLate(const QDateTime& due, const QDateTime& now) {
    return due.secsTo(now) >= 2 * 60;
}

QList<WarnFiring> GroupFirings(const QList<WarnOccurrence>& due, const QDateTime& now) {
    QSet<int> missing;  // reminders with a time that passed unchecked
    for (const WarnOccurrence& o : due)
        if (!o.later && IsLate(o.due, now)) missing.insert(o.warnId);
    QList<WarnFiring> firings;
    QHash<int, qsizetype> ofReminder;      // the firing of a reminder that missed times
    QHash<QDateTime, qsizetype> ofMinute;  // the firing of the reminders on time in a minute
    for (const WarnOccurrence& o : due) {
        const bool late = IsLate(o.due, now);
        if (o.later) {
            WarnFiring f;
            f.warnIds = o.laterIds;
            if (!o.text.isEmpty()) f.texts << o.text;
            f.due = o.due;
            f.missed = late ? 1 : 0;
            f.late = late;
            f.later = true;
            firings.append(f);
            continue;
        }
        if (missing.contains(o.warnId)) {
            if (!ofReminder.contains(o.warnId)) {
                ofReminder.insert(o.warnId, firings.size());
                firings.append({{o.warnId}, {}, {}, 0, false, false});
            }
            WarnFiring& f = firings[ofReminder.value(o.warnId)];
            // The latest time speaks for all: its text, and whether it is late.
            f.texts = o.text.isEmpty() ? QStringList() : QStringList{o.text};
            f.due = o.due;
            f.late = late;
            if (late) ++f.missed;
            continue;
        }
        if (!ofMinute.contains(o.due)) {
            ofMinute.insert(o.due, firings.size());
            WarnFiring f;
            f.due = o.due;
            firings.append(f);
        }
        WarnFiring& f = firings[ofMinute.value(o.due)];
        f.warnIds << o.warnId;
        if (!o.text.isEmpty()) f.texts << o.text;
    }
    return firings;
}

Result<bool> WarnList::BuildWarnList(const QDateTime& at, bool wholeDay) {
    if (Status deleted = DeleteExpiredWarns(at.date()); !deleted) return Failure{deleted.message()};
    auto warns = LoadUserWarns(CurUserID, at.date());
    if (!warns) return Failure{warns.message()};
    // Within the day what has come due since the last check has not been taken yet: the list
    // keeps it.
    const bool sameDay = day_ == at.date() && lastCheck_.isValid() && lastCheck_ < at;
    setEntries(BuildWarnEntries(*warns, sameDay ? lastCheck_ : at, wholeDay), at);
    return !isEmpty();
}

void WarnList::setEntries(QList<WarnEntry> entries, const QDateTime& at) {
    const bool sameDay = day_ == at.date();
    if (sameDay) {
        QSet<QPair<int, int>> fired;  // reminder and time of day of the entries that fired
        for (const WarnEntry& old : entries_)
            if (old.fired && !old.later)
                fired.insert({old.warnId, old.time.msecsSinceStartOfDay()});
        if (!fired.isEmpty())
            for (WarnEntry& e : entries)
                if (fired.contains({e.warnId, e.time.msecsSinceStartOfDay()})) e.fired = true;
        for (const WarnEntry& old : entries_)
            if (old.later && !old.fired) entries.append(old);
    }
    for (int i = 0; i < entries.size(); ++i) entries[i].fid = i + 1;
    entries_ = std::move(entries);
    day_ = at.date();
    if (!sameDay || !lastCheck_.isValid() || lastCheck_.date() != day_) lastCheck_ = at;
    const QList<WarnSnooze> waiting = std::exchange(laterDays_, {});
    for (const WarnSnooze& d : waiting)
        if (d.at.date() >= day_) defer(d);
}

void WarnList::resume(const QDateTime& lastCheck) {
    if (lastCheck.date() != day_) return;
    const int handled = lastCheck.time().hour() * 60 + lastCheck.time().minute();
    for (WarnEntry& e : entries_)
        if (!e.later && e.minuteOfDay() <= handled) e.fired = true;
    lastCheck_ = lastCheck;
}

void WarnList::removeEntry(int fid) {
    entries_.removeIf([fid](const WarnEntry& e) { return e.fid == fid; });
}

QList<WarnOccurrence> WarnList::takeDue(const QDateTime& now) {
    const int from = lastCheck_.isValid() && lastCheck_.date() == now.date()
                         ? lastCheck_.time().hour() * 60 + lastCheck_.time().minute()
                         : 0;
    const int to = now.time().hour() * 60 + now.time().minute();
    lastCheck_ = now;
    if (now.date() != day_) return {};
    QList<WarnEntry*> taken;
    for (WarnEntry& e : entries_) {
        const int m = e.minuteOfDay();
        if (e.fired || m < from || m > to) continue;
        e.fired = true;
        taken.append(&e);
    }
    // Alerts put off stand at the end of the list; the list goes by time.
    std::stable_sort(taken.begin(), taken.end(), [](const WarnEntry* a, const WarnEntry* b) {
        return a->minuteOfDay() < b->minuteOfDay();
    });
    QList<WarnOccurrence> due;
    for (const WarnEntry* e : taken)
        due.append({e->warnId, e->text, QDateTime(day_, QTime(e->hour, e->minute)), e->later,
                    e->laterIds});
    return due;
}

void WarnList::defer(const WarnSnooze& snooze) {
    // Past midnight it waits for the next day's list.
    if (snooze.at.date() != day_) {
        laterDays_.append(snooze);
        return;
    }
    WarnEntry e;
    e.fid = 1;
    for (const WarnEntry& other : entries_) e.fid = std::max(e.fid, other.fid + 1);
    e.hour = snooze.at.time().hour();
    e.minute = snooze.at.time().minute();
    e.second = snooze.at.time().second();
    e.time = QTime(e.hour, e.minute, e.second);
    e.text = snooze.text;
    e.later = true;
    e.laterIds = snooze.warnIds;
    entries_.append(e);
}

QList<WarnSnooze> WarnList::snoozes() const {
    QList<WarnSnooze> waiting;
    for (const WarnEntry& e : entries_)
        if (e.later && !e.fired) waiting.append({QDateTime(day_, e.time), e.text, e.laterIds});
    return waiting + laterDays_;
}

Result<QList<WarnOccurrence>> MissedOn(QDate day, const QDateTime& after) {
    const auto warns = LoadUserWarns(CurUserID, day);
    if (!warns) return Failure{warns.message()};
    WarnList passed;
    const QDateTime start(day, QTime(0, 0));
    passed.setEntries(BuildWarnEntries(*warns, after.isValid() ? after : start, !after.isValid()),
                      start);
    if (after.isValid()) passed.resume(after);
    return passed.takeDue(QDateTime(day, QTime(23, 59, 59)));
}

WarnList& TodayWarns() {
    static WarnList list;
    return list;
}

Status RemindLater(const WarnSnooze& snooze) {
    TodayWarns().defer(snooze);
    return StoreSnoozes();
}

Status StoreSnoozes() {
    return SaveWarnSnoozes(CurUserID, TodayWarns().snoozes());
}

void PostWarnRebuild() {
    if (MainHandle) QCoreApplication::postEvent(MainHandle, new QEvent(WarnRebuildEvent));
}

void PostWarnStop() {
    if (MainHandle) QCoreApplication::postEvent(MainHandle, new QEvent(WarnStopEvent));
}
