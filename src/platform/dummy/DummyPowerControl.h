#pragma once
// Never reaches the real power service: records the requests and answers `accept`.

#include "platform/PowerControl.h"

#include <QList>

class DummyPowerControl final : public PowerControl {
public:
    bool request(Action action) override {
        requests.append(action);
        return accept;
    }

    QList<Action> requests;
    bool accept = true;
};
