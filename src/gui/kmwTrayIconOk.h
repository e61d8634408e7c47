#pragma once
// The program's presence in the notification area: one icon with a tip, balloon messages,
// mouse events, the popup menu, and hiding the owner window into the tray when minimised.
// What the desktop does with the icon and the balloons is the tray back end's business
// (platform/Tray.h).

#include "platform/Tray.h"

#include <QIcon>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include <memory>

class QTimer;

class TkmwTrayIconOk : public QObject {
    Q_OBJECT
public:
    // `owner` is the window that minimises into the tray (may be null). Without a backend the
    // desktop's tray (makeSystemTray) is used.
    explicit TkmwTrayIconOk(QWidget* owner = nullptr, std::unique_ptr<TrayBackend> backend = {});
    ~TkmwTrayIconOk() override;

    static constexpr int MaxHint = 127;
    static constexpr int MaxBalloonTitle = 63;
    static constexpr int MaxBalloonText = 255;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    QString hint() const { return hint_; }
    void setHint(const QString& hint);
    bool showHint() const { return showHint_; }
    void setShowHint(bool on);
    QIcon icon() const { return icon_; }
    void setIcon(const QIcon& icon);
    bool iconVisible() const { return iconVisible_; }
    void setIconVisible(bool on);
    QList<QIcon> iconList() const { return iconList_; }
    void setIconList(const QList<QIcon>& icons);
    int iconIndex() const { return iconIndex_; }
    void setIconIndex(int index);
    bool cycleIcons() const { return cycleIcons_; }
    void setCycleIcons(bool on);
    int cycleInterval() const;
    void setCycleInterval(int ms);
    QMenu* popupMenu() const { return popupMenu_; }
    void setPopupMenu(QMenu* menu);
    bool leftPopup() const { return leftPopup_; }
    void setLeftPopup(bool on) { leftPopup_ = on; }
    bool startMinimized() const { return startMinimized_; }
    void setStartMinimized(bool on) { startMinimized_ = on; }
    bool isMinimizeToTray() const { return minimizeToTray_; }
    void setMinimizeToTray(bool on) { minimizeToTray_ = on; }

    // Whether the desktop has a tray that shows the icon.
    bool trayAvailable() const;
    // The tip as the tray shows it: Hint cut to 127 characters, or nothing without ShowHint.
    QString effectiveTip() const;

    // Shows a balloon above the icon (kinds 0 none, 1 information, 2 warning, 3 error). No
    // balloon hides another: where the desktop shows one at a time, a balloon waits until the
    // one before has had its time. True without showing anything while not Enabled.
    bool ShowBalloon(const QString& title, const QString& text, int iconKind, int timeoutSecs);
    // A balloon that stays until the user closes it, with `actions` as buttons where the
    // desktop has them (OnBalloonAction reports a pressed one). Answers its id for
    // CloseBalloon, 0 when it is shown as an ordinary balloon.
    quint32 ShowStickyBalloon(const QString& title, const QString& text, int iconKind,
                              const QList<Notifier::Action>& actions);
    void CloseBalloon(quint32 id);
    // The balloon showing has been seen: the next waiting one shows now.
    void NextBalloon();
    // How long a balloon holds its place before the next waiting one replaces it.
    static constexpr int MinBalloonMs = 10000;
    static constexpr int StickyBalloonMs = 60000;
    bool AddIcon();
    bool RemoveIcon();
    bool UpdateIcon();
    // Hides the owner window and makes sure the icon is shown.
    void MinimizeToTray();
    void PopupMenuAtCursor();

signals:
    void OnClick();
    void OnDblClick();
    void OnMouseDown(Qt::MouseButton button);
    void OnMouseUp(Qt::MouseButton button);
    void OnCycle(int nextIndex);
    // A button of a sticky balloon was pressed (the balloon is gone then).
    void OnBalloonAction(quint32 id, const QString& key);
    // A sticky balloon is gone: closed by the user, or after a button.
    void OnBalloonClosed(quint32 id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Activated(QSystemTrayIcon::ActivationReason reason);
    void CycleStep();

    struct WaitingBalloon {
        QString title;
        QString text;
        int kind;
        int timeoutMs;
        bool sticky;
        QList<Notifier::Action> actions;
    };
    // Shows `b` now; answers what the back end answered (true or the sticky id).
    quint32 showNow(const WaitingBalloon& b);

    std::unique_ptr<TrayBackend> backend_;
    QPointer<QWidget> owner_;
    QPointer<QMenu> popupMenu_;
    QTimer* cycleTimer_;
    QTimer* balloonTimer_;  // runs while a balloon holds its place
    QList<WaitingBalloon> waiting_;
    QIcon icon_;
    QList<QIcon> iconList_;
    QString hint_;
    int iconIndex_ = 0;
    bool enabled_ = true;
    bool showHint_ = true;
    bool iconVisible_ = false;
    bool cycleIcons_ = false;
    bool leftPopup_ = false;
    bool startMinimized_ = false;
    bool minimizeToTray_ = false;
};
