// Notifications through org.freedesktop.Notifications on the session bus.

#include "platform/Notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString BusName = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");

// Waits at most 2000 ms for the reply. On timeout or failure the answer is an error message, which
// the callers below detect by its type.
QDBusMessage call(const QString& method, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(BusName, Path, BusName, method);
    m.setArguments(args);
    // A service that hangs must not freeze the tray program.
    return QDBusConnection::sessionBus().call(m, QDBus::Block, 2000);
}

// Receives the service's signals for the notifier.
class NotificationSignals final : public QObject {
    Q_OBJECT
public:
    explicit NotificationSignals(Notifier& notifier) : notifier_(notifier) {}

public slots:
    void actionInvoked(uint id, const QString& key) {
        if (notifier_.actionInvoked) notifier_.actionInvoked(id, key);
    }
    // The service's reason for closing is dropped; closed gets only the id.
    void notificationClosed(uint id, uint /*reason*/) {
        if (notifier_.closed) notifier_.closed(id);
    }

private:
    Notifier& notifier_;
};

class DBusNotifier final : public Notifier {
public:
    // True when the service runs now or the bus can start it on first call; no connection or no
    // bus interface answers false.
    bool available() override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface()) return false;
        if (bus.interface()->isServiceRegistered(BusName)) return true;
        const QStringList activatable = bus.interface()->activatableServiceNames();
        return activatable.contains(BusName);
    }

    // A failed or empty reply counts as no support for buttons.
    bool supportsActions() override {
        const QDBusMessage reply = call(QStringLiteral("GetCapabilities"), {});
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
               reply.arguments().constFirst().toStringList().contains(QStringLiteral("actions"));
    }

    quint32 notify(const Notification& n) override {
        // Subscribes before the first notification is sent, so its buttons and its closing are
        // heard.
        listen();
        static const char* const icons[] = {"", "dialog-information", "dialog-warning",
                                            "dialog-error"};
        // iconKind is clamped to 0..3: kind 0 sends an empty icon name, and 7 is sent as 3,
        // "dialog-error".
        const QString icon = QString::fromLatin1(icons[qBound(0, n.iconKind, 3)]);
        QStringList actions;
        // The service takes buttons as a flat list of key and label pairs, so two buttons give
        // four strings.
        for (const Action& a : n.actions) actions << a.key << a.label;
        QVariantMap hints;
        // Urgency is sent as a byte; 2 is "critical" in the notification specification.
        if (n.urgent) hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));
        const QDBusMessage reply =
            call(QStringLiteral("Notify"),
                 {n.appName, n.replacesId, icon, n.title, n.text, actions, hints, n.timeoutMs});
        // 0 means nothing was shown.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
        return reply.arguments().constFirst().toUInt();
    }

    void close(quint32 id) override {
        if (id != 0) call(QStringLiteral("CloseNotification"), {id});
    }

private:
    // The buttons and the closing of notifications come back as signals of the service.
    void listen() {
        // Subscribes once. While the bus is not connected nothing is kept, so the next notify
        // tries again.
        if (signals_) return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        signals_ = new NotificationSignals(*this);
        bus.connect(BusName, Path, BusName, QStringLiteral("ActionInvoked"), signals_,
                    SLOT(actionInvoked(uint, QString)));
        bus.connect(BusName, Path, BusName, QStringLiteral("NotificationClosed"), signals_,
                    SLOT(notificationClosed(uint, uint)));
    }

    NotificationSignals* signals_ = nullptr;  // lives as long as the process
};

}  // namespace

// One notifier for the process, built on first use.
Notifier& Notifier::system() {
    static DBusNotifier notifier;
    return notifier;
}

#include "DBusNotifier.moc"
