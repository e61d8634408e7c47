// Power control through systemd-logind on the system bus.

#include "platform/PowerControl.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <unistd.h>

namespace {

const QString BusName = QStringLiteral("org.freedesktop.login1");

QString Tr(const char* text) {
    return QCoreApplication::translate("PowerControl", text);
}

// Used whenever the bus, the manager object or the session object cannot be reached.
QString Unreachable() {
    return Tr("无法连接系统的电源管理服务（logind）");
}

// Why logind answered `error` instead of doing it.
QString ReasonOf(const QDBusError& error) {
    // Known transport error types are sorted first; anything else falls through to the checks on
    // the error's name below.
    switch (error.type()) {
        case QDBusError::AccessDenied:
            return Tr("系统的权限策略不允许这样做");
        case QDBusError::ServiceUnknown:
        case QDBusError::Disconnected:
            return Unreachable();
        case QDBusError::NoReply:
        case QDBusError::Timeout:
        case QDBusError::TimedOut:
            return Tr("系统的电源管理服务没有响应");
        default:
            break;
    }
    // polkit's refusals come as logind's own errors.
    if (error.name().contains(QStringLiteral("InteractiveAuthorizationRequired")) ||
        error.name().contains(QStringLiteral("AccessDenied")))
        return Tr("系统的权限策略不允许这样做");
    return Tr("系统的电源管理服务拒绝了这个请求");
}

class LogindPowerControl final : public PowerControl {
public:
    // Every failure goes through refused, which fills `why` only when the caller gave one and
    // returns false; done counts only a method reply as success and turns any error reply into a
    // refusal with its reason.
    bool request(Action action, QString* why) override {
        const auto refused = [why](const QString& reason) {
            if (why) *why = reason;
            return false;
        };
        const auto done = [&refused](const QDBusMessage& reply) {
            return reply.type() == QDBusMessage::ReplyMessage ||
                   refused(ReasonOf(QDBusError(reply)));
        };
        QDBusConnection bus = QDBusConnection::systemBus();
        // Without the system bus, no logind call can succeed, so this is reported as unreachable
        // rather than refused.
        if (!bus.isConnected()) return refused(Unreachable());
        QDBusInterface manager(BusName, QStringLiteral("/org/freedesktop/login1"),
                               QStringLiteral("org.freedesktop.login1.Manager"), bus);
        if (!manager.isValid()) return refused(Unreachable());
        switch (action) {
            case Action::PowerOff:
                // false: no interactive authorisation prompt; the desktop's policy decides.
                return done(manager.call(QStringLiteral("PowerOff"), false));
            case Action::Reboot:
                return done(manager.call(QStringLiteral("Reboot"), false));
            case Action::EndSession:
            case Action::LockSession: {
                // The session is looked up by this process's PID, so locking or ending acts on the
                // session the program runs in; a failed lookup reports logind's own error.
                const QDBusReply<QDBusObjectPath> session =
                    manager.call(QStringLiteral("GetSessionByPID"), quint32(getpid()));
                if (!session.isValid()) return refused(ReasonOf(session.error()));
                QDBusInterface s(BusName, session.value().path(),
                                 QStringLiteral("org.freedesktop.login1.Session"), bus);
                if (!s.isValid()) return refused(Unreachable());
                return done(s.call(action == Action::EndSession ? QStringLiteral("Terminate")
                                                                : QStringLiteral("Lock")));
            }
        }
        // Reached only for an Action value outside the cases above.
        return false;
    }
};

}  // namespace

PowerControl& PowerControl::system() {
    // One instance, made on the first call and shared by every caller.
    static LogindPowerControl control;
    return control;
}
