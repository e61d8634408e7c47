#pragma once
// The program's widget style: the desktop's own, except that password fields show "*" for
// each character typed (Qt's own mask is a bullet). It is set on the application before any
// skin; a skin's style sheet is drawn over it and hands it every hint the sheet does not set,
// so the mask holds under every skin.

#include <QProxyStyle>

class ProgramStyle : public QProxyStyle {
    Q_OBJECT
public:
    ProgramStyle() = default;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
