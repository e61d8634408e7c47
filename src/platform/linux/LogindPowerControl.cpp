// Power control through systemd-logind on the system bus.

#include "platform/PowerControl.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <unistd.h>

namespace {

const QString BusName = QStringLiteral("org.freedesktop.login1");

class LogindPowerControl final : public PowerControl {
public:
    bool request(Action action) override {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected()) return false;
        QDBusInterface manager(BusName, QStringLiteral("/org/freedesktop/login1"),
                               QStringLiteral("org.freedesktop.login1.Manager"), bus);
        if (!manager.isValid()) return false;
        switch (action) {
            case Action::PowerOff:
                // false: no interactive authorisation prompt; the desktop's policy decides.
                return manager.call(QStringLiteral("PowerOff"), false).type() ==
                       QDBusMessage::ReplyMessage;
            case Action::Reboot:
                return manager.call(QStringLiteral("Reboot"), false).type() ==
                       QDBusMessage::ReplyMessage;
            case Action::EndSession:
            case Action::LockSession: {
                const QDBusReply<QDBusObjectPath> session =
                    manager.call(QStringLiteral("GetSessionByPID"), quint32(getpid()));
                if (!session.isValid()) return false;
                QDBusInterface s(BusName, session.value().path(),
                                 QStringLiteral("org.freedesktop.login1.Session"), bus);
                const QString method = action == Action::EndSession ? QStringLiteral("Terminate")
                                                                    : QStringLiteral("Lock");
                return s.isValid() && s.call(method).type() == QDBusMessage::ReplyMessage;
            }
        }
        return false;
    }
};

}  // namespace

PowerControl& PowerControl::system() {
    static LogindPowerControl control;
    return control;
}
