// The values live in kmwsoft/pxa.conf in the user's configuration folder (an INI file, so that
// users can read and edit it).

#include "platform/SettingsStore.h"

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

class IniSettingsStore final : public SettingsStore {
public:
    QString value(const QString& name) const override {
        QSettings s(settingsFile(), QSettings::IniFormat);
        return s.value(name).toString();
    }

    bool setValue(const QString& name, const QString& value) override {
        const QString file = settingsFile();
        prepareFile(file);
        QSettings s(file, QSettings::IniFormat);
        s.setValue(name, value);
        s.sync();
        return s.status() == QSettings::NoError;
    }

    bool remove(const QString& name) override {
        const QString file = settingsFile();
        if (!QFileInfo::exists(file)) return false;  // QSettings would create it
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
