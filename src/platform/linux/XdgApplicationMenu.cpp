// Menu entries are desktop entries in $XDG_DATA_HOME/applications; menus of every desktop pick
// them up from there without being told.

#include "platform/ApplicationMenu.h"

#include "DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// An id from outside never names a file elsewhere.
bool validId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

QString entryFile(const QString& id) {
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + u'/' + id +
           QStringLiteral(".desktop");
}

class XdgApplicationMenu final : public ApplicationMenu {
public:
    bool addEntry(const QString& id, const LaunchEntry& entry) override {
        if (!validId(id)) return false;
        return writeDesktopEntry(entryFile(id), entry, QFileInfo(entry.program).absolutePath(),
                                 QString());
    }

    bool removeEntry(const QString& id) override {
        if (!validId(id)) return false;
        const QString file = entryFile(id);
        QFile::remove(file);
        return !QFileInfo::exists(file);
    }

    bool hasEntry(const QString& id) const override {
        return validId(id) && QFileInfo::exists(entryFile(id));
    }
};

}  // namespace

ApplicationMenu& ApplicationMenu::system() {
    static XdgApplicationMenu menu;
    return menu;
}
