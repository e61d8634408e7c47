// Autostart entries are XDG autostart desktop entries: <config>/autostart/<name>.desktop. Each
// carries the line "X-Pxa-Autostart=<name>", by which pxaclean knows it as the program's own
// whatever its caption.

#include "platform/Autostart.h"

#include "DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString entryFile(const QString& name) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

class XdgAutostart final : public Autostart {
public:
    bool add(const QString& name, const LaunchEntry& entry) override {
        return writeDesktopEntry(
            entryFile(name), entry, QString(),
            QStringLiteral("X-GNOME-Autostart-enabled=true\nX-Pxa-Autostart=") +
                desktopStringEscape(name) + u'\n');
    }

    bool remove(const QString& name) override {
        const QString file = entryFile(name);
        QFile::remove(file);
        return !QFileInfo::exists(file);
    }

    QString program(const QString& name) const override {
        const QString exec = desktopEntryExec(entryFile(name));
        return exec.isEmpty() ? QString() : firstExecArgument(exec);
    }
};

}  // namespace

Autostart& Autostart::system() {
    static XdgAutostart autostart;
    return autostart;
}
