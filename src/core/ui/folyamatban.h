#pragma once

#include "messages/messages.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// The shared "in progress" window of long operations.
class TFolyamatbanForm : public QWidget, public platform::StatusLine
{
public:
    explicit TFolyamatbanForm(QWidget* parent = nullptr);
    static TFolyamatbanForm& instance();

    // Every show sets the picture and "Kis türelmét kérem..." again; every close hides the bar.
    void Megjelenit();
    void Bezar();
    void setText(const QString& text) override;
    QString text() const;
    QProgressBar* ProgressBar1;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_kep;
    QLabel* UzenetLabel;
};
