/*
 * Keeps one table from object names to living windows, filled and cleared by SingleInstance
 * objects and read by the functions that ask whether a window is open.
 */
#include "singleinstance.h"

#include "messages/messages.h"

#include <QHash>
#include <QWidget>

namespace {

QHash<QString, QWidget*>& registry()
{
    static QHash<QString, QWidget*> r;
    return r;
}

} // namespace

// The window needs its final objectName before this, because the destructor looks the entry up by
// the name again.
SingleInstance::SingleInstance(QWidget* window)
    : m_window(window)
{
    registry().insert(window->objectName(), window);
}

SingleInstance::~SingleInstance()
{
    const auto it = registry().find(m_window->objectName());
    // Another window may have taken over the name since; its entry must stay.
    if (it != registry().end() && it.value() == m_window) {
        registry().erase(it);
    }
}

QWidget* openWindow(const QString& formName)
{
    return registry().value(formName, nullptr);
}

QString openBehindMessage(const QString& caption)
{
    return QStringLiteral("Ez a funkció jelenleg nem használható, mert a(z) \"") + caption
           + QStringLiteral("\" ablak a háttérben nyitva van!");
}

bool windowMayOpen(const QString& formName)
{
    QWidget* open = openWindow(formName);
    if (!open) {
        return true;
    }
    platform::messages().warning(openBehindMessage(open->windowTitle()));
    return false;
}
