#include "pwsafe/SecretLineEdit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

namespace {

// The events through which a line edit may set the primary selection: selecting with the
// mouse or the keyboard, and the context menu's "select all".
bool MaySelect(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}

}  // namespace

SecretLineEdit::SecretLineEdit(QWidget* parent) : QLineEdit(parent) {
    // No input method learns or suggests it.
    setInputMethodHints(inputMethodHints() | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    setDragEnabled(false);
}

SecretLineEdit::~SecretLineEdit() {
    if (ownsPrimarySelection()) QGuiApplication::clipboard()->clear(QClipboard::Selection);
}

bool SecretLineEdit::ownsPrimarySelection() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection() || !clipboard->ownsSelection()) return false;
    const QString selected = clipboard->text(QClipboard::Selection);
    return !selected.isEmpty() && text().contains(selected);
}

bool SecretLineEdit::event(QEvent* event) {
    if (!MaySelect(event->type())) return QLineEdit::event(event);
    QClipboard* clipboard = QGuiApplication::clipboard();
    bool selected = false;
    const QMetaObject::Connection watch =
        connect(clipboard, &QClipboard::changed, this, [&selected](QClipboard::Mode mode) {
            if (mode == QClipboard::Selection) selected = true;
        });
    const bool handled = QLineEdit::event(event);
    disconnect(watch);
    // Whatever entered the selection while this field handled the event, this field put there.
    if (selected) clipboard->clear(QClipboard::Selection);
    return handled;
}

void SecretLineEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SecretLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The usual menu without its copying entries.
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        if (name == u"edit-copy" || name == u"edit-cut") menu->removeAction(action);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
