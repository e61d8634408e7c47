#pragma once
// Locks an unlocked safe once the user has done nothing for a while. The windows report what
// the user does (touch()); a timer looks every few seconds whether the time is up. Times come
// from the program's clock (core/Clock.h), so a test moves it instead of waiting.

#include <QDateTime>
#include <QObject>
#include <QPointer>

class QTimer;
class Vault;

// The most minutes the option SafeLockMinutes (on "信息安全") may hold.
inline constexpr int SafeIdleMaxMinutes = 60;
// The signed-in user's choice (1..60; the default when unset or out of range).
int SafeIdleMinutes();

class VaultIdleLock : public QObject {
    Q_OBJECT
public:
    VaultIdleLock(Vault& vault, int minutes, QObject* parent = nullptr);

    int minutes() const { return minutes_; }
    // The user did something: the idle time starts again.
    void touch();
    // Locks the vault when the idle time is up; what the timer runs.
    void check();

private:
    QPointer<Vault> vault_;
    int minutes_;
    QDateTime last_;
    QTimer* timer_;
};
