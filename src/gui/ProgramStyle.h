#pragma once
// The program's widget style: the desktop's own, except that password fields show "*" for
// each character typed (Qt's own mask is a bullet). It is set on the application before any
// skin; a skin's style sheet is drawn over it and hands it every hint the sheet does not set,
// so the mask holds under every skin.

#include <QColor>
#include <QProxyStyle>

class ProgramStyle : public QProxyStyle {
    Q_OBJECT
public:
    ProgramStyle() = default;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

// Contrast ratio of two colours as the accessibility guidelines define it; 4.5 and more reads
// comfortably.
double ContrastRatio(const QColor& a, const QColor& b);
// `ink` where it reads on `behind`; else a light tint of it on a dark background (the dark
// skin), a dark shade of it on a light one, as close to `ink` as reads.
QColor ReadableInk(const QColor& ink, const QColor& behind);

// Gives the text of `widget` the fixed colour `ink` of its design (a warning's maroon), as
// ReadableInk makes it read on the background of the widget's window, now and whenever the
// skin changes. Every text colour the windows fix goes through here.
void KeepInkReadable(QWidget* widget, const QColor& ink);
