#pragma once
// The desktop's notification area, as one tray icon needs it. Unlike the other services a
// back end belongs to one icon: TkmwTrayIconOk owns one, made by makeSystemTray() unless its
// creator hands it another (tests do). Needs Qt Widgets: part of pxaplatform_gui.

#include "platform/Notifier.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class TrayBackend {
public:
    virtual ~TrayBackend() = default;
    virtual bool available() const = 0;  // is there a tray at all
    virtual bool add(const QIcon& icon, const QString& tip) = 0;
    virtual bool remove() = 0;
    virtual bool update(const QIcon& icon, const QString& tip) = 0;
    // Shows a balloon. Kinds 0 none, 1 information, 2 warning, 3 error.
    virtual bool balloon(const QString& title, const QString& text, int kind, int timeoutMs) = 0;
    // Whether a balloon takes the place of one still showing (the tray's own balloons) rather
    // than appearing beside it (desktop notifications); the icon then shows one at a time.
    virtual bool balloonsReplace() const { return false; }
    // A balloon that stays until the user closes it, with `actions` as its buttons where the
    // desktop has them (a pressed one is reported through `balloonAction`). Answers its id,
    // or 0 when it could only be shown as an ordinary balloon, or not at all.
    virtual quint32 stickyBalloon(const QString& title, const QString& text, int kind,
                                  const QList<Notifier::Action>& actions) {
        Q_UNUSED(actions);
        balloon(title, text, kind, 0);
        return 0;
    }
    // Takes a sticky balloon away.
    virtual void closeBalloon(quint32 id) { Q_UNUSED(id); }

    // Set by the icon: the icon was clicked; a button of a sticky balloon was pressed; a sticky
    // balloon is gone.
    std::function<void(QSystemTrayIcon::ActivationReason)> activated;
    std::function<void(quint32 id, const QString& key)> balloonAction;
    std::function<void(quint32 id)> balloonClosed;
};

// This desktop's tray for one icon; balloons go through the Notifier service in use, each a
// notification of its own.
// `sender` names the program in the desktop's notifications (empty: the application name).
std::unique_ptr<TrayBackend> makeSystemTray(const QString& sender = QString());
