#pragma once
// The tray program's side of the reminders: today's firing list kept up to date, a check every
// 20 seconds on the main form's timer kmwttWarn, and what happens when reminders fire — the
// alert window and balloon, then their actions: a sound, one of the program's functions (the
// memory clean-up, the work log, power off, restart, log off or lock after a count-down), or a
// program started with its parameters as an argument list.
//
// The check keeps running while the list is empty, so that a new day's list is always built.

#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QObject>
#include <QSet>

#include <functional>

class TrayHost;
class TkmwThreadTimer;

class WarnScheduler : public QObject {
    Q_OBJECT
public:
    // What the scheduler shows; replaced by tests.
    struct Windows {
        // The alert window (ShowWarnInfo).
        std::function<void(const QString& text, bool keepOpen, int seconds)> showAlert;
        // The count-down before an automatic action (ExecuteWait): true means go ahead.
        std::function<bool(const QString& caption, const QString& prompt, int seconds)> countDown;
    };

    // Lives on the main form: receives the reminder events posted to it.
    WarnScheduler(TrayHost& host, Windows windows);
    ~WarnScheduler() override;

    // The start for the signed-in user: today's list and the check timer.
    void start();

    // One check (the handler of kmwttWarn): a new day rebuilds the list (after firing what the
    // old day still had due); otherwise every minute due since the last check is fired, each
    // through a queued event, so that a count-down of one firing never holds up the check.
    void kmwttWarnTimer();
    // Rebuilds today's list now (a reminder was added, changed or deleted).
    void WMWarnRebuild();
    // Today's list was emptied by the user: nothing to do, the day check goes on.
    void WMWarnStop();
    // Fires the minute of list entry `fid`.
    void WMWarnFire(int fid);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild(const QDateTime& at, bool wholeDay);
    void postFire(int fid);
    void runActions(QList<int> warnIds);
    void runFunction(int index);
    void playSound(const QString& file);
    void reportSound(const QString& file, const QString& why);

    TrayHost& host_;
    Windows windows_;
    TkmwThreadTimer* timer_;
    QSet<QString> soundsReported_;  // a broken sound file is reported once a run
};

// The event that fires one minute of today's list on the main form.
inline const QEvent::Type WarnFireEvent = QEvent::Type(QEvent::User + 201);
