#pragma once
// The desktop's notification area, as one tray icon needs it. Unlike the other services a
// back end belongs to one icon: TkmwTrayIconOk owns one, made by makeSystemTray() unless its
// creator hands it another (tests do). Needs Qt Widgets: part of pxaplatform_gui.

#include <QIcon>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class TrayBackend {
public:
    virtual ~TrayBackend() = default;
    virtual bool available() const = 0;  // is there a tray at all
    virtual bool add(const QIcon& icon, const QString& tip) = 0;
    virtual bool remove() = 0;
    virtual bool update(const QIcon& icon, const QString& tip) = 0;
    // Replaces a balloon that is still showing. Kinds 0 none, 1 information, 2 warning, 3 error.
    virtual bool balloon(const QString& title, const QString& text, int kind, int timeoutMs) = 0;
    // Set by the icon: the icon was clicked.
    std::function<void(QSystemTrayIcon::ActivationReason)> activated;
};

// This desktop's tray for one icon; balloons go through the Notifier service in use.
// `sender` names the program in the desktop's notifications (empty: the application name).
std::unique_ptr<TrayBackend> makeSystemTray(const QString& sender = QString());
