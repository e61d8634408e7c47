/*
 * Keeps entries in a hash by id for a test to read back. While failWrites is set, adding, and
 * removing an id that is present, answer false and change nothing.
 */
#pragma once
// An application menu in memory: entries by id, and whether writes fail.

#include "platform/ApplicationMenu.h"

#include <QHash>

class DummyApplicationMenu final : public ApplicationMenu {
public:
    bool addEntry(const QString& id, const LaunchEntry& entry) override {
        if (failWrites) return false;
        entries.insert(id, entry);
        return true;
    }
    bool removeEntry(const QString& id) override {
        // An absent id counts as removed even while writes fail.
        if (failWrites && entries.contains(id)) return false;
        entries.remove(id);
        return true;
    }
    bool hasEntry(const QString& id) const override { return entries.contains(id); }

    QHash<QString, LaunchEntry> entries;
    bool failWrites = false;
};
