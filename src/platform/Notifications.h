#pragma once
// Desktop notifications (org.freedesktop.Notifications on the session bus): the balloons of
// the tray icon. A tray drawn by an old XEmbed host has no balloons of its own worth the name,
// so notifications are preferred wherever the service exists.

#include <QString>

class DesktopNotifier {
public:
    // Whether a notification service answers on the session bus.
    static bool Available();
    // Shows a notification; `replacesId` (from an earlier call, or 0) is replaced in place.
    // Icon kinds: 0 none, 1 information, 2 warning, 3 error. Returns the new id, 0 on failure.
    static quint32 Notify(const QString& appName, quint32 replacesId, int iconKind,
                          const QString& title, const QString& text, int timeoutMs);
    static void Close(quint32 id);
};
