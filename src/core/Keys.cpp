#include "Keys.h"

#include <QFileInfo>
#include <QSettings>

namespace {
AppKeys current;
}

std::optional<AppKeys> AppKeys::load(const QString& iniPath, QString* error) {
    const auto fail = [error](const QString& why) -> std::optional<AppKeys> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!QFileInfo(iniPath).isFile()) return fail(QStringLiteral("missing %1").arg(iniPath));
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) return fail(QStringLiteral("unreadable %1").arg(iniPath));
    ini.beginGroup(QStringLiteral("keys"));

    AppKeys k;
    const auto text = [&ini](const char* name, QString& out) {
        out = ini.value(QLatin1String(name)).toString();
        return !out.isEmpty();
    };
    const auto number = [&ini](const char* name, quint16& out) {
        bool ok = false;
        const uint v = ini.value(QLatin1String(name)).toString().toUInt(&ok);
        out = quint16(v);
        return ok && v <= 0xFFFF;
    };
    if (!text("credential", k.credential) || !text("pwsafe", k.pwSafe) ||
        !text("database", k.databasePassword) || !number("autologin", k.autoLogin) ||
        !number("lock", k.lock) || !number("backup", k.backup))
        return fail(QStringLiteral("incomplete %1").arg(iniPath));
    return k;
}

const AppKeys& Keys() { return current; }
void SetKeys(const AppKeys& keys) { current = keys; }
