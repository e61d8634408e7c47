#pragma once
// Desktop shortcuts held in memory by name; shortcutTarget() looks a shortcut up by its name.

#include "platform/DesktopEntries.h"

#include <QHash>

class DummyDesktopEntries final : public DesktopEntries {
public:
    struct Shortcut {
        QString target;
        QString args;  // the arguments, blank-separated
        LaunchEntry entry;
    };

    bool addShortcut(const LaunchEntry& entry) override {
        shortcuts.insert(entry.name, {entry.program, entry.arguments.join(u' '), entry});
        return true;
    }
    bool removeShortcut(const QString& name) override {
        shortcuts.remove(name);
        return true;
    }
    QString shortcutTarget(const QString& linkFile) const override {
        return shortcuts.value(linkFile).target;
    }

    QHash<QString, Shortcut> shortcuts;
};
