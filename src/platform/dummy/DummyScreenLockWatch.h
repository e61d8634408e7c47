#pragma once
// Hears nothing from the desktop; a test locks the screen with lockScreen().

#include "platform/ScreenLockWatch.h"

class DummyScreenLockWatch final : public ScreenLockWatch {
public:
    void lockScreen() { emit screenLocked(); }
};
