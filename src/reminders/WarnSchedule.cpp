#include "WarnSchedule.h"

#include "calendar/LunarCalendar.h"
#include "core/Clock.h"
#include "core/Globals.h"

#include <QCoreApplication>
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
            return SameLunarMonthDay(from, day);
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

Result<bool> WarnList::BuildWarnList(const QDateTime& at, bool wholeDay) {
    if (Status deleted = DeleteExpiredWarns(at.date()); !deleted) return Failure{deleted.message()};
    auto warns = LoadUserWarns(CurUserID, at.date());
    if (!warns) return Failure{warns.message()};
    setEntries(BuildWarnEntries(*warns, at, wholeDay), at);
    return !isEmpty();
}

void WarnList::setEntries(QList<WarnEntry> entries, const QDateTime& at) {
    const bool sameDay = day_ == at.date();
    if (sameDay) {
        QSet<QPair<int, int>> fired;  // reminder and time of day of the entries that fired
        for (const WarnEntry& old : entries_)
            if (old.fired && !old.alertOnly)
                fired.insert({old.warnId, old.time.msecsSinceStartOfDay()});
        if (!fired.isEmpty())
            for (WarnEntry& e : entries)
                if (fired.contains({e.warnId, e.time.msecsSinceStartOfDay()})) e.fired = true;
        for (const WarnEntry& old : entries_)
            if (old.alertOnly && !old.fired) entries.append(old);
    }
    for (int i = 0; i < entries.size(); ++i) entries[i].fid = i + 1;
    entries_ = std::move(entries);
    day_ = at.date();
    lastCheck_ = at;
    const QList<Deferred> waiting = std::exchange(laterDays_, {});
    for (const Deferred& d : waiting)
        if (d.at.date() >= day_) defer(d.text, d.at);
}

void WarnList::removeEntry(int fid) {
    entries_.removeIf([fid](const WarnEntry& e) { return e.fid == fid; });
}

QList<int> WarnList::due(const QDateTime& now) {
    const int from = lastCheck_.isValid() && lastCheck_.date() == now.date()
                         ? lastCheck_.time().hour() * 60 + lastCheck_.time().minute()
                         : 0;
    const int to = now.time().hour() * 60 + now.time().minute();
    lastCheck_ = now;
    if (now.date() != day_) return {};
    QList<int> minutes;  // of the fids below
    QList<int> fids;
    for (const WarnEntry& e : entries_) {
        const int m = e.minuteOfDay();
        if (e.fired || m < from || m > to) continue;
        if (!e.alertOnly && minutes.contains(m)) continue;
        if (!e.alertOnly) minutes.append(m);
        fids.append(e.fid);
    }
    std::stable_sort(fids.begin(), fids.end(), [this](int a, int b) {
        const auto minuteOf = [this](int fid) {
            for (const WarnEntry& e : entries_)
                if (e.fid == fid) return e.minuteOfDay();
            return 0;
        };
        return minuteOf(a) < minuteOf(b);
    });
    return fids;
}

WarnList::Firing WarnList::fire(int fid) {
    Firing firing;
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [fid](const WarnEntry& e) { return e.fid == fid; });
    if (it == entries_.end()) return firing;
    if (it->alertOnly) {
        if (it->fired) return firing;
        it->fired = true;
        firing.alertOnly = true;
        firing.texts << it->text;
        return firing;
    }
    const int hour = it->hour;
    const int minute = it->minute;
    for (WarnEntry& e : entries_) {
        if (e.alertOnly || e.fired || e.hour != hour || e.minute != minute) continue;
        e.fired = true;
        firing.warnIds << e.warnId;
        if (!e.text.isEmpty()) firing.texts << e.text;
    }
    return firing;
}

void WarnList::defer(const QString& text, const QDateTime& at) {
    // Past midnight it waits for the next day's list.
    if (at.date() != day_) {
        laterDays_.append({at, text});
        return;
    }
    WarnEntry e;
    e.fid = 1;
    for (const WarnEntry& other : entries_) e.fid = std::max(e.fid, other.fid + 1);
    e.hour = at.time().hour();
    e.minute = at.time().minute();
    e.second = at.time().second();
    e.time = QTime(e.hour, e.minute, e.second);
    e.text = text;
    e.alertOnly = true;
    entries_.append(e);
}

WarnList& TodayWarns() {
    static WarnList list;
    return list;
}

void PostWarnRebuild() {
    if (MainHandle) QCoreApplication::postEvent(MainHandle, new QEvent(WarnRebuildEvent));
}

void PostWarnStop() {
    if (MainHandle) QCoreApplication::postEvent(MainHandle, new QEvent(WarnStopEvent));
}
