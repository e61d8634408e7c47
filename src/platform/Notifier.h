#pragma once
// Desktop notifications: the balloons of the tray icon. A tray drawn by an old XEmbed host has
// no balloons of its own worth the name, so notifications are preferred wherever the desktop
// has a notification service.

#include "platform/Service.h"

#include <QString>

class Notifier {
public:
    virtual ~Notifier() = default;
    // Whether the desktop has a notification service right now.
    virtual bool available() = 0;
    // Shows a notification; `replacesId` (from an earlier call, or 0) is replaced in place.
    // Icon kinds: 0 none, 1 information, 2 warning, 3 error. Returns the new id, 0 on failure.
    virtual quint32 notify(const QString& appName, quint32 replacesId, int iconKind,
                           const QString& title, const QString& text, int timeoutMs) = 0;
    // Takes a notification away (nothing for 0 or an id that is gone).
    virtual void close(quint32 id) = 0;

    static Notifier& system();
};
