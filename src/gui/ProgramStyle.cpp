#include "ProgramStyle.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

int ProgramStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    if (hint == SH_LineEdit_PasswordCharacter) return u'*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableInk(const QColor& ink, const QColor& behind) {
    if (ContrastRatio(ink, behind) >= 4.5) return ink;
    // Towards white on a dark background, towards black on a light one, in steps that keep
    // the hue, until it reads.
    const double to = ContrastRatio(behind, Qt::black) < ContrastRatio(behind, Qt::white) ? 1 : 0;
    QColor mixed = ink;
    for (int step = 1; step <= 10 && ContrastRatio(mixed, behind) < 4.5; ++step)
        mixed = QColor::fromRgbF(ink.redF() + (to - ink.redF()) * step / 10.0,
                                 ink.greenF() + (to - ink.greenF()) * step / 10.0,
                                 ink.blueF() + (to - ink.blueF()) * step / 10.0);
    return mixed;
}

namespace {

// Follows the skin for one widget with a fixed text colour: the window's background may
// change under it.
class InkKeeper final : public QObject {
public:
    InkKeeper(QWidget* widget, const QColor& ink) : QObject(widget), widget_(widget), ink_(ink) {
        widget->installEventFilter(this);
        match();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::StyleChange:
            case QEvent::PaletteChange:
            case QEvent::ParentChange:
                match();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void match() {
        QWidget* window = widget_->window();
        // A new skin reaches the window and its widgets one by one: the window's own look is
        // brought up to date before it is read.
        window->ensurePolished();
        if (window_ != window) {
            if (window_) window_->removeEventFilter(this);
            window_ = window;
            if (window != widget_) window->installEventFilter(this);
        }
        const QColor ink = ReadableInk(ink_, window->palette().color(QPalette::Window));
        const QString look = QStringLiteral("color: %1;").arg(ink.name());
        if (widget_->styleSheet() != look) widget_->setStyleSheet(look);
    }

    QWidget* widget_;
    QPointer<QWidget> window_;
    QColor ink_;
};

}  // namespace

void KeepInkReadable(QWidget* widget, const QColor& ink) {
    new InkKeeper(widget, ink);
}
