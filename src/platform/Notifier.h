#pragma once
// Desktop notifications: the balloons of the tray icon. A tray drawn by an old XEmbed host has
// no balloons of its own worth the name, so notifications are preferred wherever the desktop
// has a notification service.

#include "platform/Service.h"

#include <QList>
#include <QString>

#include <functional>

class Notifier {
public:
    // A button of a notification: the key it reports and its caption.
    struct Action {
        QString key;
        QString label;
    };
    struct Notification {
        QString appName;
        quint32 replacesId = 0;  // an earlier notification replaced in place, or 0
        int iconKind = 0;        // 0 none, 1 information, 2 warning, 3 error
        QString title;
        QString text;
        int timeoutMs = -1;     // 0: stays until the user closes it; -1: the service decides
        bool urgent = false;    // kept on the screen until the user has seen it
        QList<Action> actions;  // shown only where the service has buttons
    };

    virtual ~Notifier() = default;
    // Whether the desktop has a notification service right now.
    virtual bool available() = 0;
    // Whether the service shows the buttons of a notification.
    virtual bool supportsActions() = 0;
    // Shows a notification. Returns its id, 0 on failure.
    virtual quint32 notify(const Notification& notification) = 0;
    // Takes a notification away (nothing for 0 or an id that is gone).
    virtual void close(quint32 id) = 0;

    // Set by the tray that shows the notifications: a button was pressed (the notification
    // is gone then), a notification was closed by the user or went away by itself.
    std::function<void(quint32 id, const QString& key)> actionInvoked;
    std::function<void(quint32 id)> closed;

    static Notifier& system();
};
