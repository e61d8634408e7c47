#pragma once
// Values held in memory for the life of the object.

#include "platform/SettingsStore.h"

#include <QHash>

class DummySettingsStore final : public SettingsStore {
public:
    QString value(const QString& name) const override { return values.value(name); }
    bool setValue(const QString& name, const QString& value) override {
        values.insert(name, value);
        return true;
    }
    bool remove(const QString& name) override { return values.remove(name) > 0; }

    QHash<QString, QString> values;
};
