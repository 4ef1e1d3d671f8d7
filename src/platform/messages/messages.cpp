/*
 * Sends messages and questions to the installed service, or to a console one that never waits for
 * input.
 */
#include "messages.h"

#include <QTextStream>

namespace platform {
namespace {

class ConsoleMessages final : public MessageService
{
public:
    void show(Kind, const QString& caption, const QString& text) override
    {
        QTextStream(stderr) << caption << ": " << text << Qt::endl;
    }
    Answer ask(const QString& caption, const QString& text, Answer defaultAnswer) override
    {
        QTextStream(stderr) << caption << ": " << text << Qt::endl;
        // No input is read, so yesNo() with defaultYes false returns false here.
        return defaultAnswer;
    }
};

ConsoleMessages g_console;
MessageService* g_current = nullptr;

} // namespace

MessageService& messages()
{
    return g_current ? *g_current : g_console;
}

MessageService* setMessageService(MessageService* next)
{
    // Null when the console was in force; passing the result back later restores that state.
    MessageService* previous = g_current;
    g_current = next;
    return previous;
}

} // namespace platform
