#pragma once
// System-wide hotkeys: a key combination that reaches this program whichever window has the
// keyboard. Keys are given in the hotkey table's 16-bit form (virtual-key code in the low byte,
// Shift 0x2000, Ctrl 0x4000, Alt 0x8000; Win 0x10000 is accepted as well).
//
// The service only takes and gives back keys; the identifiers and the bookkeeping belong to
// the hotkey manager above it.

#include "platform/Service.h"

#include <QtGlobal>

#include <functional>

class GlobalHotKeys {
public:
    enum class Grab {
        Done,         // the key now reaches this program
        Taken,        // another program holds the key
        UnknownKey,   // no key of the keyboard produces it
        Unavailable,  // the desktop has no global hotkeys (Wayland, no display)
    };

    virtual ~GlobalHotKeys() = default;
    // Whether the desktop lets a program take keys for itself.
    virtual bool available() = 0;
    virtual Grab grab(quint32 keyValue) = 0;
    // Gives back a key taken with grab(); nothing for a key not held.
    virtual void release(quint32 keyValue) = 0;
    // Called on the main thread, outside the event dispatch, for each press of a held key.
    virtual void setPressHandler(std::function<void(quint32 keyValue)> handler) = 0;

    // The desktop's back end; the X11 one needs the GUI application (pxaplatform_gui).
    static GlobalHotKeys& system();
};

// The Win modifier that the table itself never holds.
inline constexpr quint32 HotKeyWin = 0x10000;
