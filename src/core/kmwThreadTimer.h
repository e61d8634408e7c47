#pragma once
// A timer whose waiting happens on a worker thread and whose handler runs on the thread that
// owns the object (the main thread). The worker sleeps for Delay milliseconds, hands the tick
// to the main thread and waits until the handler has run before it sleeps again: ticks never
// overlap, and the period is Delay plus the time the main thread needs to run the handler.

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TkmwThreadTimer : public QObject {
    Q_OBJECT
public:
    explicit TkmwThreadTimer(QObject* parent = nullptr);
    // Stops and joins the worker; no tick is ever delivered after this, not even one the
    // worker has already handed over.
    ~TkmwThreadTimer() override;

    // Inactive at creation. Turning the timer off while a tick waits to be run keeps that tick
    // back; it runs once the timer is active again.
    bool active() const;
    void setActive(bool on);

    // Milliseconds before each tick, 100 at creation. A sleep already in progress finishes
    // with the interval it started with.
    int delay() const;
    void setDelay(int ms);

    using Handler = std::function<void(TkmwThreadTimer* sender)>;
    // Runs on the owning thread at each tick. It may open a modal dialog (the next tick waits
    // for it) and it may destroy the timer.
    void setOnTimer(Handler h);

    // How many sleeps the worker has begun, and whether a tick waits for the owning thread:
    // what a caller can wait for instead of guessing how soon the worker gets to run.
    int sleepsBegun() const;
    bool tickWaiting() const;

private:
    void WorkerLoop();
    void DeliverTick();
    void PostDelivery();

    Handler onTimer_;

    // Shared with the worker, guarded by mutex_.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool active_ = false;
    bool stop_ = false;
    int interval_ = 100;
    bool tickPending_ = false;  // handed to the main thread and not yet run
    bool tickRunning_ = false;  // the handler is on the main thread's stack
    int sleepsBegun_ = 0;

    std::thread worker_;
};
