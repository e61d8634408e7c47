/*
 * Keeps each subsystem's commands, follow-ups, tools and start steps in containers, keying
 * commands and follow-ups by the command's name and tools by the lower-cased switch. Start steps
 * are placed in phase order as they are added, so runStartSteps only walks the list. runStartSteps
 * also records the host, and run() hands it to follow-ups until forgetTrayHost() or clear().
 * Features() returns one registry per process, made on its first call.
 */
#include "FeatureRegistry.h"

#include <QCoreApplication>

#include <algorithm>

void FeatureRegistry::addCommand(CommandId id, const char* caption, Open open) {
    // Replaces caption and function together; the follow-ups live in their own map and are
    // untouched.
    commands_[id.name()] = {caption, std::move(open)};
}

void FeatureRegistry::addFollowUp(CommandId id, FollowUp followUp) {
    followUps_[id.name()].append(std::move(followUp));
}

void FeatureRegistry::addTool(const QString& switchName, OpenTool open) {
    // Lower-cased here and in tool(), so "/FileSP" and "/filesp" reach the same entry.
    tools_.insert(switchName.toLower(), std::move(open));
}

void FeatureRegistry::addStartStep(StartPhase phase, StartStep step) {
    // Behind the steps of its phase and of the earlier ones: phase order, then registration
    // order.
    const auto at = std::upper_bound(
        startSteps_.begin(), startSteps_.end(), phase,
        [](StartPhase p, const std::pair<StartPhase, StartStep>& s) { return p < s.first; });
    // upper_bound skips equal phases, so a step lands after earlier ones of its phase: adding
    // Services, HotKeys, then Services gives HotKeys, Services, Services.
    startSteps_.insert(at, {phase, std::move(step)});
}

QString FeatureRegistry::caption(CommandId id) const {
    const auto it = commands_.find(id.name());
    // A null caption also answers empty, so translate() never receives null.
    if (it == commands_.end() || !it->second.caption) return {};
    return QCoreApplication::translate("Commands", it->second.caption);
}

bool FeatureRegistry::run(CommandId id, int mode) const {
    const auto it = commands_.find(id.name());
    if (it == commands_.end() || !it->second.open) return false;
    // Copies: a command or follow-up may change the registry while it runs, and "退出" ends
    // the tray program (the host is forgotten then).
    const Open open = it->second.open;
    open(mode);
    const auto after = followUps_.find(id.name());
    if (after == followUps_.end()) return true;
    const QList<FollowUp> followUps = after->second;
    // host_ is checked before each follow-up: without a host they are all skipped and run() still
    // answers true.
    for (const FollowUp& followUp : followUps)
        if (host_) followUp(*host_);
    return true;
}

const FeatureRegistry::OpenTool* FeatureRegistry::tool(const QString& switchName) const {
    const auto it = tools_.constFind(switchName.toLower());
    // The pointer refers into tools_, so it stays valid only while tools_ is not changed.
    return it == tools_.constEnd() ? nullptr : &*it;
}

void FeatureRegistry::runStartSteps(TrayHost& host) {
    // Set before the steps run, so a step that runs a command already finds trayHost().
    host_ = &host;
    for (const auto& phaseStep : std::as_const(startSteps_)) phaseStep.second(host);
}

QDate FeatureRegistry::selectDate(QDate start) const {
    return datePicker_ ? datePicker_(start) : QDate();
}

bool FeatureRegistry::unlockSafe(QWidget* owner, Vault& vault) const {
    return safeUnlocker_ && safeUnlocker_(owner, vault);
}

void FeatureRegistry::clear() {
    commands_.clear();
    followUps_.clear();
    tools_.clear();
    startSteps_.clear();
    datePicker_ = {};
    safeUnlocker_ = {};
    host_ = nullptr;
}

FeatureRegistry& Features() {
    static FeatureRegistry registry;
    return registry;
}
