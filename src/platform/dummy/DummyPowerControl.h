#pragma once
// Never reaches the real power service: records the requests and answers `accept` (with
// `reason` when it refuses).

#include "platform/PowerControl.h"

#include <QList>

class DummyPowerControl final : public PowerControl {
public:
    bool request(Action action, QString* why = nullptr) override {
        requests.append(action);
        if (!accept && why) *why = reason;
        return accept;
    }

    QList<Action> requests;
    bool accept = true;
    QString reason = QStringLiteral("没有权限");
};
