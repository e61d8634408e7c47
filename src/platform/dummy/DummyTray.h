#pragma once
// A tray that shows nothing: records the icon's tip, whether it is shown, and the balloons.
// Clicks and the buttons of sticky balloons are simulated by calling `activated` and press().

#include "platform/Tray.h"

#include <QList>

class DummyTray final : public TrayBackend {
public:
    struct Balloon {
        QString title;
        QString text;
        int kind;
        int timeoutMs;
        quint32 id = 0;  // sticky balloons: their id
        QList<Notifier::Action> actions;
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
        balloons.append({title, text, kind, timeoutMs, 0, {}});
        return true;
    }
    bool balloonsReplace() const override { return replaces; }
    quint32 stickyBalloon(const QString& title, const QString& text, int kind,
                          const QList<Notifier::Action>& actions) override {
        if (!isAvailable) return 0;
        balloons.append({title, text, kind, 0, ++lastId_, actions});
        return lastId_;
    }
    void closeBalloon(quint32 id) override { closed.append(id); }

    // The user pressed the button `key` of the sticky balloon `id`.
    void press(quint32 id, const QString& key) {
        if (balloonAction) balloonAction(id, key);
        if (balloonClosed) balloonClosed(id);
    }

    bool isAvailable = true;
    bool replaces = false;  // like the tray's own balloons rather than notifications
    bool shown = false;
    QString tip;
    QList<Balloon> balloons;
    QList<quint32> closed;  // sticky balloons closed by the program

private:
    quint32 lastId_ = 0;
};
