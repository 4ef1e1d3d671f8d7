#pragma once

#include "messages/messages.h"

#include <QWidget>

#include <memory>

namespace Ui {
class StatusWindow;
}

// The borderless status window in its two looks: the splash that start-up shows with its
// steps in the message line, and the shared "in progress" window of long operations, with
// the hourglass, the message line and a progress bar that shows once a range is given.
class StatusWindow : public QWidget, public platform::Progress
{
public:
    enum class Look { Splash, Progress };

    explicit StatusWindow(Look look, QWidget* parent = nullptr);
    ~StatusWindow() override;

    // The one progress window ("FolyamatbanForm").
    static StatusWindow& progress();

    // Every start sets the picture and "Kis türelmét kérem..." again and shows the window
    // centred on the screen; every finish hides it and its bar.
    void start();
    void finish();

    void setText(const QString& text) override;
    QString text() const;
    void setRange(int minimum, int maximum) override;
    void setValue(int value) override;
    int value() const override;
    int maximum() const override;

    // The progress window shown for a scope, hidden again however the scope ends.
    class Shown
    {
    public:
        Shown() { progress().start(); }
        ~Shown() { progress().finish(); }
        Shown(const Shown&) = delete;
        Shown& operator=(const Shown&) = delete;
        StatusWindow& window() const { return progress(); }
    };

protected:
    void paintEvent(QPaintEvent* event) override;
    // The splash steps aside while a window of the start (the login, the first company's
    // editor, a message) is open, and comes back when the last of them closes: it stays on
    // top of everything, so it would cover them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centre();

    std::unique_ptr<Ui::StatusWindow> m_ui;
    Look m_look;
    bool m_steppedAside = false;
};
