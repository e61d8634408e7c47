// Desktop shortcuts are desktop entries in the desktop folder, marked executable because
// several file managers refuse to run entries that are not.

#include "platform/DesktopEntries.h"

#include "DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A name that is a file name of the desktop folder, never a path out of it.
bool validName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..";
}

QString shortcutFile(const QString& name) {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + u'/' + name +
           QStringLiteral(".desktop");
}

class XdgDesktopEntries final : public DesktopEntries {
public:
    bool addShortcut(const LaunchEntry& entry) override {
        if (!validName(entry.name)) return false;
        const QString file = shortcutFile(entry.name);
        if (!writeDesktopEntry(file, entry, QFileInfo(entry.program).absolutePath(), QString()))
            return false;
        return QFile::setPermissions(file,
                                     QFile::permissions(file) | QFile::ExeOwner | QFile::ExeUser);
    }

    bool removeShortcut(const QString& name) override {
        if (!validName(name)) return false;
        const QString file = shortcutFile(name);
        QFile::remove(file);
        return !QFileInfo::exists(file);
    }

    QString shortcutTarget(const QString& linkFile) const override {
        const QFileInfo info(linkFile);
        if (info.isSymLink()) return info.symLinkTarget();
        if (!linkFile.endsWith(QStringLiteral(".desktop"))) return {};
        return firstExecArgument(desktopEntryExec(linkFile));
    }
};

}  // namespace

DesktopEntries& DesktopEntries::system() {
    static XdgDesktopEntries entries;
    return entries;
}
