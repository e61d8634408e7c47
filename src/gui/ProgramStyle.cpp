#include "ProgramStyle.h"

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
    // Towards white in steps, keeping the hue, until it reads.
    QColor light = ink;
    for (int step = 1; step <= 10 && ContrastRatio(light, behind) < 4.5; ++step)
        light = QColor::fromRgbF(ink.redF() + (1 - ink.redF()) * step / 10.0,
                                 ink.greenF() + (1 - ink.greenF()) * step / 10.0,
                                 ink.blueF() + (1 - ink.blueF()) * step / 10.0);
    return light;
}
