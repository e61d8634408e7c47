#include "WindowRules.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

class WindowRules final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || event->spontaneous()) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow()) return false;
        const QWidget* owner = dialog->parentWidget();
        // Placed by its own code (moved before it was shown), or over an owner that is seen:
        // where it is.
        if (!owner || owner->window()->isVisible() || dialog->testAttribute(Qt::WA_Moved))
            return false;
        QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
        if (!screen) return false;
        // Moved before the dialog's own show handling, which then leaves it where it is, as it
        // leaves a dialog its code placed; shown again, it stays where the user put it.
        const auto centre = [dialog, screen] {
            // move() places the frame, so the frame is what is centred.
            const QPoint at =
                QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                    dialog->frameGeometry().size(), screen->availableGeometry())
                    .topLeft();
            dialog->move(at);
            return at;
        };
        const QPoint placed = centre();
        // Pages and style sheets still settle the dialog's size once its show is handled: centre
        // it again for that size, unless something has moved it meanwhile.
        QTimer::singleShot(0, dialog, [dialog, placed, centre] {
            if (dialog->isVisible() && dialog->pos() == placed) centre();
        });
        return false;
    }
};

}  // namespace

void InstallWindowRules() {
    static QPointer<WindowRules> rules;
    if (rules || !qApp) return;
    rules = new WindowRules(qApp);
    qApp->installEventFilter(rules);
}
