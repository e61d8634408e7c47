#include "BrowserRestore.h"

#include "core/Sql.h"
#include "core/Utils.h"
#include "platform/ApplicationMenu.h"
#include "platform/DesktopEntries.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>

#include <atomic>
#include <optional>
#include <utility>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("BrowserRestore", text);
}

constexpr qint64 ProfilesIniLimit = 1024 * 1024;
constexpr qint64 PrefsLimit = 16 * 1024 * 1024;

struct IniSection {
    QString name;
    QHash<QString, QString> values;
};

QList<IniSection> ParseIni(const QByteArray& bytes) {
    QList<IniSection> sections;
    for (QByteArray raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections.append({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || sections.isEmpty()) continue;
        sections.last().values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return sections;
}

struct FolderProfiles {
    QList<FirefoxProfile> profiles;
    QString installDefault;  // folder named by the first [Install…] section
};

FolderProfiles ReadProfilesIni(const QString& folder) {
    FolderProfiles out;
    const FileContents file =
        readRegularFile(folder + QStringLiteral("/profiles.ini"), ProfilesIniLimit);
    if (!file.ok()) return out;
    const QDir base(folder);
    const auto resolve = [&base](const QString& path, bool relative) {
        return QDir::cleanPath(relative ? base.filePath(path) : path);
    };
    // The installation's choice: an [Install…] section of profiles.ini, or of installs.ini,
    // where the browser keeps them too (in some versions only there).
    const auto takeInstallDefault = [&](const QList<IniSection>& sections) {
        for (const IniSection& s : sections) {
            const QString path = s.values.value(QStringLiteral("Default"));
            if (out.installDefault.isEmpty() && !path.isEmpty() &&
                s.name.startsWith(u"Install", Qt::CaseInsensitive))
                out.installDefault = resolve(path, !QDir::isAbsolutePath(path));
        }
    };
    const QList<IniSection> sections = ParseIni(file.data);
    takeInstallDefault(sections);
    if (out.installDefault.isEmpty()) {
        const FileContents installs =
            readRegularFile(folder + QStringLiteral("/installs.ini"), ProfilesIniLimit);
        if (installs.ok()) {
            // installs.ini names its sections by the installation's hash alone.
            QList<IniSection> named = ParseIni(installs.data);
            for (IniSection& s : named) s.name.prepend(QStringLiteral("Install"));
            takeInstallDefault(named);
        }
    }
    for (const IniSection& s : sections) {
        if (s.name.startsWith(u"Profile", Qt::CaseInsensitive)) {
            const QString path = s.values.value(QStringLiteral("Path"));
            if (path.isEmpty()) continue;
            const bool relative =
                s.values.value(QStringLiteral("IsRelative"), QStringLiteral("1")) != u"0";
            out.profiles.append({s.values.value(QStringLiteral("Name")), resolve(path, relative),
                                 s.values.value(QStringLiteral("Default")) == u"1"});
        }
    }
    return out;
}

// A JavaScript string literal of `text` as the browser's preference reader reads it: quotes and
// backslashes escaped, and control characters written as \u escapes so that no address can end
// the line or the statement.
QString JsString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0x2028 ||
                   c.unicode() == 0x2029) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out + u'"';
}

// The file's lines with every start-page line taken out; where the first one stood, `line`
// when one is given (else it goes at the end). Line ends are kept as they were.
QByteArray ReplaceStartPageLines(const QByteArray& prefs, const std::optional<QByteArray>& line) {
    static const QRegularExpression homepageLine(
        QStringLiteral(R"(^\s*user_pref\s*\(\s*(["'])browser\.startup\.homepage\1\s*,)"));
    QList<QByteArray> lines = prefs.split('\n');
    // split() leaves one empty piece after a final line end; it stands for no line.
    const bool endsWithBreak = prefs.isEmpty() || prefs.endsWith('\n');
    if (endsWithBreak) lines.removeLast();
    bool placed = false;
    QList<QByteArray> out;
    for (const QByteArray& l : std::as_const(lines)) {
        if (!homepageLine.match(QString::fromUtf8(l)).hasMatch()) {
            out.append(l);
            continue;
        }
        // Only one line may set it: a later one would win when the browser reads the file.
        if (placed || !line) continue;
        placed = true;
        out.append(l.endsWith('\r') ? *line + '\r' : *line);
    }
    if (line && !placed) out.append(*line);
    QByteArray text = out.join('\n');
    if (!out.isEmpty() && (endsWithBreak || (line && !placed))) text += '\n';
    return text;
}

// Replaces `path` whole with `bytes` (the browser finds the old file or the new one, never a
// part); the message when that failed.
std::optional<QString> SaveWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
        return std::nullopt;
    return QCoreApplication::translate("BrowserRestore", "无法写入文件 %1：%2")
        .arg(path, out.errorString());
}

// ---- places.sqlite -----------------------------------------------------------------------

// A connection of its own to one places.sqlite, never the program's: it does not wait for a
// lock (the browser holds its database while it runs) and never creates the file.
class PlacesConnection {
public:
    explicit PlacesConnection(const QString& file) {
        static std::atomic<int> counter{0};
        name_ = QStringLiteral("pxa-places-%1").arg(++counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0;QSQLITE_OPEN_URI"));
        db.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=rw"));
        opened_ = db.open();
        if (!opened_) error_ = db.lastError();
    }
    ~PlacesConnection() {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    PlacesConnection(const PlacesConnection&) = delete;
    PlacesConnection& operator=(const PlacesConnection&) = delete;

    bool opened() const { return opened_; }
    const QSqlError& openError() const { return error_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
    bool opened_ = false;
    QSqlError error_;
};

Failure PlacesFailure(const QSqlError& error) {
    if (FaultOf(error) == DatabaseFault::InUse) return Failure{BrowserRestore::placesLockedText()};
    return Failure{tr("无法读写浏览器的历史记录：%1").arg(error.text())};
}

bool Run(QSqlQuery& query, const QString& sql, std::initializer_list<QVariant> values = {}) {
    if (!query.prepare(sql)) return false;
    for (const QVariant& v : values) query.addBindValue(v);
    return query.exec();
}

QString PlacesFile(const FirefoxProfile& profile) {
    return profile.folder.isEmpty() ? QString() : profile.folder + QStringLiteral("/places.sqlite");
}

}  // namespace

BrowserRestore::BrowserRestore(QStringList firefoxFolders) : folders_(std::move(firefoxFolders)) {}

QStringList BrowserRestore::defaultFirefoxFolders() {
    const QString home = QDir::homePath();
    const QString flatpak = home + QStringLiteral("/.var/app/org.mozilla.firefox");
    // The classic folder first: the browser keeps using it while it exists, and moves to the
    // XDG configuration folder only on a home without one.
    return {home + QStringLiteral("/.mozilla/firefox"),
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                QStringLiteral("/mozilla/firefox"),
            home + QStringLiteral("/snap/firefox/common/.mozilla/firefox"),
            flatpak + QStringLiteral("/.mozilla/firefox"),
            flatpak + QStringLiteral("/config/mozilla/firefox")};
}

QString BrowserRestore::placesLockedText() {
    return tr("请先关闭浏览器，再删除历史网址。");
}

QString BrowserRestore::startPageBusyText() {
    return tr("请先关闭浏览器，再恢复起始页。");
}

QString BrowserRestore::noProfileText() {
    return tr("没有找到火狐浏览器的配置文件。");
}

QString BrowserRestore::toolName() {
    return tr("IE恢复助手");
}

QString BrowserRestore::menuEntryId() {
    return QStringLiteral("pxa-ierestore");
}

QList<FirefoxProfile> BrowserRestore::profiles() const {
    QList<FirefoxProfile> all;
    QSet<QString> seen;
    for (const QString& folder : folders_) {
        for (const FirefoxProfile& p : ReadProfilesIni(folder).profiles) {
            if (seen.contains(p.folder)) continue;
            seen.insert(p.folder);
            all.append(p);
        }
    }
    return all;
}

FirefoxProfile BrowserRestore::defaultProfile() const {
    for (const QString& folder : folders_) {
        const FolderProfiles found = ReadProfilesIni(folder);
        if (found.profiles.isEmpty()) continue;
        if (!found.installDefault.isEmpty()) {
            for (const FirefoxProfile& p : found.profiles)
                if (p.folder == found.installDefault) return p;
            return {QString(), found.installDefault, true};
        }
        for (const FirefoxProfile& p : found.profiles)
            if (p.isDefault) return p;
        return found.profiles.first();
    }
    return {};
}

bool BrowserRestore::inUse(const QString& profileFolder) {
    // The link "lock" points to "address:+pid" (older versions wrote "address:pid").
    const QByteArray link = QFile::encodeName(profileFolder + QStringLiteral("/lock"));
    char target[256];
    const ssize_t n = ::readlink(link.constData(), target, sizeof target);
    if (n > 0 && size_t(n) < sizeof target) {
        const QByteArray text(target, n);
        QByteArray pidText = text.mid(text.lastIndexOf(':') + 1);
        if (pidText.startsWith('+')) pidText.remove(0, 1);
        bool ok = false;
        const long pid = pidText.toLong(&ok);
        if (ok && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) return true;
    }
    // The browser holds a write lock on the whole of ".parentlock" while it runs; a lock left by
    // a crash goes with its process, unlike the link.
    const QByteArray parent = QFile::encodeName(profileFolder + QStringLiteral("/.parentlock"));
    const int fd = ::open(parent.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

QByteArray BrowserRestore::withStartPage(const QByteArray& prefs, const QString& url) {
    return ReplaceStartPageLines(
        prefs,
        QStringLiteral("user_pref(\"browser.startup.homepage\", %1);").arg(JsString(url)).toUtf8());
}

QByteArray BrowserRestore::withoutStartPage(const QByteArray& prefs) {
    return ReplaceStartPageLines(prefs, std::nullopt);
}

BrowserRestore::ApplyReport BrowserRestore::applyStartPage(const QString& text) const {
    QString url = text.trimmed();
    if (url.isEmpty()) url = QStringLiteral("about:blank");
    ApplyReport report;
    for (const FirefoxProfile& profile : profiles()) {
        // A profile listed but gone is not made anew.
        if (!QFileInfo(profile.folder).isDir()) continue;
        ++report.profiles;
        // A running browser writes its preferences back when it ends, over ours.
        if (inUse(profile.folder)) {
            ++report.busy;
            continue;
        }
        const QString prefsPath = profile.folder + QStringLiteral("/prefs.js");
        const FileContents prefs = readRegularFile(prefsPath, PrefsLimit);
        if (!prefs.ok() && prefs.error != FileContents::Error::Missing) {
            report.failures.append(prefs.message);
            continue;
        }
        // user.js is read at every start and would set its page again each time, whatever the
        // user chooses later in the browser: a start-page line there goes.
        const QString userPath = profile.folder + QStringLiteral("/user.js");
        const FileContents user = readRegularFile(userPath, PrefsLimit);
        if (!user.ok() && user.error != FileContents::Error::Missing) {
            report.failures.append(user.message);
            continue;
        }
        if (const auto failed = SaveWhole(prefsPath, withStartPage(prefs.data, url))) {
            report.failures.append(*failed);
            continue;
        }
        if (user.ok()) {
            const QByteArray rest = withoutStartPage(user.data);
            if (rest != user.data) {
                const auto failed = rest.trimmed().isEmpty()
                                        ? (QFile::remove(userPath)
                                               ? std::nullopt
                                               : std::optional(tr("无法删除文件 %1").arg(userPath)))
                                        : SaveWhole(userPath, rest);
                if (failed) {
                    report.failures.append(*failed);
                    continue;
                }
            }
        }
        ++report.written;
    }
    return report;
}

Result<QList<TypedUrl>> BrowserRestore::typedUrls() const {
    const QString file = PlacesFile(defaultProfile());
    QList<TypedUrl> urls;
    if (file.isEmpty() || !QFileInfo(file).isFile()) return urls;
    PlacesConnection places(file);
    if (!places.opened()) return PlacesFailure(places.openError());
    QSqlQuery query(places.db());
    if (!Run(query, QStringLiteral("SELECT id, url FROM moz_places WHERE typed = 1 "
                                   "ORDER BY last_visit_date DESC, id DESC")))
        return PlacesFailure(query.lastError());
    while (query.next()) urls.append({query.value(0).toLongLong(), query.value(1).toString()});
    return urls;
}

Status BrowserRestore::deleteTypedUrls(const QList<TypedUrl>& urls) const {
    if (urls.isEmpty()) return {};
    const FirefoxProfile profile = defaultProfile();
    const QString file = PlacesFile(profile);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return Failure{tr("找不到浏览器的历史记录文件。")};
    // The database's own lock is not enough: the browser does not hold it at every moment, and
    // rows deleted under it leave its open history out of step with the file.
    if (inUse(profile.folder)) return Failure{placesLockedText()};
    PlacesConnection places(file);
    if (!places.opened()) return PlacesFailure(places.openError());
    QSqlDatabase db = places.db();
    QSqlQuery q(db);
    // The write lock is taken before anything is read, so that a running browser is found at
    // once and nothing has been changed when it is.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) return PlacesFailure(q.lastError());
    const auto fail = [&db](const QSqlQuery& failed) -> Status {
        const QSqlError error = failed.lastError();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return PlacesFailure(error);
    };

    QSet<QString> tables;
    if (!Run(q, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return fail(q);
    while (q.next()) tables.insert(q.value(0).toString());
    const bool hasBookmarks = tables.contains(QStringLiteral("moz_bookmarks"));
    const bool hasOrigins = tables.contains(QStringLiteral("moz_origins"));
    // Rows of other tables that belong to a place and go with it.
    QStringList placeRows;
    for (const char* t : {"moz_historyvisits", "moz_inputhistory"})
        if (tables.contains(QLatin1String(t))) placeRows << QLatin1String(t);
    QStringList placeOnlyRows;
    for (const char* t : {"moz_annos", "moz_places_metadata"})
        if (tables.contains(QLatin1String(t))) placeOnlyRows << QLatin1String(t);

    for (const TypedUrl& u : urls) {
        if (!Run(q, QStringLiteral("SELECT id FROM moz_places WHERE id = ? AND url = ?"),
                 {u.id, u.url}))
            return fail(q);
        if (!q.next()) continue;
        // Table names are our own constants, never from the database.
        for (const QString& t : std::as_const(placeRows))
            if (!Run(q, QStringLiteral("DELETE FROM %1 WHERE place_id = ?").arg(t), {u.id}))
                return fail(q);
        bool bookmarked = false;
        if (hasBookmarks) {
            if (!Run(q, QStringLiteral("SELECT 1 FROM moz_bookmarks WHERE fk = ? LIMIT 1"), {u.id}))
                return fail(q);
            bookmarked = q.next();
        }
        if (bookmarked) {
            // The bookmark keeps its place; only its history goes.
            if (!Run(q,
                     QStringLiteral("UPDATE moz_places SET typed = 0, visit_count = 0, "
                                    "last_visit_date = NULL WHERE id = ?"),
                     {u.id}))
                return fail(q);
            continue;
        }
        QVariant origin;
        if (hasOrigins) {
            if (!Run(q, QStringLiteral("SELECT origin_id FROM moz_places WHERE id = ?"), {u.id}))
                return fail(q);
            if (q.next()) origin = q.value(0);
        }
        for (const QString& t : std::as_const(placeOnlyRows))
            if (!Run(q, QStringLiteral("DELETE FROM %1 WHERE place_id = ?").arg(t), {u.id}))
                return fail(q);
        if (!Run(q, QStringLiteral("DELETE FROM moz_places WHERE id = ?"), {u.id})) return fail(q);
        // An origin no place points to any more would still complete the address bar.
        if (hasOrigins && !origin.isNull() &&
            !Run(q,
                 QStringLiteral("DELETE FROM moz_origins WHERE id = ? AND NOT EXISTS "
                                "(SELECT 1 FROM moz_places WHERE origin_id = ?)"),
                 {origin, origin}))
            return fail(q);
    }
    if (!q.exec(QStringLiteral("COMMIT"))) return fail(q);
    return {};
}

LaunchEntry BrowserRestore::launchEntry(const QString& program) {
    return ProgramLaunchEntry(toolName(), tr("恢复浏览器的起始页，管理地址栏的历史网址"), program,
                              {QStringLiteral("/IERestore")});
}

Status BrowserRestore::setMenuEntry(bool on, const QString& program) const {
    ApplicationMenu& menu = Service<ApplicationMenu>::get();
    if (on) {
        if (!menu.addEntry(menuEntryId(), launchEntry(program)))
            return Failure{tr("无法在应用程序菜单中添加IE恢复助手。")};
    } else if (menu.hasEntry(menuEntryId()) && !menu.removeEntry(menuEntryId())) {
        return Failure{tr("无法从应用程序菜单中删除IE恢复助手。")};
    }
    return {};
}

Status BrowserRestore::setDesktopShortcut(bool on, const QString& program) const {
    DesktopEntries& desktop = Service<DesktopEntries>::get();
    if (on) {
        if (!desktop.addShortcut(launchEntry(program)))
            return Failure{tr("无法在桌面上建立IE恢复助手的快捷方式。")};
    } else if (!desktop.removeShortcut(toolName())) {
        return Failure{tr("无法删除桌面上IE恢复助手的快捷方式。")};
    }
    return {};
}
