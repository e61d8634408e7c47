/*
 * Maps the classic exit flags onto a power-service action; power-off wins over reboot, so
 * EWX_REBOOT|EWX_POWEROFF powers off.
 */
#include "PowerControl.h"

bool ExitWindowsWithPrivilege(unsigned flags, QString* why) {
    PowerControl::Action action = PowerControl::Action::EndSession;
    if (flags & (EWX_POWEROFF | EWX_SHUTDOWN))
        action = PowerControl::Action::PowerOff;
    else if (flags & EWX_REBOOT)
        action = PowerControl::Action::Reboot;
    return Service<PowerControl>::get().request(action, why);
}
