#include "DiscardQuestion.h"

#include "core/MessageSink.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QList>
#include <QMetaProperty>
#include <QPointer>
#include <QScrollBar>
#include <QVariant>

namespace {

class DiscardGuard final : public QObject {
public:
    explicit DiscardGuard(QDialog* editor) : QObject(editor), editor_(editor) {
        setObjectName(QStringLiteral("discardGuard"));
        editor->installEventFilter(this);
    }

    void takeSnapshot() {
        fields_.clear();
        for (QWidget* w : editor_->findChildren<QWidget*>()) {
            // A scroll bar's position is where the user looked, not what was typed.
            if (qobject_cast<QScrollBar*>(w)) continue;
            const QMetaProperty value = w->metaObject()->userProperty();
            if (value.isValid() && value.isReadable()) fields_.append({w, value.read(w)});
        }
        shown_ = editor_->isVisible();
    }

    bool changed() const {
        for (const Field& f : fields_) {
            if (!f.widget) continue;
            if (f.widget->metaObject()->userProperty().read(f.widget) != f.value) return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != editor_) return false;
        switch (event->type()) {
            case QEvent::Show:
                // Filled before it was shown: what it shows now is what it was opened with.
                if (!shown_) takeSnapshot();
                break;
            case QEvent::KeyPress: {
                const auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
                    !mayDiscard()) {
                    event->accept();
                    return true;
                }
                break;
            }
            case QEvent::Close:
                // The close box, or another close from outside the editor. Its own buttons and
                // Esc end it through done(), whose close Qt keeps from passing here.
                if (!mayDiscard()) {
                    event->ignore();
                    return true;
                }
                break;
            default:
                break;
        }
        return false;
    }

private:
    bool mayDiscard() const {
        return !changed() ||
               AskYesNo(QCoreApplication::translate("DiscardQuestion", "是否放弃修改？"));
    }

    struct Field {
        QPointer<QWidget> widget;
        QVariant value;
    };
    QDialog* editor_;
    QList<Field> fields_;
    bool shown_ = false;
};

}  // namespace

void AskBeforeDiscard(QDialog* editor) {
    auto* guard = static_cast<DiscardGuard*>(
        editor->findChild<QObject*>(QStringLiteral("discardGuard"), Qt::FindDirectChildrenOnly));
    if (!guard) guard = new DiscardGuard(editor);
    guard->takeSnapshot();
}
