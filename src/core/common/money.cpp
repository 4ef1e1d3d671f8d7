/*
 * Reads, writes and rounds amounts held as whole ten-thousandths in a 64-bit integer. The
 * arithmetic works on the magnitude and puts the sign back last, so negative amounts mirror
 * positive ones.
 */
#include "common/money.h"

namespace common {

Money Money::fromDecimalText(const QString& text, bool* ok)
{
    QString t = text.trimmed();
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    // With one decimal mark left, "1.234,5" has two dots and is refused below rather than guessed
    // at.
    t.replace(u',', u'.');
    bool neg = false;
    if (t.startsWith(u'-')) {
        neg = true;
        t.remove(0, 1);
    } else if (t.startsWith(u'+')) {
        t.remove(0, 1);
    }
    const int dot = t.indexOf(u'.');
    const QString intPart = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    bool good = !t.isEmpty() && t.count(u'.') <= 1 && (!intPart.isEmpty() || !frac.isEmpty());
    for (QChar c : intPart + frac) {
        if (!c.isDigit()) {
            good = false;
        }
    }
    // Fourteen digits times 10000 stay below 10^18, well inside 64 bits. Leading zeros count
    // towards the limit.
    if (intPart.size() > 14) {
        good = false;
    }
    if (!good) {
        if (ok) {
            *ok = false;
        }
        return {};
    }
    // Digits past the fourth decimal round half away from zero.
    bool roundUp = frac.size() > 4 && frac.at(4).digitValue() >= 5;
    // Padding gives the fraction its weight: "12,5" has "5", which becomes "5000", so 12 * 10000 +
    // 5000 = 125000 units. A round-up may carry into the whole part: "1.99995" gives 19999 + 1 =
    // 20000, which is 2.
    frac = frac.left(4).leftJustified(4, u'0');
    std::int64_t units = (intPart.isEmpty() ? 0 : intPart.toLongLong()) * 10000 + frac.toLongLong();
    if (roundUp) {
        ++units;
    }
    if (ok) {
        *ok = true;
    }
    return Money(neg ? -units : units);
}

QString Money::toDecimalText() const
{
    const std::int64_t a = m_units < 0 ? -m_units : m_units;
    QString s = QString::number(a / 10000);
    std::int64_t frac = a % 10000;
    if (frac != 0) {
        // The leading zeros matter: 50 units are "0050", trimmed to "005", giving "0.005".
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0')) {
            f.chop(1);
        }
        s += u'.' + f;
    }
    // The sign comes from the units, since the whole part of -0.5 is 0 and would lose it.
    return m_units < 0 ? u'-' + s : s;
}

Money Money::rounded(int decimals) const
{
    if (decimals >= 4) {
        return *this;
    }
    std::int64_t step = 1;
    for (int i = decimals; i < 4; ++i) {
        step *= 10;
    }
    const std::int64_t a = m_units < 0 ? -m_units : m_units;
    std::int64_t r = (a / step) * step;
    // For 12.5 at 0 decimals the step is 10000 and the rest 5000; doubled it reaches the step, so
    // the result is 13, and -12.5 gives -13.
    if (a % step * 2 >= step) {
        r += step;
    }
    return Money(m_units < 0 ? -r : r);
}

Money Money::roundedHalfEven(int decimals) const
{
    if (decimals >= 4) {
        return *this;
    }
    std::int64_t step = 1;
    for (int i = decimals; i < 4; ++i) {
        step *= 10;
    }
    const std::int64_t a = m_units < 0 ? -m_units : m_units;
    std::int64_t q = a / step;
    const std::int64_t rest = a % step * 2;
    // An exact half goes up only from an odd quotient: 12.5 gives 12, but 13.5 gives 14.
    if (rest > step || (rest == step && q % 2 != 0)) {
        ++q;
    }
    return Money(m_units < 0 ? -q * step : q * step);
}

Money Money::mulDiv(std::int64_t numerator, std::int64_t denominator) const
{
    // The product is formed in 128 bits because it can exceed 64 bits before the division. The
    // denominator must not be zero, and the result has to fit 64 bits again. For 1000 Ft, 27/127
    // gives 270000000 / 127, rounded to 2125984 units or 212.5984.
    const __int128 p = static_cast<__int128>(m_units) * numerator;
    const bool neg = (p < 0) != (denominator < 0);
    const __int128 ap = p < 0 ? -p : p;
    const __int128 ad = denominator < 0 ? -static_cast<__int128>(denominator) : denominator;
    __int128 q = ap / ad;
    if ((ap % ad) * 2 >= ad) {
        ++q;
    }
    return Money(static_cast<std::int64_t>(neg ? -q : q));
}

} // namespace common
