// The icon is a QSystemTrayIcon. Balloons go to the desktop's notification service when there
// is one, each a notification of its own, so that none hides another; without the service they
// are Qt's own balloons, of which a new one replaces the one showing.

#include "platform/Tray.h"

#include "platform/dummy/DummyTray.h"

#include <QApplication>

namespace {

class QtTrayBackend final : public TrayBackend {
public:
    explicit QtTrayBackend(QString sender) : sender_(std::move(sender)) {
        QObject::connect(&tray_, &QSystemTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason r) {
                             if (activated) activated(r);
                         });
    }
    ~QtTrayBackend() override {
        if (listened_) {
            listened_->actionInvoked = {};
            listened_->closed = {};
        }
    }
    bool available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    bool add(const QIcon& icon, const QString& tip) override {
        update(icon, tip);
        tray_.show();
        return available();
    }
    bool remove() override {
        tray_.hide();
        return true;
    }
    bool update(const QIcon& icon, const QString& tip) override {
        tray_.setIcon(icon);
        tray_.setToolTip(tip);
        return true;
    }
    bool balloon(const QString& title, const QString& text, int kind, int timeoutMs) override {
        Notifier::Notification n;
        n.iconKind = kind;
        n.title = title;
        n.text = text;
        n.timeoutMs = timeoutMs;
        return notify(n) != 0 || showMessage(title, text, kind, timeoutMs);
    }
    bool balloonsReplace() const override { return !useNotifier_; }
    quint32 stickyBalloon(const QString& title, const QString& text, int kind,
                          const QList<Notifier::Action>& actions) override {
        Notifier::Notification n;
        n.iconKind = kind;
        n.title = title;
        n.text = text;
        n.timeoutMs = 0;
        n.urgent = true;
        if (useNotifier_ && Service<Notifier>::get().supportsActions()) n.actions = actions;
        if (const quint32 id = notify(n)) return id;
        // Qt's balloon cannot stay: it is shown for as long as the desktop lets it.
        showMessage(title, text, kind, 0);
        return 0;
    }
    void closeBalloon(quint32 id) override {
        if (useNotifier_) Service<Notifier>::get().close(id);
    }

private:
    // Sends `n` as a notification of its own; 0 when there is no notification service.
    quint32 notify(Notifier::Notification n) {
        if (!useNotifier_) return 0;
        Notifier& notifier = Service<Notifier>::get();
        listen(notifier);
        n.appName = sender_;
        if (const quint32 id = notifier.notify(n)) return id;
        useNotifier_ = notifier.available();
        return 0;
    }
    void listen(Notifier& notifier) {
        if (listened_ == &notifier) return;
        listened_ = &notifier;
        notifier.actionInvoked = [this](quint32 id, const QString& key) {
            if (balloonAction) balloonAction(id, key);
        };
        notifier.closed = [this](quint32 id) {
            if (balloonClosed) balloonClosed(id);
        };
    }
    bool showMessage(const QString& title, const QString& text, int kind, int timeoutMs) {
        if (!tray_.isVisible() || !QSystemTrayIcon::supportsMessages()) return false;
        static const QSystemTrayIcon::MessageIcon icons[] = {
            QSystemTrayIcon::NoIcon, QSystemTrayIcon::Information, QSystemTrayIcon::Warning,
            QSystemTrayIcon::Critical};
        tray_.showMessage(title, text, icons[qBound(0, kind, 3)], timeoutMs);
        return true;
    }

    QString sender_;
    QSystemTrayIcon tray_;
    bool useNotifier_ = Service<Notifier>::get().available();
    Notifier* listened_ = nullptr;  // the notifier whose signals come here
};

}  // namespace

std::unique_ptr<TrayBackend> makeSystemTray(const QString& sender) {
    // A tray icon needs the widgets' application object; without one there is no tray.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        auto none = std::make_unique<DummyTray>();
        none->isAvailable = false;
        return none;
    }
    return std::make_unique<QtTrayBackend>(sender.isEmpty() ? QCoreApplication::applicationName()
                                                            : sender);
}
