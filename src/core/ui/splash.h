#pragma once

#include "messages/messages.h"

#include <QWidget>

class QLabel;

// The borderless window shown while the program starts; its message line shows the steps.
class TSplashForm : public QWidget, public platform::StatusLine
{
public:
    explicit TSplashForm(QWidget* parent = nullptr);
    void setText(const QString& text) override;
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* LogoImg;
    QLabel* CimLabel;
    QLabel* UzenetLabel;
};
