#include "kmwThreadTimer.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <chrono>

TkmwThreadTimer::TkmwThreadTimer(QObject* parent) : QObject(parent) {
    // The worker exists for the timer's whole life and idles while the timer is inactive.
    worker_ = std::thread(&TkmwThreadTimer::WorkerLoop, this);
}

TkmwThreadTimer::~TkmwThreadTimer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
    // A delivery the worker posted and the main thread has not run yet is still queued for
    // this object; QObject's destructor discards it, so it never reaches a handler.
}

bool TkmwThreadTimer::active() const {
    std::lock_guard lock(mutex_);
    return active_;
}

void TkmwThreadTimer::setActive(bool on) {
    bool redeliver = false;
    {
        std::lock_guard lock(mutex_);
        if (active_ == on) return;
        active_ = on;
        // A tick held back while the timer was off runs now. The worker is still waiting for
        // it, so nothing else will ask for it again.
        redeliver = on && tickPending_ && !tickRunning_;
    }
    wake_.notify_all();
    if (redeliver) PostDelivery();
}

int TkmwThreadTimer::delay() const {
    std::lock_guard lock(mutex_);
    return interval_;
}

void TkmwThreadTimer::setDelay(int ms) {
    std::lock_guard lock(mutex_);
    interval_ = ms;
    // The worker reads the interval when a sleep begins, so a sleep in progress keeps its
    // length: no wake-up here.
}

void TkmwThreadTimer::setOnTimer(Handler h) {
    onTimer_ = std::move(h);
}

int TkmwThreadTimer::sleepsBegun() const {
    std::lock_guard lock(mutex_);
    return sleepsBegun_;
}

bool TkmwThreadTimer::tickWaiting() const {
    std::lock_guard lock(mutex_);
    return tickPending_ && !tickRunning_;
}

void TkmwThreadTimer::PostDelivery() {
    // A queued call, never a blocking one: the main thread may itself be waiting for the
    // worker (in the destructor), and the worker waits on the condition variable instead,
    // where the stop flag can reach it.
    QMetaObject::invokeMethod(this, &TkmwThreadTimer::DeliverTick, Qt::QueuedConnection);
}

void TkmwThreadTimer::WorkerLoop() {
    std::unique_lock lock(mutex_);
    const auto runnable = [this] { return stop_ || active_; };
    for (;;) {
        wake_.wait(lock, runnable);
        if (stop_) return;

        ++sleepsBegun_;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, interval_));
        if (wake_.wait_until(lock, deadline, [this] { return stop_; })) return;

        // Turned off during the sleep: the tick waits until the timer is on again.
        wake_.wait(lock, runnable);
        if (stop_) return;

        tickPending_ = true;
        PostDelivery();
        wake_.wait(lock, [this] { return stop_ || !tickPending_; });
        if (stop_) return;
    }
}

void TkmwThreadTimer::DeliverTick() {
    {
        std::lock_guard lock(mutex_);
        // Stale deliveries (the tick already ran) and ticks of a timer that is off are left
        // alone; setActive(true) asks again for a held-back tick.
        if (!tickPending_ || !active_ || tickRunning_) return;
        tickRunning_ = true;
    }

    // The handler may destroy the timer, and with it onTimer_: run a copy, and touch nothing
    // of this object afterwards unless it still exists.
    const QPointer<TkmwThreadTimer> alive(this);
    const Handler handler = onTimer_;

    struct Finish {
        const QPointer<TkmwThreadTimer>& timer;
        ~Finish() {
            if (!timer) return;  // destroyed by the handler; the worker is already joined
            {
                std::lock_guard lock(timer->mutex_);
                timer->tickRunning_ = false;
                timer->tickPending_ = false;
            }
            timer->wake_.notify_all();
        }
    } finish{alive};  // also when the handler throws, so the timer never stalls

    if (handler) handler(this);
}
