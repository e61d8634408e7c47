#include "VaultIdleLock.h"

#include "Vault.h"
#include "core/Clock.h"
#include "core/Options.h"

#include <QTimer>

namespace {

// How often the time is looked at: the safe locks at most this much late.
constexpr int CheckEveryMs = 5000;

}  // namespace

int SafeIdleMinutes() {
    const int minutes = Option(Opt::SafeLockMinutes);
    return minutes >= 1 && minutes <= SafeIdleMaxMinutes ? minutes
                                                         : Opt::SafeLockMinutes.defaultValue();
}

VaultIdleLock::VaultIdleLock(Vault& vault, int minutes, QObject* parent)
    : QObject(parent), vault_(&vault), minutes_(minutes), last_(Now()), timer_(new QTimer(this)) {
    connect(timer_, &QTimer::timeout, this, &VaultIdleLock::check);
    timer_->start(CheckEveryMs);
}

void VaultIdleLock::touch() {
    last_ = Now();
}

void VaultIdleLock::check() {
    const QDateTime now = Now();
    // The clock was set back: the idle time starts from now rather than never ending.
    if (now < last_) last_ = now;
    if (vault_ && last_.secsTo(now) >= qint64(minutes_) * 60) vault_->lock();
}
