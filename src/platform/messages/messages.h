#pragma once

#include <QString>

namespace platform {

// The one seam for warnings, information and yes/no questions. The real service shows
// modal boxes parented to the active window; tests install a scripted one.
class MessageService
{
public:
    enum class Kind { Information, Warning, Error, Question };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~MessageService() = default;
    virtual void show(Kind kind, const QString& caption, const QString& text) = 0;
    virtual Answer ask(const QString& caption, const QString& text, Answer defaultAnswer) = 0;

    // FigyelmeztetoUzenet / InformaciosUzenet
    void warning(const QString& text, const QString& caption = QStringLiteral("Figyelmeztetés"))
    {
        show(Kind::Warning, caption, text);
    }
    void information(const QString& text, const QString& caption = QStringLiteral("Információ"))
    {
        show(Kind::Information, caption, text);
    }
    void error(const QString& text, const QString& caption = QStringLiteral("Hibaüzenet"))
    {
        show(Kind::Error, caption, text);
    }
    // A Yes/No question; true only on Yes.
    bool yesNo(const QString& caption, const QString& text, bool defaultYes = true)
    {
        return ask(caption, text, defaultYes ? Answer::Yes : Answer::No) == Answer::Yes;
    }
};

// The service in force. Until the program installs one, messages go to standard error
// and questions take their default answer.
MessageService& messages();
// Installs the next service; returns the one it replaces (nullptr restores the default).
MessageService* setMessageService(MessageService* next);

// The message line of the splash or the progress window: start-up and long operations
// report their steps through it.
class StatusLine
{
public:
    virtual ~StatusLine() = default;
    virtual void setText(const QString& text) = 0;
};

// A status line that forgets what it is told.
class NullStatusLine final : public StatusLine
{
public:
    void setText(const QString&) override {}
};

// The progress of a long operation: the message line and a bar from minimum to maximum,
// shown from the first setRange on. The program's is the shared progress window; a rule
// or a test that needs none passes a NullProgress.
class Progress : public StatusLine
{
public:
    virtual void setRange(int minimum, int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual int value() const = 0;
    virtual int maximum() const = 0;
};

// A progress that shows nothing and keeps the last range and value it was told.
class NullProgress final : public Progress
{
public:
    void setText(const QString&) override {}
    void setRange(int minimum, int maximum) override
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    void setValue(int value) override { m_value = value; }
    int value() const override { return m_value; }
    int maximum() const override { return m_maximum; }

private:
    int m_minimum = 0;
    int m_maximum = 0;
    int m_value = 0;
};

} // namespace platform
