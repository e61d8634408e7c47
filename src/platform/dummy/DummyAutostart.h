/*
 * Stores each added entry twice: its program by name in entries, and the whole entry in launches.
 * program() reads the first, and every add and remove succeeds.
 */
#pragma once
// Autostart entries held in memory: entry name → program, and the whole entry.

#include "platform/Autostart.h"

#include <QHash>

class DummyAutostart final : public Autostart {
public:
    bool add(const QString& name, const LaunchEntry& entry) override {
        entries.insert(name, entry.program);
        launches.insert(name, entry);
        return true;
    }
    bool remove(const QString& name) override {
        entries.remove(name);
        launches.remove(name);
        return true;
    }
    // An unknown name answers an empty string.
    QString program(const QString& name) const override { return entries.value(name); }

    QHash<QString, QString> entries;
    QHash<QString, LaunchEntry> launches;
};
