/*
 * Every message helper goes through one replaceable sink. A stderr printer stands in whenever
 * nothing else is installed, so the current pointer is never null.
 */
#include "MessageSink.h"

#include "Globals.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

class StderrSink final : public MessageSink {
public:
    bool message(Kind kind, const QString& caption, const QString& text) override {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
        return kind != Kind::Question;  // nobody can answer: a question counts as No
    }
};

StderrSink stderrSink;
MessageSink* current = &stderrSink;

QString tr(const char* text) {
    return QCoreApplication::translate("Messages", text);
}

}  // namespace

MessageSink& CurrentMessageSink() {
    return *current;
}

MessageSink* InstallMessageSink(MessageSink* sink) {
    MessageSink* old = current;
    current = sink ? sink : &stderrSink;
    // Returns nullptr rather than the built-in printer. A caller that installs the returned value
    // again therefore gets the printer back either way, and is never handed the printer itself.
    return old == &stderrSink ? nullptr : old;
}

void ShowInfo(const QString& msg) {
    current->message(MessageSink::Kind::Info, tr("提示"), msg);
}
void ShowError(const QString& msg) {
    current->message(MessageSink::Kind::Error, tr("错误"), msg);
}
void ShowWarning(const QString& msg) {
    current->message(MessageSink::Kind::Warning, tr("警告"), msg);
}
bool AskYesNo(const QString& msg, DefaultAnswer answer) {
    return current->ask(tr("确认"), msg, answer);
}

void ShowErrorAndEnd(const QString& msg) {
    ShowError(msg);
    RequestTerminate();
    // The quit is queued, so it runs once control is back in the event loop. Without an
    // application object only the terminate flag is set.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool OkOrShowError(const Status& status) {
    if (status) return true;
    // Once the program is ending (damaged data was reported) one message is enough.
    if (!TerminateRequested()) ShowError(status.message());
    return false;
}
