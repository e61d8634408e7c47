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
            return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::Yes) == QMessageBox::Yes;
    }
    return false;
}
