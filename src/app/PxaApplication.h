#pragma once
// The application object of pxa: message boxes as real dialogs, and database failures that
// no routine handled shown in an error box while the program goes on.

#include "core/MessageSink.h"

#include <QApplication>
#include <QTranslator>

class GuiMessageSink final : public MessageSink {
public:
    bool message(Kind kind, const QString& caption, const QString& text) override;
};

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
