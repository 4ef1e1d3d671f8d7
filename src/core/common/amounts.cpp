/*
 * Rounds amounts, splits gross into net and tax, formats amounts for display and reads numbers
 * from text. The tax and cash rules exist twice, on double through Kerekites and EgeszreKerekites
 * and on Money through its exact operations, so a changed rule must be changed in both. Display
 * text is built by formatUnits from ten-thousandths its callers have already rounded, except for
 * doubles shown with more than four decimals.
 */
#include "common/amounts.h"

#include <QLocale>

#include <cmath>

namespace common {

double EgeszreKerekites(double x)
{
    // The fraction is measured on magnitudes and the sign only picks the direction of the step:
    // 2.5 gives 3, -2.5 gives -3.
    const double t = std::trunc(x);
    const double frac = std::fabs(x) - std::fabs(t);
    if (frac * 10 >= 5) {
        return x >= 0 ? t + 1 : t - 1;
    }
    return t;
}

double Kerekites(unsigned decimals, double value)
{
    if (decimals == 0) {
        return EgeszreKerekites(value);
    }
    double f = 1;
    for (unsigned i = 0; i < decimals; ++i) {
        f *= 10;
    }
    const double product = value * f;
    return EgeszreKerekites(product) / f;
}

namespace {
std::int64_t cashRound(std::int64_t whole)
{
    // Works on the magnitude, so negative amounts mirror positive ones: 12 gives 10, 13 and 17
    // give 15, 18 gives 20, -13 gives -15.
    const bool neg = whole < 0;
    std::int64_t a = neg ? -whole : whole;
    switch (a % 10) {
    case 1:
    case 2:
        a -= a % 10;
        break;
    case 3:
    case 4:
        a += 5 - a % 10;
        break;
    case 6:
    case 7:
        a -= a % 10 - 5;
        break;
    case 8:
    case 9:
        a += 10 - a % 10;
        break;
    default:
        break;
    }
    return neg ? -a : a;
}
} // namespace

double KeszpenzKerekites(double amount)
{
    // Rounding to whole forints comes first: 12.5 becomes 13 and then 15, where cutting the
    // fraction would lead to 10.
    return double(cashRound(std::int64_t(EgeszreKerekites(amount))));
}

Money KeszpenzKerekites(Money amount)
{
    return Money::forint(cashRound(amount.rounded(0).units() / 10000));
}

double AfaNettobol(unsigned decimals, double net, double ratePercent)
{
    return Kerekites(decimals, ratePercent / 100 * net);
}

double NettoBruttobol(unsigned decimals, double gross, double ratePercent)
{
    // The tax is derived a second time from the rounded net and then taken off the gross, so net
    // and tax add up to it. With no decimals at 27 percent, 1000 gives 787, and 1000.4 gives
    // 787.4, as the net keeps the fraction of the gross.
    const double firstVat = Kerekites(decimals, gross - gross / (ratePercent / 100 + 1));
    const double firstNet = Kerekites(decimals, gross - firstVat);
    const double vat = Kerekites(decimals, gross - firstNet);
    return gross - vat;
}

namespace {
// A rate such as 27 or 5.5 as hundredths of a percent.
std::int64_t rateHundredths(double ratePercent)
{
    // Rounded, not cast: 0.29 * 100 lies just below 29 in a double, and a cast would give 28.
    return std::llround(ratePercent * 100);
}
} // namespace

Money AfaNettobol(unsigned decimals, Money net, double ratePercent)
{
    return net.mulDiv(rateHundredths(ratePercent), 10000).rounded(int(decimals));
}

Money NettoBruttobol(unsigned decimals, Money gross, double ratePercent)
{
    const std::int64_t r = rateHundredths(ratePercent);
    const Money netExact = gross.mulDiv(10000, 10000 + r);
    const Money firstVat = (gross - netExact).rounded(int(decimals));
    const Money firstNet = (gross - firstVat).rounded(int(decimals));
    const Money vat = (gross - firstNet).rounded(int(decimals));
    return gross - vat;
}

QString TizedesFormatum(QChar fillChar, int count)
{
    if (count <= 0) {
        return {};
    }
    return u'.' + QString(count, fillChar);
}

namespace {
QString groupDigits(const QString& digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // Counts the digits still to come, so 1234567 is split before the 2 and the 5. A minus
        // sign would count as a digit, so callers pass magnitudes.
        if (i > 0 && (n - i) % 3 == 0) {
            out += u' ';
        }
        out += digits[i];
    }
    return out;
}

QString formatUnits(std::int64_t units, unsigned decimals)
{
    // units in ten-thousandths, already rounded to the decimals
    const bool neg = units < 0;
    const std::int64_t a = neg ? -units : units;
    QString s = groupDigits(QString::number(a / 10000));
    if (decimals > 0) {
        QString f = QString::number(a % 10000).rightJustified(4, u'0');
        // The left padding keeps 500 units as "0500", shown as "05" at two decimals; the right
        // padding fills places beyond the fourth.
        f = f.left(int(std::min(decimals, 4u))).leftJustified(int(decimals), u'0');
        s += u',' + f;
    }
    return (neg && a != 0) ? u'-' + s : s;
}
} // namespace

QString OsszegFormazas(unsigned decimals, double amount)
{
    const double r = Kerekites(decimals, amount);
    if (decimals <= 4) {
        return formatUnits(std::llround(r * 10000), decimals);
    }
    QString s = QString::number(std::fabs(r), 'f', int(decimals));
    const int dot = s.indexOf(u'.');
    s = groupDigits(s.left(dot)) + u',' + s.mid(dot + 1);
    return r < 0 ? u'-' + s : s;
}

QString OsszegFormazas(unsigned decimals, Money amount)
{
    return formatUnits(amount.rounded(int(std::min(decimals, 4u))).units(), decimals);
}

QString ForintFormazas(Money amount)
{
    return OsszegFormazas(0, amount) + QStringLiteral(" Ft");
}

int TizedesjegySzam(int maxDecimals, double value)
{
    // Fifteen significant digits drop binary noise, so 0.1 + 0.2 counts as one decimal.
    QString s = QString::number(std::fabs(value), 'g', 15);
    int n = 0;
    const int e = s.indexOf(u'e');
    if (e >= 0) {
        bool ok = false;
        const int exp = s.mid(e + 1).toInt(&ok);
        if (!ok) {
            n = 6;
        } else if (exp < 0) {
            const QString mant = s.left(e);
            const int dot = mant.indexOf(u'.');
            // For 1.234e-05 the exponent gives five places and the mantissa three, eight in all
            // before the cap.
            n = -exp + (dot < 0 ? 0 : int(mant.size() - dot - 1));
        }
    } else {
        const int dot = s.indexOf(u'.');
        if (dot >= 0) {
            QString frac = s.mid(dot + 1).left(maxDecimals);
            while (frac.endsWith(u'0')) {
                frac.chop(1);
            }
            n = int(frac.size());
        }
    }
    return std::min(n, maxDecimals);
}

double SzamSzovegbol(const QString& text)
{
    // Either decimal mark: the first "." read as a comma, else the first "," as a point.
    QString t = text.trimmed();
    bool ok = false;
    QString a = t;
    if (const int dot = a.indexOf(u'.'); dot >= 0) {
        a[dot] = u',';
    }
    double v = QLocale(QLocale::Hungarian).toDouble(a, &ok);
    if (ok) {
        return v;
    }
    if (const int comma = a.indexOf(u','); comma >= 0) {
        a[comma] = u'.';
    }
    v = QLocale::c().toDouble(a, &ok);
    // Unreadable text gives 0, which the caller cannot tell from a typed zero.
    return ok ? v : 0;
}

double ValosSzamOlvasas(const QString& text)
{
    bool ok = false;
    double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok) {
        return v;
    }
    QString t = text.trimmed();
    if (t.contains(u',')) {
        t.replace(u',', u'.');
        v = QLocale::c().toDouble(t, &ok);
    } else {
        t.replace(u'.', u',');
        v = QLocale(QLocale::Hungarian).toDouble(t, &ok);
    }
    return ok ? v : 0;
}

} // namespace common
