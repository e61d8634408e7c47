#include "SingleWindow.h"

QWidget* WindowSlots::show(const QString& slot, const std::function<QWidget*()>& create) {
    QWidget* open = slots_.value(slot);
    // A feature window is hidden only once it has been closed, and then it is waiting to be
    // deleted (Qt clears WA_DeleteOnClose as it schedules that): it must not come back with
    // what was typed into it; a fresh one is made.
    if (open && open->isHidden()) {
        open->deleteLater();
        open = nullptr;
    }
    if (open) {
        RestoreAndRaise(open);
        return open;
    }
    QWidget* made = create();
    if (!made) return nullptr;
    slots_.insert(slot, made);
    made->show();
    RestoreAndRaise(made);
    return made;
}

WindowSlots& FeatureWindows() {
    static WindowSlots windows;
    return windows;
}

void RestoreAndRaise(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
