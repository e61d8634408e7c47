#pragma once
// Autostart entries held in memory: entry name → program.

#include "platform/Autostart.h"

#include <QHash>

class DummyAutostart final : public Autostart {
public:
    bool add(const QString& name, const QString& program) override {
        entries.insert(name, program);
        return true;
    }
    bool remove(const QString& name) override {
        entries.remove(name);
        return true;
    }
    QString program(const QString& name) const override { return entries.value(name); }

    QHash<QString, QString> entries;
};
