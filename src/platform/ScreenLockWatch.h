#pragma once
// Telling the program that the screen was locked: the desktop's session service or screen
// saver announces it, and whatever holds secrets open (the password safe) locks them too.
// Desktops that announce nothing simply never emit.

#include "platform/Service.h"

#include <QObject>

class ScreenLockWatch : public QObject {
    Q_OBJECT
public:
    static ScreenLockWatch& system();

signals:
    // The screen was locked (or the screen saver came on, which locks it on most desktops).
    void screenLocked();
};
