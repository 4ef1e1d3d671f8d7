#pragma once

#include "messages/messages.h"

#include <QList>
#include <QQueue>

// Installs itself for its scope: records every message shown and answers questions from
// its script. A question nobody scripted fails the test, so does an answer never asked for.
class ScriptedMessages final : public platform::MessageService
{
public:
    struct Shown
    {
        Kind kind;
        QString caption;
        QString text;
    };

    ScriptedMessages();
    ~ScriptedMessages() override;

    void answerNext(Answer answer) { m_answers.enqueue(answer); }
    void answerYes() { answerNext(Answer::Yes); }
    void answerNo() { answerNext(Answer::No); }
    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }
    // Stops the check that every scripted answer was used.
    void forgetAnswers() { m_answers.clear(); }

    void show(Kind kind, const QString& caption, const QString& text) override;
    Answer ask(const QString& caption, const QString& text, Answer defaultAnswer) override;

private:
    platform::MessageService* m_previous;
    QQueue<Answer> m_answers;
    QList<Shown> m_shown;
};
