#include "SingleWindow.h"

QWidget* WindowSlots::show(const QString& slot, const std::function<QWidget*()>& create) {
    if (QWidget* open = slots_.value(slot)) {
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
