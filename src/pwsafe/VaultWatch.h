#pragma once
// Watches over an unlocked safe for whoever holds it open (the list window, the backup
// window): locks it after the idle time of "信息安全", when the screen locks and when the
// program ends. Everything the user does in any window of the program counts as use.

#include <QObject>

class Vault;
class VaultIdleLock;

class VaultWatch : public QObject {
    Q_OBJECT
public:
    VaultWatch(Vault& vault, int idleMinutes, QObject* parent = nullptr);
    ~VaultWatch() override;

    VaultIdleLock& idleLock() { return *idle_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VaultIdleLock* idle_;
};
