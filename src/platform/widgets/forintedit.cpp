/*
 * Keeps an amount as a 64-bit count of ten-thousandths and converts it to and from text without
 * floating point. Typed text passes the validator, then typed() parses it and setUnits() stores it
 * and signals a change; setDecimalText() also ends in setUnits() and then redraws. showAmount()
 * chooses the plain or the grouped form by m_inside, which the focus handlers switch. It writes
 * with setText(), which does not emit textEdited, so the rounded display is not parsed back into
 * the amount.
 */
#include "forintedit.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QValidator>

#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace platform {
namespace {

constexpr std::int64_t unitsPerForint = 10000;

// An amount in either decimal mark, at most four decimals; nothing else.
std::optional<std::int64_t> parseUnits(const QString& text)
{
    static const QRegularExpression re(u"^(-?)([0-9]*)(?:[.,]([0-9]*))?$"_s);
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch() || m.captured(2).size() > 15 || m.captured(3).size() > 4) {
        return std::nullopt;
    }
    const std::int64_t whole = m.captured(2).isEmpty() ? 0 : m.captured(2).toLongLong();
    // Padding on the right turns the decimals into ten-thousandths: for "12,5" the "5" becomes
    // "5000", giving 120000 + 5000 = 125000. A missing fraction becomes "0000".
    const std::int64_t frac = m.captured(3).leftJustified(4, u'0').toLongLong();
    const std::int64_t units = whole * unitsPerForint + frac;
    // The sign is applied last because in "-0,5" the whole part is 0 and could not carry it.
    return m.captured(1).isEmpty() ? units : -units;
}

QString groupDigits(const QString& digits)
{
    QString out;
    const auto n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A space goes in where the digits still to come are a multiple of three: "1234567" gets
        // one before index 1 and one before index 4.
        if (i > 0 && (n - i) % 3 == 0) {
            out += u' ';
        }
        out += digits[i];
    }
    return out;
}

std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0) {
        p *= 10;
    }
    return p;
}

// "1 234,50": grouped, rounded half away from zero to the decimals.
QString formatUnits(std::int64_t units, int decimals)
{
    const bool negative = units < 0;
    std::int64_t a = negative ? -units : units;
    // step is the worth of the last decimal shown. With one decimal it is 1000, so 12345 becomes
    // (12345 + 500) / 1000 * 1000 = 12000 and shows as "1,2". Four decimals give step 1 and change
    // nothing. decimals must be 0 to 4, which the callers ensure by clamping.
    const std::int64_t step = pow10(4 - decimals);
    a = (a + step / 2) / step * step;
    QString s = groupDigits(QString::number(a / unitsPerForint));
    if (decimals > 0) {
        s += u',' + QString::number(a % unitsPerForint).rightJustified(4, u'0').left(decimals);
    }
    // Tested after rounding, so -4000 with no decimals shows "0" and not "-0".
    return negative && a != 0 ? u'-' + s : s;
}

// The number as it is typed: no grouping, decimal comma, no trailing zeros.
QString editUnits(std::int64_t units)
{
    const bool negative = units < 0;
    const std::int64_t a = negative ? -units : units;
    QString s = QString::number(a / unitsPerForint);
    QString frac = QString::number(a % unitsPerForint).rightJustified(4, u'0');
    while (frac.endsWith(u'0')) {
        frac.chop(1);
    }
    if (!frac.isEmpty()) {
        s += u',' + frac;
    }
    return negative ? u'-' + s : s;
}

QString decimalUnits(std::int64_t units)
{
    QString s = editUnits(units);
    s.replace(u',', u'.');
    return s;
}

// Refers to the box's own fields, so setDecimals() and setMaxTyped() count from the next key
// without a new validator. The box is its parent, so the two go together.
class AmountValidator final : public QValidator
{
public:
    AmountValidator(const int& decimals, const int& maxTyped, QObject* parent)
        : QValidator(parent)
        , m_decimals(decimals)
        , m_maxTyped(maxTyped)
    {}

    State validate(QString& input, int&) const override
    {
        if (input.size() > m_maxTyped) {
            return Invalid;
        }
        const QString frac = m_decimals > 0 ? u"(?:[.,][0-9]{0,%1})?"_s.arg(m_decimals) : QString();
        const QRegularExpression re(u"^-?[0-9]*"_s + frac + u"$"_s);
        if (!re.match(input).hasMatch()) {
            return Invalid;
        }
        // Intermediate lets typing go on from an empty box or a lone minus without counting either
        // as a finished amount.
        return input.isEmpty() || input == u"-"_s ? Intermediate : Acceptable;
    }

private:
    const int& m_decimals;
    const int& m_maxTyped;
};

} // namespace

ForintEdit::ForintEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new AmountValidator(m_decimals, m_maxTyped, this));
    connect(this, &QLineEdit::textEdited, this, &ForintEdit::typed);
    showAmount();
}

QString ForintEdit::decimalText() const
{
    return decimalUnits(m_units);
}

bool ForintEdit::setDecimalText(const QString& text)
{
    const auto units = parseUnits(text);
    if (!units) {
        return false;
    }
    setUnits(*units);
    showAmount();
    return true;
}

void ForintEdit::setDecimals(int decimals)
{
    // The clamp keeps the exponent in formatUnits() from going negative. m_units is not rounded,
    // so raising the decimals again brings hidden digits back.
    m_decimals = std::clamp(decimals, 0, 4);
    showAmount();
}

void ForintEdit::setZeroShownEmpty(bool on)
{
    m_zeroShownEmpty = on;
    showAmount();
}

void ForintEdit::setSuffix(const QString& suffix)
{
    m_suffix = suffix;
    showAmount();
}

void ForintEdit::setMaxTyped(int n)
{
    m_maxTyped = std::clamp(n, 1, maxTypedLength);
}

QString ForintEdit::decimalTextOnEntry() const
{
    return decimalUnits(m_unitsOnEntry);
}

QString ForintEdit::displayText(const QString& decimalText, int decimals)
{
    const auto units = parseUnits(decimalText);
    return formatUnits(units.value_or(0), std::clamp(decimals, 0, 4)) + u" Ft"_s;
}

void ForintEdit::typed(const QString& text)
{
    setUnits(parseUnits(text).value_or(0));
}

void ForintEdit::setUnits(std::int64_t units)
{
    if (units != m_units) {
        // Stored before the signal, so a slot that reads the box already finds the new amount.
        m_units = units;
        Q_EMIT valueChanged(decimalText());
    }
}

void ForintEdit::showAmount()
{
    if (m_inside) {
        setText(m_units == 0 && m_zeroShownEmpty ? QString() : editUnits(m_units));
    } else {
        setText(m_units == 0 && m_zeroShownEmpty ? QString() : formatUnits(m_units, m_decimals) + m_suffix);
    }
}

void ForintEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // m_inside is still set when the focus returns from another window or a popup. The amount on
    // entry and any half-typed text then stay as they were.
    if (!m_inside) {
        m_inside = true;
        m_unitsOnEntry = m_units;
        showAmount();
        // After the click has placed the cursor, so that typing replaces the amount.
        QMetaObject::invokeMethod(this, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
}

void ForintEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Another window coming up is no leaving of the box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        return;
    }
    m_inside = false;
    // The grouped text is back in place before leftChanged() goes out.
    showAmount();
    if (changedSinceEntry()) {
        Q_EMIT leftChanged();
    }
}

} // namespace platform
