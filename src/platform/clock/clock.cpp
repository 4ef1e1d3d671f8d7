/*
 * Gives the computer's date unless a living TodayOverride fixed another; nested overrides must end
 * in reverse order.
 */
#include "clock.h"

namespace platform {

namespace {

QDate& fixed()
{
    static QDate d;
    return d;
}

} // namespace

QDate today()
{
    return fixed().isValid() ? fixed() : QDate::currentDate();
}

TodayOverride::TodayOverride(const QDate& day)
    : m_previous(fixed())
{
    fixed() = day;
}

TodayOverride::~TodayOverride()
{
    fixed() = m_previous;
}

} // namespace platform
