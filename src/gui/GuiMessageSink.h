#pragma once
// The message boxes of the program as real dialogs, over the active window.

#include "core/MessageSink.h"

class GuiMessageSink final : public MessageSink {
public:
    bool message(Kind kind, const QString& caption, const QString& text) override;
    bool ask(const QString& caption, const QString& text, DefaultAnswer answer) override;
};
