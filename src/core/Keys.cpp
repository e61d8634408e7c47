#include "Keys.h"

#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

namespace {

AppKeys current;

// keys.ini holds a few short lines; anything near this size is not ours.
constexpr qint64 MaxKeysFileBytes = 64 * 1024;

QString tr(const char* text) {
    return QCoreApplication::translate("AppKeys", text);
}

// The "name=value" lines of one group. keys.ini is the installation's own file, so the
// plain INI form is all it needs: "[group]" lines, ";" and "#" comment lines, blanks around
// names and values ignored, a value either in double quotes (\" and \\ inside) or up to a
// ";" that starts a comment. Read here rather than by QSettings, which reads any size and
// puts a lock file beside the keys.
QHash<QString, QString> IniGroup(const QByteArray& bytes, QStringView wanted) {
    QHash<QString, QString> values;
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QString group;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            group = end < 0 ? QString() : line.mid(1, end - 1).trimmed().toString();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || group != wanted) continue;
        const QString name = line.left(eq).trimmed().toString();
        QStringView raw = line.mid(eq + 1).trimmed();
        QString value;
        if (raw.startsWith(u'"')) {
            for (qsizetype i = 1; i < raw.size() && raw[i] != u'"'; ++i) {
                if (raw[i] == u'\\' && i + 1 < raw.size() &&
                    (raw[i + 1] == u'"' || raw[i + 1] == u'\\'))
                    ++i;
                value += raw[i];
            }
        } else {
            const qsizetype comment = raw.indexOf(u';');
            value = (comment < 0 ? raw : raw.left(comment)).trimmed().toString();
        }
        values.insert(name, value);
    }
    return values;
}

}  // namespace

std::optional<AppKeys> AppKeys::load(const QString& iniPath, QString* error) {
    const auto fail = [error](const QString& why) -> std::optional<AppKeys> {
        if (error) *error = why;
        return std::nullopt;
    };
    const FileContents file = readRegularFile(iniPath, MaxKeysFileBytes);
    if (!file.ok()) return fail(file.message);
    const QHash<QString, QString> ini = IniGroup(file.data, u"keys");

    AppKeys k;
    const auto text = [&ini](const char* name, QString& out) {
        out = ini.value(QLatin1String(name));
        return !out.isEmpty();
    };
    const auto number = [&ini](const char* name, quint16& out) {
        bool ok = false;
        const uint v = ini.value(QLatin1String(name)).toUInt(&ok);
        out = quint16(v);
        return ok && v <= 0xFFFF;
    };
    if (!text("credential", k.credential) || !text("pwsafe", k.pwSafe) ||
        !text("database", k.databasePassword) || !number("autologin", k.autoLogin) ||
        !number("lock", k.lock) || !number("backup", k.backup))
        return fail(tr("%1 缺少密钥，或密钥的值无效。").arg(iniPath));
    return k;
}

const AppKeys& Keys() {
    return current;
}
void SetKeys(const AppKeys& keys) {
    current = keys;
}
