#pragma once
// The seam through which every message box of the program passes. The windows install a sink
// that shows real message boxes; tests install a recorder with scripted answers; the
// command-line tools print to stderr.

#include "Result.h"

#include <QString>

// The answer a question's Enter key gives.
enum class DefaultAnswer { Yes, No };

class MessageSink {
public:
    enum class Kind { Info, Error, Warning, Question };
    virtual ~MessageSink() = default;
    // Shows `text` under `caption`. For Kind::Question the result is true for Yes.
    virtual bool message(Kind kind, const QString& caption, const QString& text) = 0;
    // A question whose default button is `answer`. A sink without buttons takes it as any
    // question.
    virtual bool ask(const QString& caption, const QString& text, DefaultAnswer answer) {
        (void)answer;
        return message(Kind::Question, caption, text);
    }
};

// The installed sink, never null (a stderr printer until something else is installed).
MessageSink& CurrentMessageSink();
// Installs a sink and returns the previous one; the caller keeps ownership. nullptr restores
// the stderr printer.
MessageSink* InstallMessageSink(MessageSink* sink);

// The four message boxes: captions "提示", "错误", "警告", "确认".
void ShowInfo(const QString& msg);
void ShowError(const QString& msg);
void ShowWarning(const QString& msg);
// No as the default suits a step that cannot be undone: an Enter meant for something else
// does not take it.
bool AskYesNo(const QString& msg, DefaultAnswer answer = DefaultAnswer::Yes);

// For a broken installation found while the program runs (a data file a window needs cannot
// be read): the error box, then the program ends once control is back in its event loop.
void ShowErrorAndEnd(const QString& msg);

// For a failed operation that the caller has no message of its own for (what a classic
// desktop program shows as its unhandled-error box): the failure's message in the error box,
// and the program goes on (nothing more is shown once the program is ending). True when
// `status` is a success, so that a slot can write
//   if (!OkOrShowError(DM->DeleteUser(id))) return;
bool OkOrShowError(const Status& status);
