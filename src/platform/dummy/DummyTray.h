#pragma once
// A tray that shows nothing: records the icon's tip, whether it is shown, and the balloons.
// Clicks are simulated by calling `activated`.

#include "platform/Tray.h"

#include <QList>

class DummyTray final : public TrayBackend {
public:
    struct Balloon {
        QString title;
        QString text;
        int kind;
        int timeoutMs;
    };

    bool available() const override { return isAvailable; }
    bool add(const QIcon&, const QString& t) override {
        shown = true;
        tip = t;
        return isAvailable;
    }
    bool remove() override {
        shown = false;
        return true;
    }
    bool update(const QIcon&, const QString& t) override {
        tip = t;
        return true;
    }
    bool balloon(const QString& title, const QString& text, int kind, int timeoutMs) override {
        if (!isAvailable) return false;
        balloons.append({title, text, kind, timeoutMs});
        return true;
    }

    bool isAvailable = true;
    bool shown = false;
    QString tip;
    QList<Balloon> balloons;
};
