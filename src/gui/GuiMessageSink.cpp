/*
 * Shows each message kind as the matching QMessageBox over the active window. Info, Error and
 * Warning answer true once dismissed. Question delegates to ask() with Yes as the default and
 * answers whether Yes was chosen.
 */
#include "GuiMessageSink.h"

#include <QApplication>
#include <QMessageBox>

bool GuiMessageSink::message(Kind kind, const QString& caption, const QString& text) {
    QWidget* owner = QApplication::activeWindow();
    switch (kind) {
        case Kind::Info:
            QMessageBox::information(owner, caption, text);
            return true;
        case Kind::Error:
            QMessageBox::critical(owner, caption, text);
            return true;
        case Kind::Warning:
            QMessageBox::warning(owner, caption, text);
            return true;
        case Kind::Question:
            return ask(caption, text, DefaultAnswer::Yes);
    }
    // Reached only for a Kind value outside the four cases.
    return false;
}

bool GuiMessageSink::ask(const QString& caption, const QString& text, DefaultAnswer answer) {
    return QMessageBox::question(
               QApplication::activeWindow(), caption, text, QMessageBox::Yes | QMessageBox::No,
               answer == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No) ==
           QMessageBox::Yes;
}
