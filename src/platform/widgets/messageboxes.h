#pragma once

#include "messages/messages.h"

namespace platform {

// Modal boxes parented to the active window, plain text only; the cursor that a caller
// set (an hourglass) comes back after the box.
class MessageBoxes final : public MessageService
{
public:
    void show(Kind kind, const QString& caption, const QString& text) override;
    Answer ask(const QString& caption, const QString& text, Answer defaultAnswer) override;
};

} // namespace platform
