/*
 * Ties one safe to three reasons to lock: a VaultIdleLock that this object's application-wide
 * event filter feeds, the screen-lock signal and the application's aboutToQuit. The filter sees
 * events for every object in the program, so a key, click, wheel or input-method event in any
 * window restarts the idle time. The destructor removes the filter.
 */
#include "VaultWatch.h"

#include "Vault.h"
#include "VaultIdleLock.h"
#include "platform/ScreenLockWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

VaultWatch::VaultWatch(Vault& vault, int idleMinutes, QObject* parent)
    : QObject(parent), idle_(new VaultIdleLock(vault, idleMinutes, this)) {
    // For as long as this watch lives, whichever of the two goes first.
    const auto lock = [safe = QPointer<Vault>(&vault)] {
        if (safe) safe->lock();
    };
    connect(&Service<ScreenLockWatch>::get(), &ScreenLockWatch::screenLocked, this, lock);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, lock);
        app->installEventFilter(this);
    }
}

VaultWatch::~VaultWatch() {
    // Without this, the application would keep calling the filter of a destroyed watch.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool VaultWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::InputMethod:
            idle_->touch();
            break;
        default:
            break;
    }
    // The event is only observed, never consumed: it still reaches its target.
    return QObject::eventFilter(watched, event);
}
