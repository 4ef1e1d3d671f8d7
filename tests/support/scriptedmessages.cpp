/*
 * Replaces the message service for a test, recording what is shown and answering questions from a
 * queue.
 */
#include "scriptedmessages.h"

#include <QTest>

ScriptedMessages::ScriptedMessages()
    : m_previous(platform::setMessageService(this))
{}

ScriptedMessages::~ScriptedMessages()
{
    // The earlier service is restored first, then answers left in the queue fail the test.
    platform::setMessageService(m_previous);
    if (!m_answers.isEmpty()) {
        QTest::qFail("a scripted answer was never asked for", __FILE__, __LINE__);
    }
}

QStringList ScriptedMessages::texts() const
{
    QStringList t;
    for (const Shown& s : m_shown) {
        t << s.text;
    }
    return t;
}

void ScriptedMessages::show(Kind kind, const QString& caption, const QString& text)
{
    m_shown.append({kind, caption, text});
}

// The caller's default answer is ignored. A question without a scripted answer fails the test and
// returns Cancel.
platform::MessageService::Answer ScriptedMessages::ask(const QString& caption, const QString& text, Answer)
{
    m_shown.append({Kind::Question, caption, text});
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unscripted question: ") + text), __FILE__, __LINE__);
        return Answer::Cancel;
    }
    return m_answers.dequeue();
}
