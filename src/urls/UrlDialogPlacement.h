#pragma once
// The URL manager's dialogs open in the middle of the screen: the manager itself is hidden
// while they are open, or folded into its strip at the top edge.

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

inline void CentreOnScreen(QWidget& dialog) {
    dialog.adjustSize();
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    dialog.move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, dialog.size(),
                                    screen->availableGeometry())
                    .topLeft());
}
