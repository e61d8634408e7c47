#pragma once
// The tray program's side of the reminders: today's firing list kept up to date, a check every
// 20 seconds on the main form's timer kmwttWarn, and what happens when reminders fire — the
// alert window and balloon, then their actions: a sound, one of the program's functions (the
// memory clean-up, the work log, power off, restart, log off or lock after a count-down), or a
// program or document opened.
//
// The check keeps running while the list is empty, so that a new day's list is always built.
// Times that passed without a check (a computer asleep, a program stopped, or not running at
// all: the time of the last check is stored) are caught up once per reminder, saying how many
// were missed; what cannot wait (power off, restart, log off, lock) does not run late.

#include "WarnSchedule.h"

#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

class TrayHost;
class TkmwThreadTimer;
class QWidget;

class WarnScheduler : public QObject {
    Q_OBJECT
public:
    // What the scheduler shows; replaced by tests.
    struct Windows {
        // The alert window (ShowWarnInfo) with `text`; "稍后提醒" there brings `again` back.
        // Answers the window (null for none).
        std::function<QWidget*(const QString& text, const WarnSnooze& again, bool keepOpen,
                               int seconds)>
            showAlert;
        // The count-down before an automatic action (ExecuteWait): true means go ahead.
        std::function<bool(const QString& caption, const QString& prompt, int seconds)> countDown;
    };

    // How long "稍后提醒" of a reminder's balloon puts it off.
    static constexpr int LaterMinutes = 10;

    // Lives on the main form: receives the reminder events posted to it.
    WarnScheduler(TrayHost& host, Windows windows);
    ~WarnScheduler() override;

    // The start for the signed-in user: what was missed since the last check of an earlier run
    // and the alerts put off then, today's list, and the check timer.
    void start();

    // One check (the handler of kmwttWarn): whatever came due since the last check is taken
    // from the list and fired, each firing through a queued event, so that a count-down of one
    // firing never holds up the check. A new day rebuilds the list first.
    void kmwttWarnTimer();
    // Rebuilds today's list now (a reminder was added, changed or deleted).
    void WMWarnRebuild();
    // Today's list was emptied by the user: nothing to do, the day check goes on.
    void WMWarnStop();
    // Shows and runs one firing.
    void WMWarnFire(const WarnFiring& firing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes what is due at `now` from today's list and posts it with `due` (what passed on
    // days the list has not seen) as firings.
    void check(const QDateTime& now, QList<WarnOccurrence> due = {});
    void rebuild(const QDateTime& at, bool wholeDay);
    // What passed unchecked on the days after `after` up to the day before `until`.
    QList<WarnOccurrence> missedDays(const QDateTime& after, QDate until);
    void storeLastCheck(const QDateTime& at);
    // The line an alert adds when it comes late, or "".
    QString lateNote(const WarnFiring& firing, const QDateTime& now) const;
    // The alert window (unless balloons only) and the reminder's balloon.
    void showAlert(const QString& text, const WarnSnooze& again);
    void balloonAction(quint32 id, const QString& key);
    void runAction(const WarnAction& action);
    void runFunction(int index);
    void runProgram(const QString& program, const QString& parameters);
    void playSound(const QString& file);
    void reportSound(const QString& file, const QString& why);
    // A warning balloon, once a run for each `key`.
    void reportOnce(const QString& key, const QString& text);

    TrayHost& host_;
    Windows windows_;
    TkmwThreadTimer* timer_;
    QSet<QString> reported_;
    QDateTime lastStored_;  // the last check time stored
    bool storeFailed_ = false;
    // The reminders' balloons that are still showing, with their alert windows.
    struct Shown {
        QPointer<QWidget> alert;
        WarnSnooze again;
    };
    QHash<quint32, Shown> shown_;
};

// The event that fires what one check found due on the main form.
inline const QEvent::Type WarnFireEvent = QEvent::Type(QEvent::User + 201);
