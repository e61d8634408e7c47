#include "DesktopEntry.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Desktop entries are a few kilobytes, even with many translations; this only keeps a stray
// file on the desktop from being read whole.
constexpr qint64 MaxDesktopEntryBytes = 1024 * 1024;

bool isExecEscaped(QChar c) {
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

// Control characters other than tab, line feed and carriage return have no escape in a desktop
// entry; written as they are, readers would take them apart differently.
bool isWritable(const QString& value) {
    for (QChar c : value)
        if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() == 0x7F)
            return false;
    return true;
}

// A category word as desktop menus read them: letters, digits, "-" and "_" ("Utility", "X-Pxa").
bool isCategory(const QString& word) {
    if (word.isEmpty()) return false;
    for (QChar c : word)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'_') return false;
    return true;
}

}  // namespace

QString DesktopExecQuote(const QString& argument) {
    QString out = QStringLiteral("\"");
    for (QChar c : argument) {
        if (isExecEscaped(c)) out += u'\\';
        // A single % would start a field code.
        if (c == u'%') out += u'%';
        out += c;
    }
    return out + u'"';
}

QStringList execArguments(const QString& exec) {
    QStringList args;
    const qsizetype n = exec.size();
    qsizetype i = 0;
    const auto separates = [&exec](qsizetype at) { return exec[at] == u' ' || exec[at] == u'\t'; };
    for (;;) {
        while (i < n && separates(i)) ++i;
        if (i >= n) break;
        QString arg;
        while (i < n && !separates(i)) {
            if (exec[i] != u'"') {
                arg += exec[i++];
                continue;
            }
            for (++i; i < n && exec[i] != u'"'; ++i) {
                if (exec[i] == u'\\' && i + 1 < n && isExecEscaped(exec[i + 1])) ++i;
                arg += exec[i];
            }
            ++i;  // the closing quote
        }
        args << arg.replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return args;
}

QString firstExecArgument(const QString& exec) {
    return execArguments(exec).value(0);
}

QString desktopStringEscape(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u' ' && (i == 0 || i == value.size() - 1))
            out += QStringLiteral("\\s");  // blanks around "=" and at the line's end are dropped
        else
            out += c;
    }
    return out;
}

QString desktopStringUnescape(QStringView written) {
    QString out;
    out.reserve(written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (written[i] != u'\\' || i + 1 == written.size()) {
            out += written[i];
            continue;
        }
        switch (written[i + 1].unicode()) {
            case 's':
                out += u' ';
                break;
            case 'n':
                out += u'\n';
                break;
            case 't':
                out += u'\t';
                break;
            case 'r':
                out += u'\r';
                break;
            case '\\':
                out += u'\\';
                break;
            default:
                // Not an escape of the file: kept as written, for whatever reads the value next.
                out += written[i];
                continue;
        }
        ++i;
    }
    return out;
}

QString desktopEntryValue(const QString& file, const QString& key) {
    const FileContents contents = readRegularFile(file, MaxDesktopEntryBytes);
    if (!contents.ok()) return {};
    const QString text = QString::fromUtf8(contents.data);
    bool inEntry = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.startsWith(u'#')) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed() == key)
            return desktopStringUnescape(line.mid(eq + 1).trimmed());
    }
    return {};
}

QString desktopEntryExec(const QString& file) {
    return desktopEntryValue(file, QStringLiteral("Exec"));
}

bool writeDesktopEntry(const QString& file, const LaunchEntry& entry, const QString& workingFolder,
                       const QString& extra) {
    QString exec = DesktopExecQuote(entry.program);
    for (const QString& argument : entry.arguments) exec += u' ' + DesktopExecQuote(argument);
    for (const QString& value : {entry.name, exec, entry.comment, entry.icon, workingFolder})
        if (!isWritable(value)) return false;
    for (const QString& category : entry.categories)
        if (!isCategory(category)) return false;

    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") +
                   desktopStringEscape(entry.name) + u'\n';
    const auto add = [&text](const char* key, const QString& value) {
        if (!value.isEmpty())
            text += QLatin1String(key) + u'=' + desktopStringEscape(value) + u'\n';
    };
    add("Comment", entry.comment);
    add("Icon", entry.icon);
    add("Exec", exec);
    add("Path", workingFolder);
    if (!entry.categories.isEmpty())
        text += QStringLiteral("Categories=") + entry.categories.join(u';') + QStringLiteral(";\n");
    text += QStringLiteral("Terminal=false\n");
    text += extra;
    const QByteArray bytes = text.toUtf8();

    QDir().mkpath(QFileInfo(file).absolutePath());
    // The session reads the autostart entry at every log-in: it sees the old entry or the new
    // one, never a part of either.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}
