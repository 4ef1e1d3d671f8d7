/*
 * Translates between a VAT exemption cause number, its text, its bracketed code and its invoice
 * element name. Texts and codes are cut on demand from the one array caseTexts, and the reverse
 * lookup by text compares against the same cuts; lookup by code goes through its own table, which
 * also takes aliases. AfaCaseFeltolt writes its entries in a form that the text lookup can read
 * back.
 */
#include "afacase.h"

using namespace Qt::Literals::StringLiterals;

namespace onlineinvoice {

namespace {
constexpr int caseCount = 19;

// A cause number is its position here plus one, so moving an entry would shift the numbers that
// the codes table, the element ranges and the choice list rely on.
const char16_t* const caseTexts[caseCount] = {
    u"Alanyi adómentes (AAM)",
    u"Tárgyi adómentes (TAM)",
    u"EU-s termékértékesítés (KBAET)",
    u"EU-s új közlekedési eszköz értékesítés (KBAUK)",
    u"Termékexport harmadik országba (EAM)",
    u"Egyéb nemzetközi ügyletek miatti adómentesség (NAM)",
    u"ÁFA tárgyi hatályán kívül (ATK)",
    u"Területi hatályon kívül (THK)",
    u"EU fordított adózás ÁFA tv. 37.§ alapján (EUFAD37)",
    u"EU fordított adózás nem az ÁFA tv. 37.§ alapján (EUFADE)",
    u"EU-ban teljesített nem fordított adózású ügylet (EUE)",
    u"Harmadik országban teljesített ügylet (HO)",
    u"Belföldi fordított adózás (FAD)",
    u"Különbözet szerinti szabályozás - utazási irodák (TRAVEL_AGENCY)",
    u"Különbözet szerinti szabályozás - használt cikkek (SECOND_HAND)",
    u"Különbözet szerinti szabályozás - műalkotások (ARTWORK)",
    u"Különbözet szerinti szabályozás - gyűjteménydarabok és régiségek (ANTIQUES)",
    u"Nincs felszámított ÁFA az ÁFA tv. 17.§ alapján (NFA)",
    u"ÁFA tv. 3/B melléklete szerint (pl. napilap értékesítése)",
};

QString caseText(int n)
{
    return (n >= 1 && n <= caseCount) ? QString::fromUtf16(caseTexts[n - 1]) : QString();
}

QString withoutCode(const QString& text)
{
    const qsizetype open = text.lastIndexOf(u'(');
    return open < 0 ? text.trimmed() : text.left(open).trimmed();
}
} // namespace

QString GetAfaCaseReason(int caseNumber, bool elementName, bool codeOnly, bool withoutCodeFlag)
{
    if (elementName) {
        if (caseNumber >= 1 && caseNumber <= 6) {
            return u"vatExemption"_s;
        }
        if (caseNumber >= 7 && caseNumber <= 12) {
            return u"vatOutOfScope"_s;
        }
        if (caseNumber == 13) {
            return u"vatDomesticReverseCharge"_s;
        }
        if (caseNumber >= 14 && caseNumber <= 17) {
            return u"marginSchemeIndicator"_s;
        }
        if (caseNumber == 19) {
            return QString();
        }
        // Cause 18 ends here, as does a number outside 1 to 19.
        return u"noVatCharge"_s;
    }
    const QString text = caseText(caseNumber);
    if (codeOnly) {
        const qsizetype open = text.lastIndexOf(u'(');
        const qsizetype close = text.lastIndexOf(u')');
        if (open < 0 || close < 0 || close < open) {
            return QString();
        }
        // In "Alanyi adómentes (AAM)" open is 17 and close 21, so mid(18, 3) gives "AAM". Cause 8
        // answers with the code of cause 12, so GetAfaCaseReasonID leads that code back to 12.
        const QString code = text.mid(open + 1, close - open - 1);
        return code == u"THK"_s ? u"HO"_s : code;
    }
    if (withoutCodeFlag) {
        return withoutCode(text);
    }
    return text;
}

int GetAfaCaseReasonID(const QString& text, const QString& code)
{
    const QString c = code.trimmed().toUpper();
    if (c.isEmpty()) {
        const QString upper = text.toUpper();
        // Texts holding one of these brackets (causes 13 and 19) are compared whole, others
        // against the text without its code. The comparison is case-sensitive; the upper case
        // serves this test only.
        const bool fullText = upper.contains(u"(FAD)"_s) || upper.contains(u"(PL. NAPILAP ÉRTÉKESÍTÉSE)"_s);
        for (int n = 1; n <= caseCount; ++n) {
            const QString t = caseText(n);
            if ((fullText ? t : withoutCode(t)) == text) {
                return n;
            }
        }
        return 0;
    }
    static const struct
    {
        const char16_t* code;
        int id;
    } codes[] = {
        {u"AM", 1},
        {u"AAM", 1},
        {u"TM", 2},
        {u"TAM", 2},
        {u"MA", 2},
        {u"MAA", 2},
        {u"EUA", 3},
        {u"KBAET", 3},
        {u"KBAUK", 4},
        {u"EAM", 5},
        {u"NAM", 6},
        {u"ÁKK", 7},
        {u"AKK", 7},
        {u"ÁTK", 7},
        {u"ATK", 7},
        {u"TK", 8},
        {u"THK", 8},
        {u"EUFAD37", 9},
        {u"EUFADE", 10},
        {u"EUE", 11},
        {u"HO", 12},
        {u"FAD", 13},
        {u"TRAVEL_AGENCY", 14},
        {u"SECOND_HAND", 15},
        {u"ARTWORK", 16},
        {u"ANTIQUES", 17},
        {u"NFA", 18},
        {u"0%", 19},
    };
    for (const auto& entry : codes) {
        if (c == QStringView(entry.code)) {
            return entry.id;
        }
    }
    return 0;
}

void AfaCaseFeltolt(QStringList& items)
{
    items.clear();
    items << u"<Nincs megadva>"_s;
    // Cause 8 is still recognised but no longer offered.
    for (int n : {1, 7, 19, 13, 6, 11, 3, 4, 9, 10, 12, 17, 15, 16, 14, 18, 2, 5}) {
        // These two keep their brackets, which the fullText test in GetAfaCaseReasonID expects.
        // The row is not the cause number: row 2 holds cause 7.
        items << ((n == 19 || n == 13) ? caseText(n) : GetAfaCaseReason(n, false, false, true));
    }
}

} // namespace onlineinvoice
