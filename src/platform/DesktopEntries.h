#pragma once
// Shortcuts on the user's desktop that start a program, and reading where a shortcut leads.

#include "platform/Service.h"

#include <QString>

class DesktopEntries {
public:
    virtual ~DesktopEntries() = default;
    // Puts a shortcut called `name` on the desktop that starts `target` with the single
    // argument `args` (none when empty) in target's folder; false when it could not be made.
    virtual bool addShortcut(const QString& name, const QString& target, const QString& args) = 0;
    // True when no shortcut of that name is left (also when there was none).
    virtual bool removeShortcut(const QString& name) = 0;
    // The program a shortcut file starts (also the target of a symbolic link); "" otherwise.
    virtual QString shortcutTarget(const QString& linkFile) const = 0;

    static DesktopEntries& system();
};
