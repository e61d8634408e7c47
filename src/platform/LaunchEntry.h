#pragma once
// What the desktop shows of an entry that starts a program: the autostart entry, the entries of
// the application menu and the shortcuts on the desktop all carry it.

#include <QString>
#include <QStringList>

struct LaunchEntry {
    QString name;            // the caption
    QString program;         // the full path of the program
    QStringList arguments;   // each one argument, taken as it is (no field codes)
    QString comment;         // the line a menu or a tooltip shows beside the name; may be ""
    QString icon;            // an icon name of the theme or the full path of a file; may be ""
    QStringList categories;  // where menus file the entry, main category first; may be empty

    friend bool operator==(const LaunchEntry&, const LaunchEntry&) = default;
};
