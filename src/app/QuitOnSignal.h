#pragma once
// Ends the program cleanly when the desktop asks it to: SIGTERM (log-out, shut-down, kill),
// SIGINT (Ctrl-C in a terminal) and SIGHUP (the terminal went away). The signal only wakes the
// event loop, which then quits as "退出" does, so that the data module closes the database
// (folding SQLite's write-ahead log back into data.db). Killed outright, the program would
// leave data.db-wal behind, and a data.db put back from a copy would have it replayed onto it.
// A second signal while the program is ending kills it at once.

#include <QObject>

class QSocketNotifier;

class QuitOnSignal : public QObject {
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

private:
    void arrived();

    QSocketNotifier* notifier_ = nullptr;
};
