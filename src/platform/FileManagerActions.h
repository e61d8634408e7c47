#pragma once
// Commands of our own in the file managers' context menus: a caption that starts the program
// with a switch and the clicked file as its two arguments, e.g.  pxa /FileSP /home/u/a.iso.
//
// The switch names an action: there is at most one action per switch. An action the program
// put there carries a mark of its own, so that removing it (here and in pxaclean) never touches
// a file of the same name that the user or another program made.

#include "platform/Service.h"

#include <QString>

#include <optional>

struct FileAction {
    // As the menus show it, with its "&" mnemonic where a menu can use one:
    // "用文件分割助手分割(&S)".
    QString caption;
    // "/FileSP": a slash and letters only.
    QString switchName;
    // Full path of the program to start.
    QString program;
    // Offered for executable programs only instead of for every file.
    bool programsOnly = false;
    // What a menu shows beside the caption; either may be "". The icon is an icon name of the
    // theme or the full path of a file.
    QString comment;
    QString icon;

    friend bool operator==(const FileAction&, const FileAction&) = default;
};

// What became of a change; `file` names the file concerned when it failed.
struct FileActionChange {
    enum class Problem {
        None,
        BadAction,   // a caption, switch or program path that cannot be written down
        Foreign,     // a file of the same name exists and is not ours; it was left alone
        Unwritable,  // a file could not be written or removed
    };
    Problem problem = Problem::None;
    QString file;

    bool ok() const { return problem == Problem::None; }
};

class FileManagerActions {
public:
    virtual ~FileManagerActions() = default;
    // Makes the file managers offer `action`, replacing the action of the same switch. When
    // any part cannot be written, the action is taken away entirely: a file manager never
    // offers half of it, and find() says it is not there.
    virtual FileActionChange add(const FileAction& action) = 0;
    // Takes away the action of that switch; nothing to take away is no failure. Files of the
    // same name that are not ours stay.
    virtual FileActionChange remove(const QString& switchName) = 0;
    // The action of that switch as stored, when every part of it is there and ours.
    virtual std::optional<FileAction> find(const QString& switchName) const = 0;

    static FileManagerActions& system();
};
