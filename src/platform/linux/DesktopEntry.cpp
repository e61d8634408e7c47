#include "DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

QString firstExecArgument(const QString& exec) {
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

QString desktopEntryExec(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(u'['))
            inEntry = line == u"[Desktop Entry]";
        else if (inEntry && line.startsWith(u"Exec="))
            return line.mid(5);
    }
    return {};
}

bool writeDesktopEntry(const QString& file, const QString& name, const QString& exec,
                       const QString& workingFolder, const QString& extra) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
    QString text =
        QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n").arg(name, exec);
    if (!workingFolder.isEmpty()) text += QStringLiteral("Path=%1\n").arg(workingFolder);
    text += extra;
    const QByteArray bytes = text.toUtf8();
    return f.write(bytes) == bytes.size();
}
