#pragma once

#include <QLineEdit>

#include <cstdint>

namespace platform {

// An amount box for forints. The amount crosses the interface as exact decimal text with
// a dot ("1234.5", "-12", "0"), which is what Money::fromDecimalText reads and
// Money::toDecimalText gives; nothing passes through double.
//
// Out of focus it shows the amount with Hungarian grouping and its unit, " Ft" unless told
// otherwise ("1 234 567 Ft", rounded half away from zero to decimals() for the display
// only). In focus it shows the plain number ("1234567", "-12,5") for typing: at most 12
// characters (or maxTyped()), digits, a leading minus and, when decimals() is above 0, one
// decimal mark ("," or ".") with at most that many digits. Letters and other characters
// are refused as they are typed.
class ForintEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(bool zeroShownEmpty READ zeroShownEmpty WRITE setZeroShownEmpty)
    Q_PROPERTY(QString suffix READ suffix WRITE setSuffix)
    Q_PROPERTY(int maxTyped READ maxTyped WRITE setMaxTyped)

public:
    explicit ForintEdit(QWidget* parent = nullptr);

    static constexpr int maxTypedLength = 12;

    QString decimalText() const;
    // "1234.5678", "-12,5", "" (0). False for any other text; the amount then stays.
    bool setDecimalText(const QString& text);
    bool isZero() const { return m_units == 0; }

    // Decimals that may be typed and are shown (0 to 4, default 0: whole forints).
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    // For bounds of a filter, where 0 means none: 0 shows as an empty box.
    bool zeroShownEmpty() const { return m_zeroShownEmpty; }
    void setZeroShownEmpty(bool on);
    // The unit after the amount out of focus (" Ft", " ezer Ft").
    QString suffix() const { return m_suffix; }
    void setSuffix(const QString& suffix);
    // The most characters that may be typed, sign included (1 to maxTypedLength).
    int maxTyped() const { return m_maxTyped; }
    void setMaxTyped(int n);

    // The amount when the focus last entered the box.
    QString decimalTextOnEntry() const;
    bool changedSinceEntry() const { return m_units != m_unitsOnEntry; }

    // The out-of-focus text of an amount given as decimal text: "1 234 Ft".
    static QString displayText(const QString& decimalText, int decimals);

Q_SIGNALS:
    // While typing, at every change of the amount, and on setDecimalText().
    void valueChanged(const QString& decimalText);
    // The box was left with an amount that differs from the one it had on entry.
    void leftChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void typed(const QString& text);
    void showAmount();
    void setUnits(std::int64_t units);

    std::int64_t m_units = 0; // ten-thousandths of a forint
    std::int64_t m_unitsOnEntry = 0;
    int m_decimals = 0;
    int m_maxTyped = maxTypedLength;
    QString m_suffix = QStringLiteral(" Ft");
    bool m_zeroShownEmpty = false;
    bool m_inside = false;
};

} // namespace platform
