#pragma once
// Opens the desktop's disk tools for the tray menu's common system functions.

#include <QObject>
#include <QWidget>

class TkmwShowDlg : public QObject {
    Q_OBJECT
public:
    // When the owner is a widget with a native window, OwnerHandle starts as that window.
    explicit TkmwShowDlg(QObject* parent = nullptr);

    WId OwnerHandle = 0;
    int WinKind;  // edition code of GetWindowsKind: 0 here

    // The desktop's defragmenter; false when there is none (on Linux there never is), so that
    // the caller can say so.
    bool ShowDefrag();
    // The desktop's disk utility (the first installed of GNOME Disks, KDE Partition Manager,
    // GParted); false when none is installed or it could not be started.
    bool ShowScanDisk();
};
