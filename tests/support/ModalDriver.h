#pragma once
// Drives modal dialogs in GUI tests: `OnModal<T>(fn)` waits (in the dialog's own event loop)
// until a dialog of class T is the active modal widget, then runs fn on it. It keeps looking for
// 30 s: on a loaded machine a first dialog can take seconds to appear, and giving up early
// would leave the test hanging in the dialog's loop.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

template <typename T>
void OnModal(std::function<void(T*)> fn, int attempts = 3000) {
    QTimer::singleShot(10, qApp, [fn, attempts] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            fn(dialog);
        } else if (attempts > 0) {
            OnModal<T>(fn, attempts - 1);
        } else {
            qWarning("OnModal: the expected dialog never appeared");
        }
    });
}
