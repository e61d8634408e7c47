#pragma once
// Starting a program when the user logs in: one named entry per program.

#include "platform/LaunchEntry.h"
#include "platform/Service.h"

#include <QString>

class Autostart {
public:
    virtual ~Autostart() = default;
    // Makes the session start `entry` at log-in under `name`, replacing an entry of that
    // name; false when it could not be stored.
    virtual bool add(const QString& name, const LaunchEntry& entry) = 0;
    // True when no entry of that name is left (also when there was none).
    virtual bool remove(const QString& name) = 0;
    // The program the entry `name` starts, as stored; "" when there is no such entry.
    virtual QString program(const QString& name) const = 0;

    static Autostart& system();
};
