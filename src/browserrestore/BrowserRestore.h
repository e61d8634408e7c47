#pragma once
// What the browser restore does to the desktop's browsers: Firefox profiles, found through the
// profiles.ini of each Firefox installation in the user's home (the classic folder, the XDG
// configuration folder, the snap's and the flatpak's).
//   - the start page goes into every profile's prefs.js while the browser is closed, and a
//     start-page line of user.js (which would force its page at every start) is taken out;
//   - the addresses typed into the address bar are the places of the default profile's
//     places.sqlite marked as typed; deleting them removes their visits and input history, and
//     the place itself unless a bookmark needs it;
//   - a profile the browser has open (its lock link or the lock on .parentlock) is left alone;
//   - the tool offers itself as an entry of the desktop's application menu and as a desktop
//     shortcut, both starting the program with "/IERestore".

#include "core/Result.h"
#include "platform/LaunchEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

struct FirefoxProfile {
    QString name;
    QString folder;  // absolute
    bool isDefault = false;
};

struct TypedUrl {
    qint64 id = 0;  // the place's row
    QString url;
};

class BrowserRestore {
public:
    // The Firefox folders (each holding a profiles.ini) looked at, in order: the first one
    // with profiles is the installation whose default profile counts.
    explicit BrowserRestore(QStringList firefoxFolders = defaultFirefoxFolders());
    static QStringList defaultFirefoxFolders();

    // The profiles of every folder's profiles.ini (a missing or unreadable one lists none).
    QList<FirefoxProfile> profiles() const;
    // The profile that the first installation starts with (its [Install…] section in
    // profiles.ini or installs.ini, else the profile marked Default); empty folder when there
    // is none.
    FirefoxProfile defaultProfile() const;

    // Whether the browser has the profile open: the link "lock" names a live process, or
    // another process holds the lock on ".parentlock".
    static bool inUse(const QString& profileFolder);

    struct ApplyReport {
        int profiles = 0;      // profiles found
        int written = 0;       // profiles whose prefs.js now holds the start page
        int busy = 0;          // profiles left alone because the browser has them open
        QStringList failures;  // one message per profile that could not be written
    };
    // Sets the start page of every profile the browser does not have open: `text` trimmed,
    // "about:blank" when empty.
    ApplyReport applyStartPage(const QString& text) const;

    // The typed addresses of the default profile, the most recently visited first; none when
    // there is no profile or no history yet.
    Result<QList<TypedUrl>> typedUrls() const;
    // Removes `urls` from the default profile's history, all of them or none. A place that was
    // changed since it was listed (another address in its row) is left alone.
    Status deleteTypedUrls(const QList<TypedUrl>& urls) const;

    // Adds or removes the application-menu entry and the desktop shortcut "IE恢复助手" that
    // start `program` with "/IERestore".
    Status setMenuEntry(bool on, const QString& program) const;
    Status setDesktopShortcut(bool on, const QString& program) const;

    static QString placesLockedText();   // "请先关闭浏览器，再删除历史网址。"
    static QString startPageBusyText();  // "请先关闭浏览器，再恢复起始页。"
    static QString noProfileText();      // "没有找到火狐浏览器的配置文件。"
    static QString toolName();           // "IE恢复助手"
    static QString menuEntryId();        // the file name of the application-menu entry
    // What the menu entry and the desktop shortcut show and start.
    static LaunchEntry launchEntry(const QString& program);

    // A preference file (prefs.js, user.js) with the start-page line replaced by one for `url`
    // (or added at the end), every other line kept as it was.
    static QByteArray withStartPage(const QByteArray& prefs, const QString& url);
    // The file without its start-page lines.
    static QByteArray withoutStartPage(const QByteArray& prefs);

private:
    QStringList folders_;
};
