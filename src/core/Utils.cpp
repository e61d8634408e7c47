/*
 * Implements the string, file, settings and launch-entry routines declared in Utils.h. The string
 * helpers are plain functions over QString: SplitToList is built on SplitFirst, and TextEquals and
 * SameLetters are built on the ASCII-only upper-casing helper. File times, settings, autostart and
 * desktop shortcuts are handed to the platform services reached through Service<...>::get().
 * SetAutoRun and MakeDesktopShortcut both pass those services an entry made by ProgramLaunchEntry,
 * which adds "--data" when the data folder in use differs from the one a plain start would find.
 */
#include "Utils.h"

#include "DataFolder.h"
#include "Globals.h"
#include "platform/Autostart.h"
#include "platform/DesktopEntries.h"
#include "platform/FileTimes.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

// ---- strings ----------------------------------------------------------------------------

namespace {

// Upper-cases ASCII a–z only, by subtracting 32 (u'a' becomes u'A'). Every other character,
// accented letters included, comes back unchanged, so results do not depend on the locale.
QChar UpperAZ(QChar c) {
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
}

// Keeps only the ASCII letters, upper-cased: "/opt/x 1/a.exe" becomes "OPTXAEXE". Digits, spaces,
// quotes and separators vanish.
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
    // The per-index loop below needs equal lengths. Folding A–Z never changes a length, so texts
    // of unequal size can never match.
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (UpperAZ(a[i]) != UpperAZ(b[i])) return false;
    return true;
}

TextSplit SplitFirst(const QString& text, const QString& sep) {
    // indexOf finds an empty separator at 0. That would give an empty head and the trimmed text as
    // rest, and SplitToList would then loop without end, so an empty separator counts as not
    // found.
    const qsizetype at = sep.isEmpty() ? -1 : text.indexOf(sep);
    // Not found: the head is the text untrimmed, unlike the trimmed parts of a found split.
    if (at < 0) return {text, QString()};
    return {text.left(at).trimmed(), text.mid(at + sep.size()).trimmed()};
}

QString AppendWithSep(const QString& text, const QString& item, const QString& sep) {
    if (item.isEmpty()) return text;
    return text.isEmpty() ? item : text + sep + item;
}

QStringList SplitToList(const QString& text, const QString& sep, bool asNames) {
    QStringList out;
    // The whole text starts as rest, so the first piece is cut like the others. A trailing
    // separator adds nothing: "a;" gives only "a", because the rest after it is empty.
    TextSplit split{QString(), text};
    while (!split.rest.isEmpty()) {
        split = SplitFirst(split.rest, sep);
        out << (asNames ? split.head + u'=' : split.head);
    }
    return out;
}

QString PadLeft(const QString& text, QChar ch, int width) {
    const QString trimmed = text.trimmed();
    // The width is measured on the trimmed text, but the padding goes before the untrimmed one:
    // PadLeft(" 7", '0', 3) gives "00 7".
    if (trimmed.size() < width) return QString(width - trimmed.size(), ch) + text;
    return trimmed;
}

bool SameLetters(const QString& a, const QString& b) {
    // This first test also matches equal texts made of non-ASCII letters, which LettersOnly would
    // reduce to empty strings.
    if (a.trimmed().toUpper() == b.trimmed().toUpper()) return true;
    return LettersOnly(a) == LettersOnly(b);
}

// ---- files ------------------------------------------------------------------------------

QStringList GetFileList(const QString& folder, const QString& mask, bool withPath) {
    QStringList list;
    const QDir dir(folder);
    // Files leaves folders out. Hidden and System add dot-files and, on Unix, FIFOs, sockets and
    // device files. Unsorted keeps the file system's order.
    const QStringList names =
        dir.entryList({mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    // A "/" is added only when the folder lacks one, so "dir" and "dir/" both give "dir/name".
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const QString& name : names) list << (withPath ? prefix + name : name);
    return list;
}

qint64 GetFileSize64(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists()) return -1;
    // A folder gives 0, so only a missing path gives -1.
    return info.isDir() ? 0 : info.size();
}

QString FormatFileSize(qint64 size) {
    // 1024 bytes and less are shown in bytes, up to 1048576 in KB, above that in MB. Example: 1536
    // gives 1*100 + 512*100/1024 = 150 hundredths, shown as "1.5 KB".
    if (size <= 1024) return QStringLiteral("%1 BYTE").arg(size);
    const bool kb = size <= 1048576;
    const qint64 unit = kb ? 1024 : 1048576;
    // size * 100 / unit without forming size * 100, which overflows past 92 PB: the whole units
    // and the remainder are scaled apart (both products stay far below the 64-bit limit).
    const qint64 hundredths = size / unit * 100 + size % unit * 100 / unit;
    QString number = QString::number(hundredths / 100);
    const qint64 fraction = hundredths % 100;
    if (fraction != 0) {
        // rightJustified keeps 5 hundredths as ".05". Since the fraction is non-zero, at most one
        // trailing zero can exist, and it is chopped: 50 becomes ".5".
        number += u'.' + QString::number(fraction).rightJustified(2, u'0');
        if (number.endsWith(u'0')) number.chop(1);
    }
    return number + (kb ? QStringLiteral(" KB") : QStringLiteral(" MB"));
}

QDateTime GetFileDateTime(const QString& fileName, int kind) {
    // Only 0, 1 and 2 are ever cast to FileTimes::Kind.
    if (kind < 0 || kind > 2) return {};
    return Service<FileTimes>::get().time(fileName, FileTimes::Kind(kind));
}

int SetFileDateTime(const QString& fileName, int kind, const QDateTime& value) {
    if (kind < 0 || kind > 2) return EINVAL;
    return Service<FileTimes>::get().setTime(fileName, FileTimes::Kind(kind), value);
}

QString GetFileVersionText(const QString& fileName) {
    // Both paths are canonicalized, so a symbolic link or a relative path to the running
    // executable still matches. A missing file canonicalizes to empty and is rejected.
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString asked = QFileInfo(fileName).canonicalFilePath();
    if (asked.isEmpty() || asked != own) return {};
    QString version = QCoreApplication::applicationVersion();
    while (version.count(u'.') < 3) version += QStringLiteral(".0");
    return version;
}

// ---- settings ---------------------------------------------------------------------------

QString ReadAppReg(const QString& name) {
    return Service<SettingsStore>::get().value(name);
}

bool WriteAppReg(const QString& name, const QString& value) {
    return Service<SettingsStore>::get().setValue(name, value);
}

bool DeleteAppReg(const QString& name) {
    return Service<SettingsStore>::get().remove(name);
}

// ---- autostart and desktop shortcuts ------------------------------------------------------

QString ProgramIcon(const QString& exePath) {
    const QString name = QStringLiteral("pxa");
    const QString themed = QStringLiteral("icons/hicolor/scalable/apps/pxa.svg");
    // Tries the relative path under each GenericDataLocation folder first. Then it tries ../share
    // beside the executable's folder, so /opt/x/bin/pxa looks in /opt/x/share/icons/....
    if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation, themed).isEmpty()) return name;
    const QString beside =
        QDir::cleanPath(QFileInfo(exePath).absolutePath() + QStringLiteral("/../share/") + themed);
    return QFileInfo(beside).isFile() ? beside : name;
}

LaunchEntry ProgramLaunchEntry(const QString& name, const QString& comment, const QString& exePath,
                               const QStringList& arguments) {
    LaunchEntry entry{
        name, exePath, {}, comment, ProgramIcon(exePath), {QStringLiteral("Utility")}};
    // Without it the entry would start the program on the folder a plain start finds: other
    // records than the user's of this run, or a new empty folder.
    if (!DataPath.isEmpty()) {
        // inUse gets a trailing slash so it can be compared with what ResolveDataPath gives for
        // the executable's folder when there is no override.
        const QString inUse = WithTrailingSlash(QDir::cleanPath(DataPath));
        const QString plain = ResolveDataPath(QFileInfo(exePath).absolutePath(), QString());
        if (inUse != plain)
            entry.arguments << QStringLiteral("--data") << QDir::cleanPath(DataPath);
    }
    // Caller arguments come after "--data", so that option always comes first.
    entry.arguments << arguments;
    return entry;
}

bool SetAutoRun(const QString& valueName, const QString& exePath, bool enable) {
    Autostart& autostart = Service<Autostart>::get();
    // Removing needs only the entry name; exePath plays no part.
    if (!enable) return autostart.remove(valueName);
    return autostart.add(
        valueName,
        ProgramLaunchEntry(QCoreApplication::translate("Utils", "朗禾deve"),
                           QCoreApplication::translate("Utils", "登录后启动个人助理，常驻系统托盘"),
                           exePath));
}

bool IsAutoRun(const QString& valueName, const QString& exePath) {
    const QString program = Service<Autostart>::get().program(valueName);
    // An absent entry gives an empty program. Without the emptiness test, it would still match an
    // exePath containing no letters, because SameLetters compares letters only.
    return !program.isEmpty() && SameLetters(program, exePath);
}

void MakeDesktopShortcut(const QString& name, const QString& target, const QString& args,
                         bool create) {
    DesktopEntries& entries = Service<DesktopEntries>::get();
    // An empty args string adds no argument at all. A non-empty one is passed as one single
    // argument, spaces included.
    if (create)
        entries.addShortcut(ProgramLaunchEntry(name, QString(), target,
                                               args.isEmpty() ? QStringList() : QStringList{args}));
    else
        entries.removeShortcut(name);
}

QString GetShortcutTarget(const QString& linkFile) {
    return Service<DesktopEntries>::get().shortcutTarget(linkFile);
}
