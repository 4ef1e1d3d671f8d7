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

SingleInstance::SingleInstance(QWidget* window)
    : m_window(window)
{
    registry().insert(window->objectName(), window);
}

SingleInstance::~SingleInstance()
{
    const auto it = registry().find(m_window->objectName());
    if (it != registry().end() && it.value() == m_window) {
        registry().erase(it);
    }
}

QWidget* nyitottAblak(const QString& formName)
{
    return registry().value(formName, nullptr);
}

QString hatterbenNyitvaUzenet(const QString& caption)
{
    return QStringLiteral("Ez a funkció jelenleg nem használható, mert a(z) \"") + caption
           + QStringLiteral("\" ablak a háttérben nyitva van!");
}

bool ablakNyithato(const QString& formName)
{
    QWidget* open = nyitottAblak(formName);
    if (!open) {
        return true;
    }
    platform::messages().warning(hatterbenNyitvaUzenet(open->windowTitle()));
    return false;
}
