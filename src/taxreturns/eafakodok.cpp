/*
 * Derives a standard tax code from the line codes of a VAT return and sorts finished codes into
 * payable and deductible. GetEAFAAdokod turns the line and the optional second line into partial
 * codes, lets completed put a payable line before a DP code, joins the parts with a space and
 * returns the result only when the code list holds it. The list is read from a Qt resource on
 * first use and kept until the process ends, with an upper-case set built from it. If the resource
 * cannot be opened, the list stays empty and GetEAFAAdokod returns an empty string for any input.
 */
#include "eafakodok.h"

#include <QFile>
#include <QSet>

#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

// Q_INIT_RESOURCE declares an external function, so it must be expanded outside any namespace;
// inside taxreturns the name would not link. The call is what registers resources that sit in a
// static library.
static void initTaxreturnsResources()
{
    Q_INIT_RESOURCE(taxreturns);
}

namespace taxreturns {

namespace {

QSet<QString> validCodes()
{
    QSet<QString> codes;
    for (const QString& c : EAFAKdok2026()) {
        codes.insert(c.toUpper());
    }
    return codes;
}

// The partial code of one line code; nullopt when the code has no digits at all.
std::optional<QString> partialCode(const QString& code)
{
    // Letters are dropped here, so "46A" and "46B" both give 46; completed tells them apart by the
    // raw code.
    QString digits;
    for (const QChar c : code) {
        if (c.isDigit()) {
            digits += c;
        }
    }
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    // The number only selects the range. The digits go into the code as text, so "01" becomes MP01
    // with its zero kept.
    const int n = digits.toInt();
    if (n <= 35 || n == 110 || n == 112 || n == 113 || n == 114) {
        return u"MP"_s + digits;
    }
    if ((n >= 63 && n <= 75) || n == 111) {
        return u"MD"_s + digits;
    }
    if (n >= 88 && n <= 95) {
        // These lines carry a second DH code in front: 92 gives "DH91 DH92", 94 gives "DH90 DH94".
        if (n == 92 || n == 93) {
            return u"DH91 DH"_s + digits;
        }
        if (n == 94 || n == 95) {
            return u"DH90 DH"_s + digits;
        }
        return u"DH"_s + digits;
    }
    if ((n >= 37 && n <= 62) || n == 97 || (n >= 100 && n <= 103)) {
        return u"DP"_s + digits;
    }
    if ((n >= 77 && n <= 79) || n == 98) {
        return u"DD"_s + digits;
    }
    // A number outside the ranges, such as 36, gives an empty text and not nullopt. As a main line
    // it is refused later, because the list has no blank entries.
    return QString();
}

// The return line's DP or DD code completed by its payable line.
QString completed(const QString& p, const QString& raw, const QString& partnerStatusz, int rate)
{
    auto is = [&](std::initializer_list<const char16_t*> list) {
        for (const char16_t* s : list) {
            if (p == QString::fromUtf16(s)) {
                return true;
            }
        }
        return false;
    };
    if (p == u"DP37"_s) {
        return u"MP01 DP37"_s;
    }
    // The caller passes raw in upper case, so "46a" matches too. A plain "46" matches neither
    // letter and stays DP46.
    if (p == u"DP46"_s && raw == u"46A"_s) {
        return u"MP01 DP46"_s;
    }
    if (is({u"DP56", u"DP57"})) {
        return u"MP02 "_s + p;
    }
    if (p == u"DP47"_s) {
        return u"MP03 DP47 PGA88"_s;
    }
    if (p == u"DP58"_s) {
        return partnerStatusz == u"PRIVATE_PERSON"_s ? u"MP03 DP58 PGA88"_s : u"MP03 DP58"_s;
    }
    if (p == u"DP46"_s && raw == u"46B"_s) {
        return u"MP04 DP46"_s;
    }
    if (p == u"DP100"_s && raw == u"100A"_s) {
        return u"MP04 DP100 PG07 VM"_s;
    }
    if (p == u"DP100"_s && raw == u"100B"_s) {
        return u"MP04 DP100 PG07 VV"_s;
    }
    if (p == u"DP102"_s) {
        return u"MP04 DP102 PG07 VG"_s;
    }
    // The rate picks the payable line: DP38 at 27 percent becomes "MP07 DP38". Another rate leaves
    // the code bare, and the list decides whether that is valid.
    if (is({u"DP38", u"DP40", u"DP41", u"DP45"})) {
        switch (rate) {
        case 5:
            return u"MP05 "_s + p;
        case 18:
            return u"MP06 "_s + p;
        case 27:
            return u"MP07 "_s + p;
        case 0:
            return u"MP08 "_s + p;
        default:
            return p;
        }
    }
    if (is({u"DP49", u"DP50"})) {
        return u"MP09 "_s + p;
    }
    if (p == u"DP39"_s) {
        return u"MP11 DP39"_s;
    }
    if (p == u"DP48"_s) {
        return rate == 0 ? u"MP11 DP48"_s : rate == 27 ? u"MP16 DP48"_s : p;
    }
    if (p == u"DP59"_s) {
        return u"MP23 "_s + p;
    }
    if (p == u"DP60"_s) {
        return u"MP24 "_s + p;
    }
    if (p == u"DP61"_s) {
        return u"MP25 "_s + p;
    }
    if (p == u"DP62"_s) {
        return u"MP26 "_s + p;
    }
    if (p == u"DP42"_s) {
        return u"MP28 DP42"_s;
    }
    if (is({u"DP51", u"DP52", u"DP53", u"DP54"})) {
        return u"MP29 "_s + p;
    }
    if (p == u"DP101"_s && raw == u"101A"_s) {
        return u"MP29 DP101 PG08 VM"_s;
    }
    if (p == u"DP101"_s && raw == u"101B"_s) {
        return u"MP29 DP101 PG08 VV"_s;
    }
    if (p == u"DP103"_s) {
        return u"MP29 DP103 PG08 VG"_s;
    }
    // No branch above tests for a DD code, so those come back unchanged, as do the DP codes not
    // named.
    return p;
}

} // namespace

const QStringList& EAFAKdok2026()
{
    // The initializer runs once, so a failed open is not retried. The resource has to be
    // registered before the file is opened.
    static const QStringList codes = [] {
        initTaxreturnsResources();
        QFile f(u":/taxreturns/eafakodok2026.txt"_s);
        QStringList out;
        if (f.open(QIODevice::ReadOnly)) {
            for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
                if (!line.trimmed().isEmpty()) {
                    out << line.trimmed();
                }
            }
        }
        return out;
    }();
    return codes;
}

QString GetEAFAAdokod(const QString& verzio,
                      const QString& tipus,
                      const QString& bevallsor,
                      const QString& bevallsorExtra,
                      const QString& partnerStatusz,
                      double kulcs,
                      bool fordafa)
{
    Q_UNUSED(tipus);
    Q_UNUSED(fordafa);
    const QString year = verzio.trimmed();
    const QString line = bevallsor.trimmed();
    const QString extra = bevallsorExtra.trimmed();

    QString main;
    if (!line.isEmpty()) {
        const std::optional<QString> p = partialCode(line);
        if (!p) {
            return QString();
        }
        main = *p;
        if (main.startsWith(u"DP"_s) || main.startsWith(u"DD"_s)) {
            // The rate is cut to a whole number for the switch, so 27.0 matches 27. Only the main
            // line is completed; a second line keeps its partial code.
            main = completed(main, line.toUpper(), partnerStatusz, int(std::trunc(kulcs)));
        }
    }
    QString second;
    if (!extra.isEmpty()) {
        const std::optional<QString> p = partialCode(extra);
        if (!p) {
            return QString();
        }
        second = *p;
    }
    // Without a main line the text begins with a space and cannot match, since the list entries
    // are trimmed.
    const QString code = second.isEmpty() ? main : main + u' ' + second;
    static const QSet<QString> valid = validCodes();
    if (year != u"2026"_s || !valid.contains(code.toUpper())) {
        return QString();
    }
    return code;
}

QString GetpositionTypeFromEAFAkod(const QString& kod)
{
    // MP and MD are looked for anywhere in the code, so one with both gives "PAYABLE|DEDUCTIBLE|",
    // while the two V00 codes must match whole.
    const QString k = kod.toUpper();
    QString out;
    if (k.contains(u"MP"_s) || k == u"KF V00"_s) {
        out += u"PAYABLE|"_s;
    }
    if (k.contains(u"MD"_s) || k == u"KL V00"_s) {
        out += u"DEDUCTIBLE|"_s;
    }
    return out.isEmpty() ? u"OTHER|"_s : out;
}

} // namespace taxreturns
