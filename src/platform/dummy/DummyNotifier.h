#pragma once
// Shows nothing: records the notifications and hands out ids 1, 2, 3, … while `isAvailable`.

#include "platform/Notifier.h"

#include <QList>

class DummyNotifier final : public Notifier {
public:
    struct Shown {
        quint32 id;
        quint32 replacesId;
        int iconKind;
        QString title;
        QString text;
        int timeoutMs;
    };

    bool available() override { return isAvailable; }
    quint32 notify(const QString&, quint32 replacesId, int iconKind, const QString& title,
                   const QString& text, int timeoutMs) override {
        if (!isAvailable) return 0;
        shown.append({++lastId_, replacesId, iconKind, title, text, timeoutMs});
        return lastId_;
    }
    void close(quint32 id) override {
        if (id != 0) closed.append(id);
    }

    bool isAvailable = true;
    QList<Shown> shown;
    QList<quint32> closed;

private:
    quint32 lastId_ = 0;
};
