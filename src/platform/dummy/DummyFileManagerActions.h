#pragma once
// File-manager actions held in memory by switch. `failWith` makes every change fail with that
// problem, as a full disk or a foreign file would.

#include "platform/FileManagerActions.h"

#include <QHash>

class DummyFileManagerActions final : public FileManagerActions {
public:
    FileActionChange add(const FileAction& action) override {
        if (failWith != FileActionChange::Problem::None) return {failWith, action.switchName};
        actions.insert(action.switchName, action);
        return {};
    }
    FileActionChange remove(const QString& switchName) override {
        if (failWith != FileActionChange::Problem::None) return {failWith, switchName};
        actions.remove(switchName);
        return {};
    }
    std::optional<FileAction> find(const QString& switchName) const override {
        const auto it = actions.constFind(switchName);
        if (it == actions.constEnd()) return std::nullopt;
        return *it;
    }

    QHash<QString, FileAction> actions;
    FileActionChange::Problem failWith = FileActionChange::Problem::None;
};
