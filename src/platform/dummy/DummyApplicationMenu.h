#pragma once
// An application menu in memory: entries by id, and whether writes fail.

#include "platform/ApplicationMenu.h"

#include <QHash>
#include <QStringList>

class DummyApplicationMenu final : public ApplicationMenu {
public:
    struct Entry {
        QString name, target, args;
    };

    bool addEntry(const QString& id, const QString& name, const QString& target,
                  const QString& args) override {
        if (failWrites) return false;
        entries.insert(id, {name, target, args});
        return true;
    }
    bool removeEntry(const QString& id) override {
        if (failWrites && entries.contains(id)) return false;
        entries.remove(id);
        return true;
    }
    bool hasEntry(const QString& id) const override { return entries.contains(id); }

    QHash<QString, Entry> entries;
    bool failWrites = false;
};
