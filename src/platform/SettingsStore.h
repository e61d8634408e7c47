#pragma once
// The program's own values that live outside the data folder (the auto-login user number
// "UserNo"): a few named texts per user account.

#include "platform/Service.h"

#include <QString>

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // "" when there is no such value.
    virtual QString value(const QString& name) const = 0;
    // False when the value could not be stored.
    virtual bool setValue(const QString& name, const QString& value) = 0;
    // False when there was no such value or it could not be removed.
    virtual bool remove(const QString& name) = 0;

    static SettingsStore& system();
};
