/*
 * Talks to the freedesktop notification service with blocking session-bus calls: Available checks
 * the bus first, and Notify and Close send their method calls through the one Call helper with its
 * timeout.
 */
#include "Notifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage Call(const QString& method, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(Service, Path, Service, method);
    m.setArguments(args);
    // A service that hangs must not freeze the tray program.
    return QDBusConnection::sessionBus().call(m, QDBus::Block, 2000);
}

}  // namespace

bool DesktopNotifier::Available() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    if (bus.interface()->isServiceRegistered(Service)) return true;
    // A service that is not running yet may still be started by the bus on the first call.
    const QStringList activatable = bus.interface()->activatableServiceNames();
    return activatable.contains(Service);
}

quint32 DesktopNotifier::Notify(const QString& appName, quint32 replacesId, int iconKind,
                                const QString& title, const QString& text, int timeoutMs) {
    static const char* const icons[] = {"", "dialog-information", "dialog-warning", "dialog-error"};
    // Out-of-range kinds are clamped: 7 becomes 3 (error), and -1 becomes 0 (no icon).
    const QString icon = QString::fromLatin1(icons[qBound(0, iconKind, 3)]);
    const QDBusMessage reply =
        Call(QStringLiteral("Notify"),
             {appName, replacesId, icon, title, text, QStringList(), QVariantMap(), timeoutMs});
    // An error reply (a timeout included) or an empty reply reports failure as 0, the id that
    // Close ignores.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
    return reply.arguments().constFirst().toUInt();
}

void DesktopNotifier::Close(quint32 id) {
    if (id != 0) Call(QStringLiteral("CloseNotification"), {id});
}
