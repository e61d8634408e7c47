#include "pwsafe/SecretLineEdit.h"

#include "pwsafe/PasswordClipboard.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// The events through which a line edit copies: selecting with the mouse or the keyboard,
// Ctrl+C and Ctrl+X, and the context menu's actions, which run while its event is handled.
bool MayCopy(QEvent::Type type) {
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
    if (!MayCopy(event->type())) return QLineEdit::event(event);
    QClipboard* clipboard = QGuiApplication::clipboard();
    bool copied = false, selected = false;
    const QMetaObject::Connection watch =
        connect(clipboard, &QClipboard::changed, this, [&copied, &selected](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard) copied = true;
            if (mode == QClipboard::Selection) selected = true;
        });
    const bool handled = QLineEdit::event(event);
    disconnect(watch);
    // Whatever changed while this field handled the event, this field put there.
    if (selected) clipboard->clear(QClipboard::Selection);
    // Put again, marked, with the delay that takes it off; a copy from the safe's own
    // clipboard guard is marked already.
    if (copied) {
        const QMimeData* data = clipboard->mimeData();
        if (data && !data->hasFormat(QStringLiteral("x-kde-passwordManagerHint")) && data->hasText())
            PasswordClipboard::instance().copy(data->text());
    }
    return handled;
}
