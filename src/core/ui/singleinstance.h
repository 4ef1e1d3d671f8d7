#pragma once

#include <QString>

class QWidget;

// Every window exists once at a time. A window registers itself under its objectName
// while it lives; asking for one that is open behind the current one shows the warning
// that names it and refuses.
class SingleInstance
{
public:
    explicit SingleInstance(QWidget* window);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

private:
    QWidget* m_window;
};

// The open window of that name, or nullptr.
QWidget* openWindow(const QString& formName);
// True when no window of that name is open; otherwise the warning
// "Ez a funkció jelenleg nem használható, mert a(z) "<caption>" ablak a háttérben nyitva van!".
bool windowMayOpen(const QString& formName);
QString openBehindMessage(const QString& caption);
