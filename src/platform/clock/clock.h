#pragma once

#include <QDate>

// "Today" as the program's rules see it: the computer's date, unless a test fixed another.
namespace platform {

QDate today();

// Fixes today while it lives (tests); the date before it comes back after.
class TodayOverride
{
public:
    explicit TodayOverride(const QDate& day);
    ~TodayOverride();
    TodayOverride(const TodayOverride&) = delete;
    TodayOverride& operator=(const TodayOverride&) = delete;

private:
    QDate m_previous;
};

} // namespace platform
