#include "Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

// ---- strings ----------------------------------------------------------------------------

namespace {

QChar UpperAZ(QChar c) { return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c; }

QString LettersOnly(const QString& s) {
    QString out;
    for (QChar c : s) {
        c = UpperAZ(c);
        if (c >= u'A' && c <= u'Z') out += c;
    }
    return out;
}

}  // namespace

bool TextEquals(const QString& a, const QString& b, bool caseSensitive) {
    if (caseSensitive) return a == b;
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (UpperAZ(a[i]) != UpperAZ(b[i])) return false;
    return true;
}

void SplitFirst(QString& text, const QString& sep, QString& head) {
    const qsizetype at = sep.isEmpty() ? -1 : text.indexOf(sep);
    if (at < 0) {
        head = text;
        text.clear();
        return;
    }
    head = text.left(at).trimmed();
    text = text.mid(at + sep.size()).trimmed();
}

void AppendWithSep(QString& text, const QString& item, const QString& sep) {
    if (item.isEmpty()) return;
    text = text.isEmpty() ? item : text + sep + item;
}

QStringList SplitToList(const QString& text, const QString& sep, bool asNames) {
    QStringList out;
    QString rest = text;
    QString head;
    while (!rest.isEmpty()) {
        SplitFirst(rest, sep, head);
        out << (asNames ? head + u'=' : head);
    }
    return out;
}

QString PadLeft(const QString& text, QChar ch, int width) {
    const QString trimmed = text.trimmed();
    if (trimmed.size() < width) return QString(width - trimmed.size(), ch) + text;
    return trimmed;
}

bool SameLetters(const QString& a, const QString& b) {
    if (a.trimmed().toUpper() == b.trimmed().toUpper()) return true;
    return LettersOnly(a) == LettersOnly(b);
}

// ---- files ------------------------------------------------------------------------------

bool GetFileList(const QString& folder, const QString& mask, QStringList& list, bool withPath) {
    list.clear();
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const QString& name : names) list << (withPath ? prefix + name : name);
    return true;
}

qint64 GetFileSize64(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists()) return -1;
    return info.isDir() ? 0 : info.size();
}

QString FormatFileSize(qint64 size) {
    if (size <= 1024) return QStringLiteral("%1 BYTE").arg(size);
    const bool kb = size <= 1048576;
    const qint64 hundredths = size * 100 / (kb ? 1024 : 1048576);
    QString number = QString::number(hundredths / 100);
    const qint64 fraction = hundredths % 100;
    if (fraction != 0) {
        number += u'.' + QString::number(fraction).rightJustified(2, u'0');
        if (number.endsWith(u'0')) number.chop(1);
    }
    return number + (kb ? QStringLiteral(" KB") : QStringLiteral(" MB"));
}

QDateTime GetFileDateTime(const QString& fileName, int kind) {
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir()) return {};
    switch (kind) {
        case 0:
            return info.birthTime();
        case 1:
            return info.lastRead();
        case 2:
            return info.lastModified();
        default:
            return {};
    }
}

int SetFileDateTime(const QString& fileName, int kind, const QDateTime& value) {
    if (kind == 0) return ENOTSUP;
    if (kind != 1 && kind != 2) return EINVAL;
    if (!value.isValid()) return EINVAL;
    const qint64 ms = value.toMSecsSinceEpoch();
    timespec times[2];
    timespec stamp;
    stamp.tv_sec = time_t(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    stamp.tv_nsec = long(((ms % 1000) + 1000) % 1000) * 1000000L;
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = times[0];
    times[kind == 1 ? 0 : 1] = stamp;
    const QByteArray path = QFile::encodeName(fileName);
    return utimensat(AT_FDCWD, path.constData(), times, 0) == 0 ? 0 : errno;
}

QString GetFileVersionText(const QString& fileName) {
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString asked = QFileInfo(fileName).canonicalFilePath();
    if (asked.isEmpty() || asked != own) return {};
    QString version = QCoreApplication::applicationVersion();
    while (version.count(u'.') < 3) version += QStringLiteral(".0");
    return version;
}

// ---- settings ---------------------------------------------------------------------------

namespace {

// kmwsoft/pxa.conf in the user's configuration folder; read each time so that tests and
// users can point XDG_CONFIG_HOME elsewhere.
QString SettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kmwsoft/pxa.conf");
}

}  // namespace

QString ReadAppReg(const QString& name) {
    QSettings s(SettingsFile(), QSettings::IniFormat);
    return s.value(name).toString();
}

bool WriteAppReg(const QString& name, const QString& value) {
    QSettings s(SettingsFile(), QSettings::IniFormat);
    s.setValue(name, value);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool DeleteAppReg(const QString& name) {
    if (!QFileInfo::exists(SettingsFile())) return false;
    QSettings s(SettingsFile(), QSettings::IniFormat);
    if (!s.contains(name)) return false;
    s.remove(name);
    s.sync();
    return s.status() == QSettings::NoError;
}

// ---- desktop entries and autostart ------------------------------------------------------

QString DesktopExecQuote(const QString& argument) {
    QString out;
    for (QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += u'\\';
        out += c;
    }
    // A literal percent sign is doubled in Exec values; the backslashes above are themselves
    // escaped once more because the value is a string in the file's escape syntax.
    out.replace(u'%', QStringLiteral("%%"));
    out.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + out + u'"';
}

namespace {

// The first argument of an Exec value, unquoted.
QString FirstExecArgument(const QString& exec) {
    // Undo the file's escape syntax first, then the quoting of the Exec key.
    QString value;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size() && exec[i + 1] == u'\\') {
            value += u'\\';
            ++i;
        } else {
            value += exec[i];
        }
    }
    QString arg;
    qsizetype i = 0;
    while (i < value.size() && value[i] == u' ') ++i;
    if (i < value.size() && value[i] == u'"') {
        for (++i; i < value.size() && value[i] != u'"'; ++i) {
            if (value[i] == u'\\' && i + 1 < value.size()) ++i;
            arg += value[i];
        }
    } else {
        while (i < value.size() && value[i] != u' ') arg += value[i++];
    }
    return arg.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

QString ReadExec(const QString& desktopFile) {
    QFile f(desktopFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(u'[')) inEntry = line == u"[Desktop Entry]";
        else if (inEntry && line.startsWith(u"Exec=")) return line.mid(5);
    }
    return {};
}

bool WriteDesktopEntry(const QString& path, const QString& name, const QString& exec,
                       const QString& workingFolder, const QString& extra) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n").arg(name, exec);
    if (!workingFolder.isEmpty()) text += QStringLiteral("Path=%1\n").arg(workingFolder);
    text += extra;
    const QByteArray bytes = text.toUtf8();
    return f.write(bytes) == bytes.size();
}

QString AutostartFile(const QString& valueName) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + valueName + QStringLiteral(".desktop");
}

}  // namespace

bool SetAutoRun(const QString& valueName, const QString& exePath, bool enable) {
    const QString file = AutostartFile(valueName);
    if (!enable) {
        QFile::remove(file);
        return !QFileInfo::exists(file);
    }
    return WriteDesktopEntry(file, valueName, DesktopExecQuote(exePath), QString(),
                             QStringLiteral("X-GNOME-Autostart-enabled=true\n"));
}

bool IsAutoRun(const QString& valueName, const QString& exePath) {
    const QString exec = ReadExec(AutostartFile(valueName));
    return !exec.isEmpty() && SameLetters(FirstExecArgument(exec), exePath);
}

void MakeDesktopShortcut(const QString& name, const QString& target, const QString& args,
                         bool create) {
    const QString file = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) +
                         u'/' + name + QStringLiteral(".desktop");
    if (!create) {
        QFile::remove(file);
        return;
    }
    QString exec = DesktopExecQuote(target);
    if (!args.isEmpty()) exec += u' ' + DesktopExecQuote(args);
    if (WriteDesktopEntry(file, name, exec, QFileInfo(target).absolutePath(), QString()))
        QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner | QFile::ExeUser);
}

QString GetShortcutTarget(const QString& linkFile) {
    const QFileInfo info(linkFile);
    if (info.isSymLink()) return info.symLinkTarget();
    if (!linkFile.endsWith(QStringLiteral(".desktop"))) return {};
    return FirstExecArgument(ReadExec(linkFile));
}
