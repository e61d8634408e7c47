#pragma once
// What the browser restore does to the desktop's browsers: Firefox profiles, found through the
// profiles.ini of each Firefox installation in the user's home (the distribution's, the snap's
// and the flatpak's).
//   - the start page goes into every profile's user.js, which the browser reads at start;
//   - the addresses typed into the address bar are the places of the default profile's
//     places.sqlite marked as typed; deleting them removes their visits and input history, and
//     the place itself unless a bookmark needs it;
//   - the tool offers itself as an entry of the desktop's application menu and as a desktop
//     shortcut, both starting the program with "/IERestore".

#include "core/Result.h"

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
    // The Firefox folders (each holding a profiles.ini) looked at, in order.
    explicit BrowserRestore(QStringList firefoxFolders = defaultFirefoxFolders());
    static QStringList defaultFirefoxFolders();

    // The profiles of every folder's profiles.ini (a missing or unreadable one lists none).
    QList<FirefoxProfile> profiles() const;
    // The profile that the first installation starts with; empty folder when there is none.
    FirefoxProfile defaultProfile() const;

    struct ApplyReport {
        int written = 0;          // profiles whose user.js now holds the start page
        QStringList failures;     // one message per profile that could not be written
    };
    // Sets the start page of every profile: `text` trimmed, "about:blank" when empty.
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

    static QString placesLockedText();  // "请先关闭浏览器，再删除历史网址。"
    static QString toolName();          // "IE恢复助手"
    static QString menuEntryId();       // the file name of the application-menu entry

    // `userJs` with the start-page line replaced by one for `url` (or added at the end), every
    // other line kept as it was.
    static QByteArray withStartPage(const QByteArray& userJs, const QString& url);

private:
    QStringList folders_;
};
