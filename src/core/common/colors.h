#pragma once

#include <QColor>

namespace common {

// Colours are stored as the decimal numbers of the original's settings, blue in the high
// byte and red in the low one.
inline QColor SzinBGR(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

inline int SzinSzam(const QColor& c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

} // namespace common
