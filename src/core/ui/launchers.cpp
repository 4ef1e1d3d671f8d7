#include "launchers.h"

#include <QHash>

namespace launchers {
namespace {

QHash<QString, Launcher>& table()
{
    static QHash<QString, Launcher> t;
    return t;
}

} // namespace

void regisztral(const QString& key, Launcher launcher)
{
    table().insert(key, std::move(launcher));
}

bool van(const QString& key)
{
    return table().contains(key);
}

bool indit(const QString& key, QWidget* parent)
{
    const auto it = table().constFind(key);
    if (it == table().constEnd()) {
        return false;
    }
    const Launcher l = it.value();
    l(parent);
    return true;
}

void torles(const QString& key)
{
    table().remove(key);
}

} // namespace launchers

