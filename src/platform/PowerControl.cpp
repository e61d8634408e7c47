#include "PowerControl.h"

PowerControl& LinuxPowerControl();

namespace {
PowerControl* replacement = nullptr;
}

PowerControl& SystemPowerControl() { return replacement ? *replacement : LinuxPowerControl(); }

void SetPowerControlForTests(PowerControl* control) { replacement = control; }

bool ExitWindowsWithPrivilege(unsigned flags) {
    PowerControl::Action action = PowerControl::Action::EndSession;
    if (flags & (EWX_POWEROFF | EWX_SHUTDOWN)) action = PowerControl::Action::PowerOff;
    else if (flags & EWX_REBOOT) action = PowerControl::Action::Reboot;
    return SystemPowerControl().request(action);
}
