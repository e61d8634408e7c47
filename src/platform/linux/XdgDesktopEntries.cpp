// Desktop shortcuts are desktop entries in the desktop folder, marked executable because
// several file managers refuse to run entries that are not.

#include "platform/DesktopEntries.h"

#include "DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString shortcutFile(const QString& name) {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + u'/' + name +
           QStringLiteral(".desktop");
}

class XdgDesktopEntries final : public DesktopEntries {
public:
    bool addShortcut(const QString& name, const QString& target, const QString& args) override {
        const QString file = shortcutFile(name);
        QString exec = DesktopExecQuote(target);
        if (!args.isEmpty()) exec += u' ' + DesktopExecQuote(args);
        if (!writeDesktopEntry(file, name, exec, QFileInfo(target).absolutePath(), QString()))
            return false;
        return QFile::setPermissions(file,
                                     QFile::permissions(file) | QFile::ExeOwner | QFile::ExeUser);
    }

    bool removeShortcut(const QString& name) override {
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
