/*
 * Hands out the one current session, falling back to a built-in one.
 */
#include "session.h"

namespace {
Session g_default;
Session* g_current = nullptr;
} // namespace

int Session::buildNumber() const
{
    const QStringList parts = ProgramVerzio.split(u'.');
    if (parts.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const int n = parts.last().trimmed().toInt(&ok);
    return ok ? n : 0;
}

Session& session()
{
    return g_current ? *g_current : g_default;
}

void setSession(Session* s)
{
    g_current = s;
}
