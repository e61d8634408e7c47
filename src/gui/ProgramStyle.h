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
// `ink` where it reads on `behind`; a light tint of it where `behind` is too dark for it (the
// dark skin).
QColor ReadableInk(const QColor& ink, const QColor& behind);
