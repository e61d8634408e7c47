// The values live in kmwsoft/pxa.conf in the user's configuration folder (an INI file, so that
// users can read and edit it).

#include "platform/SettingsStore.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Worked out on every use, so that a changed XDG_CONFIG_HOME is honoured.
QString settingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kmwsoft/pxa.conf");
}

class IniSettingsStore final : public SettingsStore {
public:
    QString value(const QString& name) const override {
        QSettings s(settingsFile(), QSettings::IniFormat);
        return s.value(name).toString();
    }

    bool setValue(const QString& name, const QString& value) override {
        QSettings s(settingsFile(), QSettings::IniFormat);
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
