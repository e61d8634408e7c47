#pragma once
// Ending the session, powering off, rebooting and locking: the desktop's power service.

#include "platform/Service.h"

#include <QString>

// The flags callers pass to ExitWindowsWithPrivilege (same values as the classic API).
inline constexpr unsigned EWX_LOGOFF = 0x00;
inline constexpr unsigned EWX_SHUTDOWN = 0x01;
inline constexpr unsigned EWX_REBOOT = 0x02;
inline constexpr unsigned EWX_FORCE = 0x04;
inline constexpr unsigned EWX_POWEROFF = 0x08;

class PowerControl {
public:
    enum class Action { PowerOff, Reboot, EndSession, LockSession };
    virtual ~PowerControl() = default;
    // True when the service accepted the request; otherwise `why` (when given) says why not.
    virtual bool request(Action action, QString* why = nullptr) = 0;

    static PowerControl& system();
};

// Powers off (EWX_POWEROFF or EWX_SHUTDOWN), reboots (EWX_REBOOT) or ends the session
// (neither); EWX_FORCE is implied, as the desktop's service closes programs itself. True when
// the request was accepted; otherwise `why` (when given) says why not.
bool ExitWindowsWithPrivilege(unsigned flags, QString* why = nullptr);
