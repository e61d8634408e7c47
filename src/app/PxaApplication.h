#pragma once
// The application object of pxa: Chinese texts everywhere, message boxes as real dialogs,
// skins applied as style sheets, and a last-resort catch for anything thrown through the
// event dispatch.

#include "gui/GuiMessageSink.h"

#include <QApplication>
#include <QTranslator>

class PxaApplication : public QApplication {
    Q_OBJECT
public:
    PxaApplication(int& argc, char** argv);
    ~PxaApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;

private:
    GuiMessageSink sink_;
    QTranslator qtTranslator_;
};
