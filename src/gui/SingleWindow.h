#pragma once
// One window per feature (and per mode of the look-up windows): choosing a menu item again
// restores and raises the window that is open instead of making a second one. A slot empties
// itself when its window is destroyed.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class WindowSlots {
public:
    // The window of `slot`, restored, raised and activated; made by `create` (and shown) when
    // the slot is empty. `create` may return null (the window could not open): nothing is
    // shown then.
    QWidget* show(const QString& slot, const std::function<QWidget*()>& create);
    QWidget* find(const QString& slot) const { return slots_.value(slot); }

private:
    QHash<QString, QPointer<QWidget>> slots_;
};

// The slots of the tray program's feature windows.
WindowSlots& FeatureWindows();

// Brings a window to the front, restoring it when minimised.
void RestoreAndRaise(QWidget* window);
