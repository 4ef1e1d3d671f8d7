#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace common {

// An exact amount in ten-thousandths, as the database's numeric(19,4) holds it. Amounts
// never pass through double.
class Money
{
public:
    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t tenThousandths) { return Money(tenThousandths); }
    static constexpr Money forint(std::int64_t ft) { return Money(ft * 10000); }
    // "1234.5678", "-12,5", "1 234": either decimal mark, blanks ignored; ok false on junk.
    static Money fromDecimalText(const QString& text, bool* ok = nullptr);

    constexpr std::int64_t units() const { return m_units; }
    // "1234.5678" trimmed of trailing zeros ("12.5", "-3"): the text bound into SQL.
    QString toDecimalText() const;
    QString toString() const { return toDecimalText(); }

    // Rounded to the given decimals (0..4), halves away from zero.
    Money rounded(int decimals) const;
    // The same with halves to the even neighbour (banker's rounding).
    Money roundedHalfEven(int decimals) const;
    bool isZero() const { return m_units == 0; }
    Money abs() const { return Money(m_units < 0 ? -m_units : m_units); }

    constexpr Money operator+(Money o) const { return Money(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return Money(m_units - o.m_units); }
    constexpr Money operator-() const { return Money(-m_units); }
    Money& operator+=(Money o)
    {
        m_units += o.m_units;
        return *this;
    }
    Money& operator-=(Money o)
    {
        m_units -= o.m_units;
        return *this;
    }
    // Multiplies by a rate given in hundredths of a percent... kept general: by a ratio
    // numerator/denominator, rounded half away from zero to ten-thousandths.
    Money mulDiv(std::int64_t numerator, std::int64_t denominator) const;

    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t u)
        : m_units(u)
    {}
    std::int64_t m_units = 0;
};

} // namespace common

Q_DECLARE_METATYPE(common::Money)
