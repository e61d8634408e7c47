#pragma once
// Shortcuts on the user's desktop that start a program, and reading where a shortcut leads.

#include "platform/LaunchEntry.h"
#include "platform/Service.h"

#include <QString>

class DesktopEntries {
public:
    virtual ~DesktopEntries() = default;
    // Puts a shortcut named after the entry's name on the desktop, starting the program in its
    // own folder; false when it could not be made.
    virtual bool addShortcut(const LaunchEntry& entry) = 0;
    // True when no shortcut of that name is left (also when there was none).
    virtual bool removeShortcut(const QString& name) = 0;
    // The program a shortcut file starts (also the target of a symbolic link); "" otherwise.
    virtual QString shortcutTarget(const QString& linkFile) const = 0;

    static DesktopEntries& system();
};
