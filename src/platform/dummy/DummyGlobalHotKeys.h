#pragma once
// Holds keys in memory: tests say which keys "another program" holds and press keys by hand.

#include "platform/GlobalHotKeys.h"

#include <QList>
#include <QSet>

class DummyGlobalHotKeys final : public GlobalHotKeys {
public:
    bool available() override { return isAvailable; }
    Grab grab(quint32 keyValue) override {
        if (!isAvailable) return Grab::Unavailable;
        if (takenElsewhere.contains(keyValue)) return Grab::Taken;
        held.insert(keyValue);
        return Grab::Done;
    }
    void release(quint32 keyValue) override { held.remove(keyValue); }
    void setPressHandler(std::function<void(quint32)> handler) override {
        handler_ = std::move(handler);
    }

    // A press of `keyValue`: reaches the handler only while the key is held, as on a desktop.
    bool press(quint32 keyValue) {
        if (!held.contains(keyValue) || !handler_) return false;
        handler_(keyValue);
        return true;
    }

    bool isAvailable = true;
    QSet<quint32> takenElsewhere;
    QSet<quint32> held;

private:
    std::function<void(quint32)> handler_;
};
