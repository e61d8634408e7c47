#pragma once
// Opens the desktop's system tools for the tray menu's common system functions.

#include <QObject>
#include <QStringList>
#include <QWidget>

#include <functional>

class TkmwShowDlg : public QObject {
    Q_OBJECT
public:
    // When the owner is a widget with a native window, OwnerHandle starts as that window.
    explicit TkmwShowDlg(QObject* parent = nullptr);

    WId OwnerHandle = 0;
    int WinKind;  // edition code of GetWindowsKind: 0 here

    // There is no defragmenter on this platform: does nothing.
    void ShowDefrag();
    // Starts the first disk utility found on PATH (GNOME Disks, KDE Partition Manager,
    // GParted); when none is installed, nothing happens.
    void ShowScanDisk();

    // Starts a program detached with an argument list (no shell). Replaceable so that tests
    // can see what would be started.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
    Launcher StartProgram;
};
