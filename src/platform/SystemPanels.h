#pragma once
// The desktop's own settings panels and disk tools, opened from the tray menu's common system
// functions ("常用系统功能"). Codes are the menu's command codes.

#include "platform/Service.h"

class SystemPanels {
public:
    enum Code {
        ControlPanel = 1,
        Software = 7,
        Display = 10,
        Internet = 14,
        DateTime = 41,
        Power = 42,
        Defragmenter = 44,
        DiskCheck = 45,
    };

    virtual ~SystemPanels() = default;
    // Opens the panel or tool for `code`; false when this desktop has none (or it could not be
    // started). Nothing is shown to the user either way: the panel's own window is the answer.
    virtual bool open(int code) = 0;

    static SystemPanels& system();
};
