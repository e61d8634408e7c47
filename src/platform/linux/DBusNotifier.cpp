// Notifications through org.freedesktop.Notifications on the session bus.

#include "platform/Notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace {

const QString BusName = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage call(const QString& method, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(BusName, Path, BusName, method);
    m.setArguments(args);
    // A service that hangs must not freeze the tray program.
    return QDBusConnection::sessionBus().call(m, QDBus::Block, 2000);
}

class DBusNotifier final : public Notifier {
public:
    bool available() override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface()) return false;
        if (bus.interface()->isServiceRegistered(BusName)) return true;
        const QStringList activatable = bus.interface()->activatableServiceNames();
        return activatable.contains(BusName);
    }

    quint32 notify(const QString& appName, quint32 replacesId, int iconKind, const QString& title,
                   const QString& text, int timeoutMs) override {
        static const char* const icons[] = {"", "dialog-information", "dialog-warning",
                                            "dialog-error"};
        const QString icon = QString::fromLatin1(icons[qBound(0, iconKind, 3)]);
        const QDBusMessage reply =
            call(QStringLiteral("Notify"),
                 {appName, replacesId, icon, title, text, QStringList(), QVariantMap(), timeoutMs});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
        return reply.arguments().constFirst().toUInt();
    }

    void close(quint32 id) override {
        if (id != 0) call(QStringLiteral("CloseNotification"), {id});
    }
};

}  // namespace

Notifier& Notifier::system() {
    static DBusNotifier notifier;
    return notifier;
}
