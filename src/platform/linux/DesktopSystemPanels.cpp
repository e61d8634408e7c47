// The settings panels of the common desktops, started through the launcher in use.

#include "platform/SystemPanels.h"

#include "platform/Launcher.h"

#include <QList>

#include <initializer_list>

namespace {

// Argument lists per desktop and command. The running desktop's panel is tried first, then
// any other desktop's that is installed; a command none of them has does nothing.
struct Panel {
    const char* desktop;
    int code;
    std::initializer_list<const char*> command;
};

const Panel Panels[] = {
    {"GNOME", SystemPanels::Software, {"gnome-software"}},
    {"GNOME", SystemPanels::ControlPanel, {"gnome-control-center"}},
    {"GNOME", SystemPanels::Internet, {"gnome-control-center", "network"}},
    {"GNOME", SystemPanels::Display, {"gnome-control-center", "display"}},
    {"GNOME", SystemPanels::DateTime, {"gnome-control-center", "datetime"}},
    {"GNOME", SystemPanels::Power, {"gnome-control-center", "power"}},
    {"KDE", SystemPanels::Software, {"plasma-discover"}},
    {"KDE", SystemPanels::ControlPanel, {"systemsettings"}},
    {"KDE", SystemPanels::Internet, {"systemsettings", "kcm_proxy"}},
    {"KDE", SystemPanels::Display, {"systemsettings", "kcm_kscreen"}},
    {"KDE", SystemPanels::DateTime, {"systemsettings", "kcm_clock"}},
    {"KDE", SystemPanels::Power, {"systemsettings", "kcm_powerdevilprofilesconfig"}},
    {"XFCE", SystemPanels::ControlPanel, {"xfce4-settings-manager"}},
    {"XFCE", SystemPanels::Internet, {"nm-connection-editor"}},
    {"XFCE", SystemPanels::Display, {"xfce4-display-settings"}},
    {"XFCE", SystemPanels::Power, {"xfce4-power-manager-settings"}},
};

// Disk checking is done with the desktop's disk utility, the first one installed.
const char* const DiskTools[] = {"gnome-disks", "partitionmanager", "kde-partitionmanager",
                                 "gparted"};

// The program (as found on PATH) and its arguments; empty when nothing fits.
QStringList panelFor(int code) {
    const QString running = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
    QList<const Panel*> order;
    for (const Panel& p : Panels)
        if (p.code == code && running.contains(QLatin1String(p.desktop))) order << &p;
    for (const Panel& p : Panels)
        if (p.code == code && !order.contains(&p)) order << &p;
    for (const Panel* p : order) {
        const QString program = FindProgram({QLatin1String(*p->command.begin())});
        if (program.isEmpty()) continue;
        QStringList command{program};
        for (auto part = p->command.begin() + 1; part != p->command.end(); ++part)
            command << QLatin1String(*part);
        return command;
    }
    return {};
}

QStringList diskTool() {
    QStringList names;
    for (const char* name : DiskTools) names << QLatin1String(name);
    const QString program = FindProgram(names);
    return program.isEmpty() ? QStringList() : QStringList{program};
}

class DesktopSystemPanels final : public SystemPanels {
public:
    bool open(int code) override {
        // Linux file systems have no defragmenter for the user to run.
        if (code == Defragmenter) return false;
        const QStringList command = code == DiskCheck ? diskTool() : panelFor(code);
        if (command.isEmpty()) return false;
        return Service<Launcher>::get().start(command.first(), command.mid(1), QString());
    }
};

}  // namespace

SystemPanels& SystemPanels::system() {
    static DesktopSystemPanels panels;
    return panels;
}
