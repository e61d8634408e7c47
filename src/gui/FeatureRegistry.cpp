#include "FeatureRegistry.h"

void FeatureRegistry::addCommand(const QString& caption, Open open) {
    commands_.insert(caption, std::move(open));
}

void FeatureRegistry::addTool(const QString& switchName, OpenTool open) {
    tools_.insert(switchName.toLower(), std::move(open));
}

void FeatureRegistry::addStartStep(StartStep step) {
    startSteps_.append(std::move(step));
}

bool FeatureRegistry::run(const QString& caption, int mode) const {
    const auto it = commands_.constFind(caption);
    if (it == commands_.constEnd() || !*it) return false;
    (*it)(mode);
    return true;
}

const FeatureRegistry::OpenTool* FeatureRegistry::tool(const QString& switchName) const {
    const auto it = tools_.constFind(switchName.toLower());
    return it == tools_.constEnd() ? nullptr : &*it;
}

void FeatureRegistry::runStartSteps(TrayHost& host) {
    host_ = &host;
    for (const StartStep& step : startSteps_) step(host);
}

QDate FeatureRegistry::selectDate(QDate start) const {
    return datePicker_ ? datePicker_(start) : QDate();
}

bool FeatureRegistry::unlockSafe(QWidget* owner, Vault& vault) const {
    return safeUnlocker_ && safeUnlocker_(owner, vault);
}

void FeatureRegistry::clear() {
    commands_.clear();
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
