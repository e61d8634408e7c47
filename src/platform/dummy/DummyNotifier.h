#pragma once
// Shows nothing: records the notifications and hands out ids 1, 2, 3, … while `isAvailable`.
// A test presses a button with press().

#include "platform/Notifier.h"

#include <QList>

class DummyNotifier final : public Notifier {
public:
    struct Shown {
        quint32 id;
        Notification notification;
    };

    bool available() override { return isAvailable; }
    bool supportsActions() override { return hasActions; }
    quint32 notify(const Notification& notification) override {
        if (!isAvailable) return 0;
        shown.append({++lastId_, notification});
        return lastId_;
    }
    void close(quint32 id) override {
        if (id != 0) closedIds.append(id);
    }

    // The user pressed the button `key` of notification `id`.
    void press(quint32 id, const QString& key) {
        if (actionInvoked) actionInvoked(id, key);
        if (closed) closed(id);
    }

    bool isAvailable = true;
    bool hasActions = true;
    QList<Shown> shown;
    QList<quint32> closedIds;  // closed by the program

private:
    quint32 lastId_ = 0;
};
