#pragma once
// How the subsystems join the program without the program knowing them. Each subsystem's
// windows define one registration function (named in its CMakeLists.txt) that adds:
//   - its menu commands, by id (core/Commands.h) with the caption the menu shows and the
//     function that opens its window for a mode (0 from the menu; other modes where a window
//     has them, such as a reminder opening a tool in its automatic mode);
//   - follow-ups: what must happen after another part's command (after the settings the chime
//     follows the option anew);
//   - its command-line tools, by switch ("/FileSP"), with the function that opens the tool
//     window modally for a file;
//   - start steps: what it must do when the tray program starts for the signed-in user
//     (timers, today's lists), in a phase, given the main form's services through TrayHost.
// The tray menu enables exactly the items someone registered. A subsystem opens another's
// window only through run(), never by including its windows; hotkeys and reminder actions run
// commands the same way.

#include "core/Commands.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <map>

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
    // After the settings dialog: the chime follows the option, from the next hour on.
    virtual void rearmChime() {}
    // The hour of the last hourly chime (-1 before the first); the main form sets it after the
    // settings dialog so that the hour in progress is not announced.
    virtual int lastChimeHour() const = 0;
    virtual void setLastChimeHour(int hour) = 0;
};

// When a start step runs: phase by phase, and within a phase in registration order.
enum class StartPhase {
    HotKeys,   // the global hotkeys are taken and shown beside their menu items
    Greeting,  // the start balloon (or the tip of the day): the first thing the user is shown
    Services,  // what runs until the program ends (reminders, chime, daily copy, listener) or is
               // put in place once per start; one that cannot start says so in a balloon
    Notices,   // what the start has to tell beyond that, after the greeting
};

class FeatureRegistry {
public:
    using Open = std::function<void(int mode)>;
    using FollowUp = std::function<void(TrayHost& host)>;
    using OpenTool = std::function<void(const QString& file)>;
    using StartStep = std::function<void(TrayHost& host)>;
    using DatePicker = std::function<QDate(QDate start)>;
    using SafeUnlocker = std::function<bool(QWidget* owner, Vault& vault)>;

    // `caption` is the source text of the menu item, marked for translation with
    // QT_TRANSLATE_NOOP("Commands", …); caption() answers it translated. A later registration
    // of the same id or switch replaces the earlier one (the follow-ups stay).
    void addCommand(CommandId id, const char* caption, Open open);
    // Runs after the command `id`, each time it runs while the tray program does (trayHost()),
    // in registration order.
    void addFollowUp(CommandId id, FollowUp followUp);
    void addTool(const QString& switchName, OpenTool open);
    void addStartStep(StartPhase phase, StartStep step);

    bool hasCommand(CommandId id) const { return commands_.count(id.name()) != 0; }
    // The translated caption of the command; empty when nobody registered it.
    QString caption(CommandId id) const;
    // Opens the command's window for `mode`, then runs its follow-ups; false when nobody
    // registered the id.
    bool run(CommandId id, int mode = 0) const;
    // The tool of a switch, compared without case; null when nobody registered it.
    const OpenTool* tool(const QString& switchName) const;
    // Runs every start step, phase by phase. The host stays known to commands run later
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
    struct Command {
        const char* caption = nullptr;
        Open open;
    };
    std::map<std::string_view, Command> commands_;
    std::map<std::string_view, QList<FollowUp>> followUps_;
    QHash<QString, OpenTool> tools_;  // by the switch in lower case
    QList<std::pair<StartPhase, StartStep>> startSteps_;
    DatePicker datePicker_;
    SafeUnlocker safeUnlocker_;
    TrayHost* host_ = nullptr;
};

// The registry of this process. The program fills it once at start (RegisterAllFeatures,
// generated from the subsystems' CMakeLists.txt); tests fill it as they need.
FeatureRegistry& Features();
