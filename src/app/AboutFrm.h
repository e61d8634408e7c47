/*
 * Declares the about window, with its version label and OK button as public members.
 */
#pragma once
// The about window "关于...".

#include "gui/BaseFrm.h"

class QLabel;
class QPushButton;

class TAboutForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* owner = nullptr);
    QLabel* lblVersion;
    QPushButton* btnOk;
};
