// The icon is a QSystemTrayIcon. Balloons go to the desktop's notification service when there
// is one (a new balloon replaces the one still showing) and to Qt's own balloon otherwise.

#include "platform/Tray.h"

#include "platform/Notifier.h"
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
        Notifier& notifier = Service<Notifier>::get();
        if (useNotifier_) {
            const quint32 id = notifier.notify(sender_,
                                               lastNotification_, kind, title, text, timeoutMs);
            if (id != 0) {
                lastNotification_ = id;
                return true;
            }
            useNotifier_ = notifier.available();
        }
        if (!tray_.isVisible() || !QSystemTrayIcon::supportsMessages()) return false;
        static const QSystemTrayIcon::MessageIcon icons[] = {
            QSystemTrayIcon::NoIcon, QSystemTrayIcon::Information, QSystemTrayIcon::Warning,
            QSystemTrayIcon::Critical};
        tray_.showMessage(title, text, icons[qBound(0, kind, 3)], timeoutMs);
        return true;
    }

private:
    QString sender_;
    QSystemTrayIcon tray_;
    bool useNotifier_ = Service<Notifier>::get().available();
    quint32 lastNotification_ = 0;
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
