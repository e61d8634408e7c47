#pragma once
// How the subsystems join the program without the program knowing them. Each subsystem's
// windows define one registration function (named in its CMakeLists.txt) that adds:
//   - its menu commands, by the caption of the menu item ("万年历", "身份证"), with the function
//     that opens its window for a mode (0 from the menu; other modes where a window has them,
//     such as a reminder opening a tool in its automatic mode);
//   - its command-line tools, by switch ("/FileSP"), with the function that opens the tool
//     window modally for a file;
//   - start steps: what it must do when the tray program starts for the signed-in user
//     (timers, today's lists), given the main form's services through TrayHost.
// The tray menu enables exactly the items someone registered. A subsystem opens another's
// window only through run(), never by including its windows.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QWidget;
class TkmwThreadTimer;
class Vault;
class TkmwTrayIconOk;

// What the tray program's main form offers the subsystems while it runs.
class TrayHost {
public:
    virtual ~TrayHost() = default;
    // The main form: the owner of timers a subsystem makes, the receiver of its events.
    virtual QWidget* mainForm() = 0;
    // The tray icon, for balloons.
    virtual TkmwTrayIconOk* trayIcon() = 0;
    // One of the main form's thread timers by name ("kmwttBs", "kmwttWarn"); null for another
    // name. A subsystem sets its handler and switches it on.
    virtual TkmwThreadTimer* timer(const QString& name) = 0;
    // Shows the key of a built-in function beside its menu item (0 clears it).
    virtual void SetMenuShortCut(const QString& functionName, quint16 shortCut) = 0;
    // Shows the keys of all built-in functions as the hotkey table holds them, marking those
    // that do not reach the program (held by another one); after the keys were taken anew.
    virtual void ApplyMenuShortCuts() {}
    // The hour of the last hourly chime (-1 before the first); the main form sets it after the
    // settings dialog so that the hour in progress is not announced.
    virtual int lastChimeHour() const = 0;
    virtual void setLastChimeHour(int hour) = 0;
};

class FeatureRegistry {
public:
    using Open = std::function<void(int mode)>;
    using OpenTool = std::function<void(const QString& file)>;
    using StartStep = std::function<void(TrayHost& host)>;
    using DatePicker = std::function<QDate(QDate start)>;
    using SafeUnlocker = std::function<bool(QWidget* owner, Vault& vault)>;

    // A later registration of the same caption or switch replaces the earlier one.
    void addCommand(const QString& caption, Open open);
    void addTool(const QString& switchName, OpenTool open);
    void addStartStep(StartStep step);

    bool hasCommand(const QString& caption) const { return commands_.contains(caption); }
    // Opens the command's window for `mode`; false when nobody registered the caption.
    bool run(const QString& caption, int mode = 0) const;
    // The tool of a switch, compared without case; null when nobody registered it.
    const OpenTool* tool(const QString& switchName) const;
    // Runs every start step in registration order. The host stays known to commands run later
    // (trayHost()) until forgetTrayHost().
    void runStartSteps(TrayHost& host);
    // The tray program's main form while it runs; null before, after and in a tool window.
    TrayHost* trayHost() const { return host_; }
    void forgetTrayHost() { host_ = nullptr; }

    // The modal date picker that date buttons of every window use: the chosen day, or an
    // invalid date when the user cancelled or no picker is registered.
    void setDatePicker(DatePicker picker) { datePicker_ = std::move(picker); }
    QDate selectDate(QDate start) const;

    // The password safe's prompts, for windows that need the signed-in user's safe open (a
    // backup of it, merging another user's): asks for the additional password, or the first
    // time lets the user set one, and unlocks `vault`. False when the user cancelled or no
    // safe is registered.
    void setSafeUnlocker(SafeUnlocker unlocker) { safeUnlocker_ = std::move(unlocker); }
    bool unlockSafe(QWidget* owner, Vault& vault) const;

    // Forgets everything (tests that register their own features).
    void clear();

private:
    QHash<QString, Open> commands_;
    QHash<QString, OpenTool> tools_;  // by the switch in lower case
    QList<StartStep> startSteps_;
    DatePicker datePicker_;
    SafeUnlocker safeUnlocker_;
    TrayHost* host_ = nullptr;
};

// The registry of this process. The program fills it once at start (RegisterAllFeatures,
// generated from the subsystems' CMakeLists.txt); tests fill it as they need.
FeatureRegistry& Features();
