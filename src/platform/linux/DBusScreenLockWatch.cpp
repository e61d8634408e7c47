// The screen lock as the desktop announces it over D-Bus: logind's Lock signal for this
// session (system bus; loginctl lock-session, and the lock key on many desktops) and the
// screen saver's ActiveChanged(true) (session bus; the freedesktop name and GNOME's own).

#include "platform/ScreenLockWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <unistd.h>

namespace {

const QString Login1 = QStringLiteral("org.freedesktop.login1");

class DBusScreenLockWatch final : public ScreenLockWatch {
    Q_OBJECT
public:
    DBusScreenLockWatch() {
        QDBusConnection session = QDBusConnection::sessionBus();
        if (session.isConnected()) {
            // Any sender: the service behind the name differs between desktops.
            session.connect(QString(), QStringLiteral("/org/freedesktop/ScreenSaver"),
                            QStringLiteral("org.freedesktop.ScreenSaver"),
                            QStringLiteral("ActiveChanged"), this, SLOT(activeChanged(bool)));
            session.connect(QString(), QStringLiteral("/org/gnome/ScreenSaver"),
                            QStringLiteral("org.gnome.ScreenSaver"),
                            QStringLiteral("ActiveChanged"), this, SLOT(activeChanged(bool)));
        }
        QDBusConnection system = QDBusConnection::systemBus();
        if (!system.isConnected()) return;
        // The session is looked up without waiting: a slow bus must not hold up the program.
        QDBusMessage call = QDBusMessage::createMethodCall(
            Login1, QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"));
        call << quint32(getpid());
        auto* watcher = new QDBusPendingCallWatcher(system.asyncCall(call), this);
        connect(
            watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                w->deleteLater();
                if (reply.isError()) return;
                QDBusConnection::systemBus().connect(
                    Login1, reply.value().path(), QStringLiteral("org.freedesktop.login1.Session"),
                    QStringLiteral("Lock"), this, SLOT(lockRequested()));
            });
    }

private slots:
    void activeChanged(bool active) {
        if (active) emit screenLocked();
    }
    void lockRequested() { emit screenLocked(); }
};

}  // namespace

ScreenLockWatch& ScreenLockWatch::system() {
    // Never destroyed: it would go after the application object and its bus connections.
    static auto* watch = new DBusScreenLockWatch;
    return *watch;
}

#include "DBusScreenLockWatch.moc"
