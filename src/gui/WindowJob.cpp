/*
 * Couples a window to one DetachableJob at a time. run connects the job's progress, status and
 * done signals, disables the idle-only controls, shows the bar and then starts the job. ended
 * deletes the job, restores the controls and hands the outcome to the caller's callback. job_
 * marks the current job, and release clears it so that late signals from a job that was let go are
 * ignored.
 */
#include "WindowJob.h"

#include <QEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <QWidget>

WindowJob::WindowJob(QWidget* window, OnClose onClose, QStatusBar* statusLine, QProgressBar* bar,
                     const QList<QWidget*>& idleOnly)
    : QObject(window), window_(window), onClose_(onClose), statusLine_(statusLine), bar_(bar) {
    // These enabled flags are placeholders; run records the real ones.
    for (QWidget* control : idleOnly) idleOnly_.append({control, true});
    window->installEventFilter(this);
}

WindowJob::~WindowJob() {
    release();
}

void WindowJob::run(DetachableJob::Work work, std::function<void()> finished) {
    auto* job = new DetachableJob(std::move(work));
    job_ = job;
    finished_ = std::move(finished);
    // The job's signals come queued; one it was let go of meanwhile is not this window's.
    connect(job, &DetachableJob::progress, this, [this, job](qint64 done, qint64 total) {
        // The product is taken in 64 bits before dividing. With a bar maximum of 100, done 3 of
        // total 12 gives 300/12 = 25. A total of 0 or less leaves the bar as it is.
        if (job == job_ && bar_ && total > 0) bar_->setValue(int(done * bar_->maximum() / total));
    });
    connect(job, &DetachableJob::status, this, [this, job](const QString& text) {
        if (job == job_) statusLine_->showMessage(text);
    });
    connect(job, &DetachableJob::done, this, [this, job] { ended(job); });
    for (auto& [control, enabled] : idleOnly_) {
        // A control that was already disabled is recorded as disabled, so it stays disabled when
        // the job ends. A destroyed control records false.
        enabled = control && control->isEnabled();
        if (control) control->setEnabled(false);
    }
    if (bar_) {
        statusLine_->clearMessage();
        bar_->setValue(0);
        bar_->show();
    }
    // The job starts only after every connection is made, so none of its signals is missed.
    job->start();
}

void WindowJob::ended(DetachableJob* job) {
    if (job != job_) return;
    job_ = nullptr;
    job->wait();
    delete job;
    // The callback is taken out of the member first. If it starts the next job, run can set
    // finished_ anew without replacing the callback while it runs.
    const std::function<void()> finished = std::exchange(finished_, {});
    // Controls are restored before finished runs. If finished starts another job, that job's
    // disabled controls and shown bar are not undone here.
    showIdle();
    // Last: what it shows may run an event loop in which the window goes.
    finished();
}

void WindowJob::showIdle() {
    for (const auto& [control, enabled] : idleOnly_)
        if (control) control->setEnabled(enabled);
    if (bar_) bar_->hide();
}

void WindowJob::release() {
    DetachableJob* job = std::exchange(job_, nullptr);
    if (!job) return;
    // The callback is dropped, so a released job's outcome never reaches the window.
    finished_ = {};
    if (onClose_ == OnClose::Stop) job->stop();
    job->detach();
}

bool WindowJob::eventFilter(QObject* watched, QEvent* event) {
    // Returning the base result lets the close go on to the window.
    if (watched == window_ && event->type() == QEvent::Close) release();
    return QObject::eventFilter(watched, event);
}
