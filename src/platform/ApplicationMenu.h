#pragma once
// Entries of the desktop's application menu that start a program (on Linux desktop entries in
// the user's applications folder), for tools that offer themselves as a menu item.

#include "platform/LaunchEntry.h"
#include "platform/Service.h"

#include <QString>

class ApplicationMenu {
public:
    virtual ~ApplicationMenu() = default;
    // Adds or replaces the entry `id` (a file name without extension, letters, digits, "-" and
    // "_"); false when it could not be written.
    virtual bool addEntry(const QString& id, const LaunchEntry& entry) = 0;
    // True when no entry `id` is left (also when there was none).
    virtual bool removeEntry(const QString& id) = 0;
    virtual bool hasEntry(const QString& id) const = 0;

    static ApplicationMenu& system();
};
