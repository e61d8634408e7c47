#pragma once
// Work on a thread of its own that a window starts and watches: splitting, shredding or
// locking a file. What the work reports comes as signals, which reach the window's thread
// queued; the window may ask the work to stop. When the window goes while the work runs, it
// detaches the job: the work goes on to its end with nobody watching (a file half shredded or
// half replaced would be worse than one finished), the job frees itself then, and the program
// waits for it before it ends.

#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

class DetachableJob final : public QThread {
    Q_OBJECT
public:
    // Runs on the job's thread; it reports through the job's signals and looks at
    // stopRequested() where it can end early.
    using Work = std::function<void(DetachableJob& job)>;

    explicit DetachableJob(Work work, QObject* parent = nullptr);
    // Asks the work to stop and waits for it.
    ~DetachableJob() override;

    // Asks the work to end at its next stopping point; work that has none runs to its end.
    void stop() { stop_ = true; }
    const std::atomic_bool& stopRequested() const { return stop_; }

    // Lets go of the job: nothing it reports reaches anyone any more, it is not stopped, and it
    // frees itself once the work has ended. The program waits for it when the application
    // quits, and WaitForDetachedJobs waits for it.
    void detach();

signals:
    // Sent by the work: how much of the whole is done.
    void progress(qint64 done, qint64 total);
    // Sent by the work: what it is doing, for the status bar.
    void status(const QString& text);
    // The work has ended; after everything it reported.
    void done();

protected:
    void run() override;

private:
    Work work_;
    std::atomic_bool stop_{false};
};

// Waits until every detached job has ended (the end of a tool-mode run).
void WaitForDetachedJobs();
