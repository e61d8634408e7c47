#pragma once
// A window's side of the DetachableJob it runs: while the job runs, the controls that started
// it are disabled, its progress fills the bar in the status line and its status texts show
// there; when it has ended, the window gets what came of it. When the window closes (or goes)
// during a job, the job is detached and goes on without it, asked to stop first where the
// window says so.

#include "core/DetachableJob.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QProgressBar;
class QStatusBar;
class QWidget;

class WindowJob : public QObject {
    Q_OBJECT
public:
    // What closing the window does to a job that runs: let it finish, or ask it to stop.
    enum class OnClose { Finish, Stop };

    // `bar` (may be null) is shown at the start of a job, with the status line emptied, and
    // hidden at its end; `idleOnly` are disabled while a job runs.
    WindowJob(QWidget* window, OnClose onClose, QStatusBar* statusLine, QProgressBar* bar = nullptr,
              const QList<QWidget*>& idleOnly = {});
    ~WindowJob() override;

    bool busy() const { return job_ != nullptr; }

    // Runs `work(DetachableJob&)` on a job's thread; once it has ended, `finished` gets what it
    // returned, on the window's thread. Not while busy().
    template <class Work, class Finished>
    void start(Work work, Finished finished) {
        using Outcome = std::invoke_result_t<Work&, DetachableJob&>;
        auto outcome = std::make_shared<Outcome>();
        run([work = std::move(work), outcome](DetachableJob& job) mutable { *outcome = work(job); },
            [finished = std::move(finished), outcome]() mutable { finished(std::move(*outcome)); });
    }

    // Lets go of a running job (see the top).
    void release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(DetachableJob::Work work, std::function<void()> finished);
    void ended(DetachableJob* job);
    void showIdle();

    QWidget* window_;
    OnClose onClose_;
    QStatusBar* statusLine_;
    QProgressBar* bar_;
    // Each control with whether it was enabled when the job started.
    QList<std::pair<QPointer<QWidget>, bool>> idleOnly_;
    DetachableJob* job_ = nullptr;
    std::function<void()> finished_;
};
