// File-manager actions on a freedesktop.org desktop. One action is three files under the data
// folder ($XDG_DATA_HOME, else ~/.local/share), so that the common file managers all offer it:
//
//   kio/servicemenus/pxa-<switch>.desktop  a service menu (Dolphin and other KIO programs)
//   nautilus/scripts/<caption>             a script in the Scripts menu of Files (Nautilus)
//   applications/pxa-<switch>.desktop      an application entry, for the "Open With" choosers
//
// <switch> is the switch in lower case without its slash (pxa-filesp.desktop); the script is
// named after the caption without its mnemonic, because Files shows the script's name. Each
// file carries the line "X-Pxa-Verb=<switch>" (in the script as a comment): that is how this
// program and pxaclean tell their own files from files of the same name made by someone else.
//
// The application entry names no MIME type. Where the user has chosen no opener for a type, a
// desktop takes one of the entries that name the type as its default, so an entry naming
// application/octet-stream becomes the opener of every file that has no other, and a double
// click would shred it. An entry without a type is nobody's default; the choosers offer it
// among all applications, which is why it is not hidden (it shows in the menu as well).
//
// The program and the file always travel as separate arguments: quoted for the Exec key in the
// desktop files, and in the script as a single-quoted shell word while the files arrive in "$@"
// and are never pasted into a command line.

#include "platform/FileManagerActions.h"

#include "DesktopEntry.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr qint64 MaxActionFileBytes = 64 * 1024;

const QString MarkKey = QStringLiteral("X-Pxa-Verb");
const QString ProgramMimeTypes =
    QStringLiteral("application/x-executable;application/x-pie-executable;");

QString dataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
QString serviceMenuFolder() {
    return dataHome() + QStringLiteral("/kio/servicemenus");
}
QString scriptFolder() {
    return dataHome() + QStringLiteral("/nautilus/scripts");
}
QString applicationFolder() {
    return dataHome() + QStringLiteral("/applications");
}

bool isValidSwitch(const QString& switchName) {
    static const QRegularExpression form(QStringLiteral("^/[A-Za-z]+$"));
    return form.match(switchName).hasMatch();
}

QString fileId(const QString& switchName) {
    return QStringLiteral("pxa-") + switchName.mid(1).toLower() + QStringLiteral(".desktop");
}
QString serviceMenuFile(const QString& switchName) {
    return serviceMenuFolder() + u'/' + fileId(switchName);
}
QString applicationFile(const QString& switchName) {
    return applicationFolder() + u'/' + fileId(switchName);
}

bool hasControlCharacters(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

// The caption as a menu without mnemonics shows it: "分割(&S)" → "分割", "A&B" → "AB",
// "A&&B" → "A&B".
QString plainCaption(const QString& caption) {
    static const QRegularExpression trailingMnemonic(QStringLiteral("\\(&[^&]\\)$"));
    QString text = caption;
    text.remove(trailingMnemonic);
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&x" shows as x, "&&" as one "&".
        if (text[i] == u'&' && ++i == text.size()) break;
        out += text[i];
    }
    return out.trimmed();
}

// The script's file name: the plain caption, with the one character a file name cannot hold
// replaced; "" when nothing usable is left.
QString scriptName(const QString& caption) {
    QString name = plainCaption(caption);
    name.replace(u'/', u'／');
    if (name.isEmpty() || name.startsWith(u'.')) return {};
    return name;
}

// One word for sh: in single quotes, each ' written as '\''.
QString shellQuote(const QString& word) {
    QString out = QStringLiteral("'");
    for (QChar c : word) {
        if (c == u'\'')
            out += QStringLiteral("'\\''");
        else
            out += c;
    }
    return out + u'\'';
}

// Reads back a word written by shellQuote from `text` at `pos`; nullopt when it is not one.
std::optional<QString> shellUnquote(QStringView text, qsizetype pos) {
    QString out;
    bool any = false;
    while (pos < text.size()) {
        if (text[pos] == u'\'') {
            const qsizetype end = text.indexOf(u'\'', pos + 1);
            if (end < 0) return std::nullopt;
            out += text.mid(pos + 1, end - pos - 1);
            pos = end + 1;
            any = true;
        } else if (text[pos] == u'\\' && pos + 1 < text.size() && text[pos + 1] == u'\'') {
            out += u'\'';
            pos += 2;
        } else {
            break;
        }
    }
    if (!any || (pos < text.size() && text[pos] != u'\n')) return std::nullopt;
    return out;
}

// ---- files that are ours ----------------------------------------------------------------

using Group = QHash<QString, QString>;
using Groups = QHash<QString, Group>;

// The groups of a desktop file, its string escapes undone.
std::optional<Groups> readDesktopGroups(const QString& path) {
    const FileContents contents = readRegularFile(path, MaxActionFileBytes);
    if (!contents.ok()) return std::nullopt;
    Groups groups;
    QString current;
    const QString text = QString::fromUtf8(contents.data);
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2).toString();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || current.isEmpty()) continue;
        Group& group = groups[current];
        const QString key = line.left(eq).trimmed().toString();
        if (!group.contains(key))
            group.insert(key, desktopStringUnescape(line.mid(eq + 1).trimmed()));
    }
    return groups;
}

// The symbolic link test comes first: we never write links, and a link is followed by readers.
bool isPlainFile(const QString& path) {
    const QFileInfo info(path);
    return !info.isSymLink() && info.isFile();
}

bool isThere(const QString& path) {
    const QFileInfo info(path);
    return info.isSymLink() || info.exists();
}

// The desktop file's groups when it is ours and belongs to that switch.
std::optional<Groups> ourDesktopFile(const QString& path, const QString& switchName) {
    if (!isPlainFile(path)) return std::nullopt;
    auto groups = readDesktopGroups(path);
    if (!groups || groups->value(QStringLiteral("Desktop Entry")).value(MarkKey) != switchName)
        return std::nullopt;
    return groups;
}

QString scriptMark(const QString& switchName) {
    return QStringLiteral("# ") + MarkKey + u'=' + switchName;
}

// The script's text when it is ours and belongs to that switch.
std::optional<QString> ourScript(const QString& path, const QString& switchName) {
    if (!isPlainFile(path)) return std::nullopt;
    const FileContents contents = readRegularFile(path, MaxActionFileBytes);
    if (!contents.ok()) return std::nullopt;
    const QString text = QString::fromUtf8(contents.data);
    const QStringList lines = text.split(u'\n');
    if (lines.size() < 2 || lines[0] != u"#!/bin/sh" || lines[1] != scriptMark(switchName))
        return std::nullopt;
    return text;
}

// Our scripts of that switch: normally one, more when the caption was changed by hand.
QStringList ourScripts(const QString& switchName) {
    QStringList found;
    const QDir folder(scriptFolder());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = folder.filePath(name);
        if (ourScript(path, switchName)) found << path;
    }
    return found;
}

// ---- writing ------------------------------------------------------------------------------

QString execLine(const FileAction& action) {
    return DesktopExecQuote(action.program) + u' ' + DesktopExecQuote(action.switchName) +
           QStringLiteral(" %f");
}

// "Key=value\n" when there is a value.
QString optionalLine(const char* key, const QString& value) {
    return value.isEmpty() ? QString()
                           : QLatin1String(key) + u'=' + desktopStringEscape(value) + u'\n';
}

QString serviceMenuText(const FileAction& action) {
    // In a service menu the MIME types only choose the files the menu item is offered for.
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Service\n"
               "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
               "MimeType=") +
           (action.programsOnly ? ProgramMimeTypes : QStringLiteral("all/allfiles;")) +
           QStringLiteral("\nActions=pxa;\n") + MarkKey + u'=' + action.switchName +
           QStringLiteral("\n\n[Desktop Action pxa]\nName=") + desktopStringEscape(action.caption) +
           u'\n' + optionalLine("Icon", action.icon) + QStringLiteral("Exec=") +
           desktopStringEscape(execLine(action)) + u'\n';
}

QString applicationText(const FileAction& action) {
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=") +
           desktopStringEscape(plainCaption(action.caption)) + u'\n' +
           optionalLine("Comment", action.comment) + optionalLine("Icon", action.icon) +
           QStringLiteral("Exec=") + desktopStringEscape(execLine(action)) +
           QStringLiteral("\nCategories=Utility;\nTerminal=false\n") + MarkKey + u'=' +
           action.switchName + u'\n';
}

QString scriptText(const FileAction& action) {
    return QStringLiteral("#!/bin/sh\n") + scriptMark(action.switchName) +
           QStringLiteral(
               "\n"
               "# Made by pxa: hands each selected file to it, one after another.\n"
               "# pxaclean takes this file away again.\n"
               "program=") +
           shellQuote(action.program) + QStringLiteral("\nswitch=") +
           shellQuote(action.switchName) + QStringLiteral("\nprograms_only=") +
           (action.programsOnly ? u'1' : u'0') +
           QStringLiteral(
               "\n"
               "\n"
               "handed=0\n"
               "first=\n"
               "for f in \"$@\"; do\n"
               "    # An absolute path can never be mistaken for an option.\n"
               "    case $f in\n"
               "        /*) ;;\n"
               "        *) f=$PWD/$f ;;\n"
               "    esac\n"
               "    [ -n \"$first\" ] || first=$f\n"
               "    if [ \"$programs_only\" = 1 ]; then\n"
               "        # ELF programs only, whatever their names.\n"
               "        [ -f \"$f\" ] && [ \"$(head -c 4 -- \"$f\" 2>/dev/null)\" = \"$(printf "
               "'\\177ELF')\" ] || continue\n"
               "    fi\n"
               "    \"$program\" \"$switch\" \"$f\"\n"
               "    handed=1\n"
               "done\n"
               "# Nothing selected was a program: the tool itself tells the user why it refuses.\n"
               "if [ \"$handed\" = 0 ] && [ -n \"$first\" ]; then\n"
               "    \"$program\" \"$switch\" \"$first\"\n"
               "fi\n");
}

// Written beside the old file and renamed over it, so a reader sees the old file or the new
// one, never a part of either. A file that already reads so stays as it is.
bool writeWhole(const QString& path, const QString& text, QFileDevice::Permissions permissions) {
    const QByteArray bytes = text.toUtf8();
    // QFile adds what the current user may do; only the mode bits count.
    constexpr QFileDevice::Permissions ForUser =
        QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    if (isPlainFile(path) && (QFile::permissions(path) & ~ForUser) == permissions) {
        const FileContents old = readRegularFile(path, MaxActionFileBytes);
        if (old.ok() && old.data == bytes) return true;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (out.write(bytes) != bytes.size() || !out.setPermissions(permissions)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

constexpr QFileDevice::Permissions Executable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions Readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther;

// The program and switch of an Exec line written by execLine.
std::optional<std::pair<QString, QString>> parseExec(const QString& exec) {
    const QStringList args = execArguments(exec);
    if (args.size() != 3 || args[2] != u"%f") return std::nullopt;
    return std::pair{args[0], args[1]};
}

class XdgFileManagerActions final : public FileManagerActions {
public:
    FileActionChange add(const FileAction& action) override {
        using P = FileActionChange::Problem;
        const QString script = scriptName(action.caption);
        if (!isValidSwitch(action.switchName) || script.isEmpty() ||
            hasControlCharacters(action.caption) || hasControlCharacters(action.program) ||
            hasControlCharacters(action.comment) || hasControlCharacters(action.icon) ||
            !QFileInfo(action.program).isAbsolute())
            return {P::BadAction, action.caption};

        const QString service = serviceMenuFile(action.switchName);
        const QString application = applicationFile(action.switchName);
        const QString scriptPath = scriptFolder() + u'/' + script;
        if (isThere(service) && !ourDesktopFile(service, action.switchName))
            return {P::Foreign, service};
        if (isThere(application) && !ourDesktopFile(application, action.switchName))
            return {P::Foreign, application};
        if (isThere(scriptPath) && !ourScript(scriptPath, action.switchName))
            return {P::Foreign, scriptPath};

        const std::pair<QString, std::pair<QString, QFileDevice::Permissions>> files[] = {
            // Dolphin runs service menus of the user's own folder only when they may be
            // executed.
            {service, {serviceMenuText(action), Executable}},
            {scriptPath, {scriptText(action), Executable}},
            {application, {applicationText(action), Readable}},
        };
        for (const auto& [path, content] : files) {
            if (!writeWhole(path, content.first, content.second)) {
                remove(action.switchName);
                return {P::Unwritable, path};
            }
        }
        // A script left under an earlier caption would offer the action twice.
        for (const QString& old : ourScripts(action.switchName))
            if (old != scriptPath) QFile::remove(old);
        return {};
    }

    FileActionChange remove(const QString& switchName) override {
        if (!isValidSwitch(switchName)) return {FileActionChange::Problem::BadAction, switchName};
        QStringList ours = ourScripts(switchName);
        for (const QString& path : {serviceMenuFile(switchName), applicationFile(switchName)})
            if (ourDesktopFile(path, switchName)) ours << path;
        for (const QString& path : ours)
            if (!QFile::remove(path) && isThere(path))
                return {FileActionChange::Problem::Unwritable, path};
        return {};
    }

    std::optional<FileAction> find(const QString& switchName) const override {
        if (!isValidSwitch(switchName)) return std::nullopt;
        const auto service = ourDesktopFile(serviceMenuFile(switchName), switchName);
        const auto application = ourDesktopFile(applicationFile(switchName), switchName);
        if (!service || !application) return std::nullopt;

        const Group menu = service->value(QStringLiteral("Desktop Action pxa"));
        const auto command = parseExec(menu.value(QStringLiteral("Exec")));
        if (!command || command->second != switchName) return std::nullopt;
        FileAction action;
        action.caption = menu.value(QStringLiteral("Name"));
        action.switchName = switchName;
        action.program = command->first;
        action.programsOnly =
            service->value(QStringLiteral("Desktop Entry")).value(QStringLiteral("MimeType")) ==
            ProgramMimeTypes;

        const Group entry = application->value(QStringLiteral("Desktop Entry"));
        if (parseExec(entry.value(QStringLiteral("Exec"))) != command) return std::nullopt;
        action.comment = entry.value(QStringLiteral("Comment"));
        action.icon = entry.value(QStringLiteral("Icon"));

        const QString scriptPath = scriptFolder() + u'/' + scriptName(action.caption);
        const auto script = ourScript(scriptPath, switchName);
        if (!script) return std::nullopt;
        const qsizetype at = script->indexOf(QStringLiteral("\nprogram="));
        if (at < 0 || shellUnquote(*script, at + 9) != action.program) return std::nullopt;
        const QString onlyLine =
            QStringLiteral("\nprograms_only=") + (action.programsOnly ? u'1' : u'0') + u'\n';
        if (!script->contains(onlyLine)) return std::nullopt;
        return action;
    }
};

}  // namespace

FileManagerActions& FileManagerActions::system() {
    static XdgFileManagerActions actions;
    return actions;
}
