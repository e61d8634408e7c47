#include "WindowRules.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>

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
        dialog->move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, dialog->size(),
                                         screen->availableGeometry())
                         .topLeft());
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
