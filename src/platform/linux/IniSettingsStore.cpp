// The values live in kmwsoft/pxa.conf in the user's configuration folder (an INI file, so that
// users can read and edit it).

#include "platform/SettingsStore.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Worked out on every use, so that a changed XDG_CONFIG_HOME is honoured.
QString settingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kmwsoft/pxa.conf");
}

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// The file is the owner's alone: it names who is signed in without a password. It is made
// empty with those rights before the first write, because the settings writer keeps the
// rights of the file it replaces.
void prepareFile(const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, OwnerOnly | QFile::ExeOwner);
    if (!QFileInfo::exists(file)) {
        QFile made(file);
        if (made.open(QIODevice::WriteOnly)) made.close();
    }
    QFile::setPermissions(file, OwnerOnly);
}

// QSettings reads the whole file and would wait on a FIFO, so the file is handed to it only
// when it is missing (the first write makes it) or a regular file of a size a person editing
// it could reach.
bool usable(const QString& file) {
    constexpr qint64 MaxSettingsBytes = 1024 * 1024;
    const FileContents contents = readRegularFile(file, MaxSettingsBytes);
    return contents.ok() || contents.error == FileContents::Error::Missing;
}

class IniSettingsStore final : public SettingsStore {
public:
    QString value(const QString& name) const override {
        const QString file = settingsFile();
        if (!usable(file)) return {};
        QSettings s(file, QSettings::IniFormat);
        return s.value(name).toString();
    }

    bool setValue(const QString& name, const QString& value) override {
        const QString file = settingsFile();
        if (!usable(file)) return false;
        prepareFile(file);
        QSettings s(file, QSettings::IniFormat);
        s.setValue(name, value);
        s.sync();
        return s.status() == QSettings::NoError;
    }

    bool remove(const QString& name) override {
        const QString file = settingsFile();
        if (!QFileInfo::exists(file)) return false;  // QSettings would create it
        if (!usable(file)) return false;
        QSettings s(file, QSettings::IniFormat);
        if (!s.contains(name)) return false;
        s.remove(name);
        s.sync();
        return s.status() == QSettings::NoError;
    }
};

}  // namespace

SettingsStore& SettingsStore::system() {
    static IniSettingsStore store;
    return store;
}
