/*
 * Turns the service's invoice digests and invoice documents into plain structures, and holds the
 * date checks and money helpers of the import. parseDigests produces header rows from an answer;
 * such a row later goes into parseInvoice together with the XML of its invoice, where its
 * currency, exchange rate and batch index steer the reading. Both take the same direction code,
 * which decides whether the supplier or the customer is the partner. Money is computed in integer
 * units of a ten-thousandth, with 128-bit intermediates, so that each result is rounded at a known
 * place.
 */
#include "szamlaimport.h"

#include "afacase.h"
#include "common/dates.h"
#include "navvaluetypes.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using common::Money;

namespace onlineinvoice {
namespace {

// Finds the first element of that name at any depth below from. A null from or a missing element
// gives an empty string, so lookups can be chained without checks between them.
QString textOf(const pugi::xml_node& from, const QString& name)
{
    return from ? NavXml::text(NavXml::first(from, name)) : QString();
}

QString oneLine(const pugi::xml_node& from, const QString& name)
{
    return singleLine(textOf(from, name)).trimmed();
}

bool isTrue(const QString& text)
{
    const QString t = text.trimmed();
    return t.compare(u"TRUE"_s, Qt::CaseInsensitive) == 0 || t == u"1"_s;
}

// A number of the answer, either decimal mark; an empty text is 0. Junk is no number.
struct Number
{
    Money value;
    bool ok = true;
};
Number numberOf(const QString& text)
{
    const QString t = text.trimmed();
    // A missing element also arrives here as empty text, so an absent amount counts as 0 with ok
    // still true.
    if (t.isEmpty()) {
        return {};
    }
    Number n;
    n.value = Money::fromDecimalText(t, &n.ok);
    return n;
}

// a / b rounded half away from zero to hundredths, as ten-thousandths.
Money hundredths(__int128 numerator, __int128 denominator)
{
    // The sign is set aside and the division done on magnitudes, which makes halves round away
    // from zero on both sides: 5 / 2 gives 3 and -5 / 2 gives -3, returned as 300 and -300 units
    // (0.03 and -0.03). The denominator must not be zero.
    const bool neg = (numerator < 0) != (denominator < 0);
    const __int128 an = numerator < 0 ? -numerator : numerator;
    const __int128 ad = denominator < 0 ? -denominator : denominator;
    __int128 q = an / ad;
    if ((an % ad) * 2 >= ad) {
        ++q;
    }
    return Money::fromUnits(static_cast<std::int64_t>(neg ? -q : q) * 100);
}

// The VAT case of a line without a rate, the first match winning.
int vatCaseOfLine(const pugi::xml_node& line)
{
    // An exemption with some text in it decides the case at once. A missing or UNKNOWN code
    // becomes AAM, so the lookup still gets a usable code.
    const pugi::xml_node exemption = NavXml::first(line, u"vatExemption"_s);
    if (exemption && !NavXml::text(exemption).trimmed().isEmpty()) {
        QString code = textOf(exemption, u"case"_s).trimmed().toUpper();
        if (code.isEmpty() || code == u"UNKNOWN"_s) {
            code = u"AAM"_s;
        }
        return GetAfaCaseReasonID(QString(), code);
    }
    // This element is accepted in two shapes. A plain flag such as "true" means ATK; otherwise a
    // case code is looked for inside it, with UNKNOWN also read as ATK.
    const pugi::xml_node outOfScope = NavXml::first(line, u"vatOutOfScope"_s);
    if (outOfScope && !NavXml::text(outOfScope).trimmed().isEmpty()) {
        if (isTrue(NavXml::text(outOfScope))) {
            return GetAfaCaseReasonID(QString(), u"ATK"_s);
        }
        QString code = textOf(outOfScope, u"case"_s).trimmed().toUpper();
        if (code == u"UNKNOWN"_s) {
            code = u"ATK"_s;
        }
        return code.isEmpty() ? 0 : GetAfaCaseReasonID(QString(), code);
    }
    if (isTrue(textOf(line, u"vatDomesticReverseCharge"_s))) {
        return GetAfaCaseReasonID(QString(), u"FAD"_s);
    }
    // The indicator's own text, in upper case, is the code to look up, unlike the flags before and
    // after it, which stand for a fixed code.
    const QString margin = textOf(line, u"marginSchemeIndicator"_s).trimmed();
    if (!margin.isEmpty()) {
        return GetAfaCaseReasonID(QString(), margin.toUpper());
    }
    if (isTrue(textOf(line, u"noVatCharge"_s))) {
        return GetAfaCaseReasonID(QString(), u"NFA"_s);
    }
    if (!textOf(line, u"vatAmountMismatch"_s).trimmed().isEmpty()) {
        return GetAfaCaseReasonID(QString(), u"NFA"_s);
    }
    return 0;
}

QString cut(const QString& text, int length)
{
    return text.size() > length ? text.left(length) : text;
}

} // namespace

// The order matters: both issue dates are known to be present before they are compared, and the
// user is told of one problem at a time. No value means that the period may be queried.
std::optional<ImportHiba>
Ellenorzesok(const QDate& kelttol, const QDate& keltig, const QDate& teljesitestol, const QDate& teljesitesig)
{
    const QString zaro = u"Az időszak záró dátuma nem lehett korábbi, mint a kezdő dátum!"_s;
    if (kelttol.isNull()) {
        return ImportHiba{u"Kérem, adja az időszak kezdő dátumát!"_s, ImportDatum::Kelttol};
    }
    if (keltig.isNull()) {
        return ImportHiba{u"Kérem, adja az időszak záró dátumát!"_s, ImportDatum::Keltig};
    }
    if (kelttol < importKezdete) {
        return ImportHiba{u"Az időszak kezdő dátuma nem lehet korábbi, mint "_s
                              + importKezdete.toString(u"yyyy.MM.dd."_s) + u"!"_s,
                          ImportDatum::Kelttol};
    }
    if (keltig < kelttol) {
        return ImportHiba{zaro, ImportDatum::Keltig};
    }
    // daysTo leaves out the first day, so 34 stands for 35 calendar days: 1 January to 4 February
    // is accepted, 1 January to 5 February is refused.
    if (kelttol.daysTo(keltig) > 34) {
        return ImportHiba{
            u"A NAV szerver korlátozatása miatt nem kérdezhet le egyszerre 35 napnál hosszabb időszakot!"_s,
            ImportDatum::Keltig};
    }
    // An empty "to" counts as day 0, before any "from".
    if (!teljesitestol.isNull() && (teljesitesig.isNull() || teljesitesig < teljesitestol)) {
        return ImportHiba{zaro, ImportDatum::Teljesitesig};
    }
    return std::nullopt;
}

QString importDatumErtek(const QDate& date)
{
    return date.isNull() ? u"0"_s : QString::number(common::NapSzam(date));
}

// Counts from 30 December 1899, so "44197" reads as 1 January 2021. Zero, a negative number or
// text that is no number gives a null date, which matches the "0" written for an empty one.
QDate importDatumOlvas(const QString& value)
{
    bool ok = false;
    const int day = value.trimmed().toInt(&ok);
    return ok && day > 0 ? QDate(1899, 12, 30).addDays(day) : QDate();
}

Money mulRound2(Money a, Money b)
{
    // Both factors carry four decimals, so their product carries eight, and dividing by a million
    // leaves hundredths. 1.5 × 0.05 is 15000 × 500 = 7500000, which gives 7.5 hundredths and
    // rounds to 0.08.
    return hundredths(static_cast<__int128>(a.units()) * b.units(), __int128(1000000));
}

Money divRound2(Money a, Money b)
{
    // The scales of a and b cancel out, and the factor 100 makes the quotient hundredths: 10 / 3
    // gives 333, that is 3.33. b must not be zero.
    return hundredths(static_cast<__int128>(a.units()) * 100, b.units());
}

DigestPage parseDigests(const NavXml& answer, const QString& direction)
{
    DigestPage page;
    const bool incoming = direction == u"B"_s;
    for (const pugi::xml_node& d : NavXml::all(answer.document(), u"invoiceDigest"_s)) {
        core::LetoltottSzamlaFej r;
        r.ADOSZAM = oneLine(d, incoming ? u"supplierTaxNumber"_s : u"customerTaxNumber"_s);
        // Trimmed once more after the cut, because cutting may leave a space at the end.
        r.UGYFELNEV = cut(oneLine(d, incoming ? u"supplierName"_s : u"customerName"_s), importNameLength).trimmed();
        r.BIZONYLATSZAM = textOf(d, u"invoiceNumber"_s);
        // A missing, unreadable or negative index becomes 0, the value of a row that belongs to no
        // batch position.
        r.BATCHINDEX = std::max(0, textOf(d, u"batchIndex"_s).trimmed().toInt());
        // An overlong number is reported and its digest skipped instead of being cut, since a
        // shortened number would name a different invoice.
        if (r.BIZONYLATSZAM.size() > importNumberLength) {
            page.tooLong.append(r.BIZONYLATSZAM);
            continue;
        }
        r.FIZETESIMOD = oneLine(d, u"paymentMethod"_s).toUpper();
        r.KELT = common::IsoDatumOlvas(textOf(d, u"invoiceIssueDate"_s).trimmed());
        r.TELJESITES = common::IsoDatumOlvas(textOf(d, u"invoiceDeliveryDate"_s).trimmed());
        r.ESEDEKESSEG = common::IsoDatumOlvas(textOf(d, u"paymentDate"_s).trimmed());
        // The dates fall back in a chain, so the order of these two steps counts: with just an
        // issue date present, delivery takes it first and the payment date then takes it from
        // delivery.
        if (!r.TELJESITES.isValid()) {
            r.TELJESITES = r.KELT;
        }
        if (!r.ESEDEKESSEG.isValid()) {
            r.ESEDEKESSEG = r.TELJESITES;
        }
        r.DEVIZANEM = oneLine(d, u"currency"_s).toUpper();
        r.NETTO = numberOf(textOf(d, u"invoiceNetAmount"_s)).value;
        r.NETTOBASE = numberOf(textOf(d, u"invoiceNetAmountHUF"_s)).value;
        r.AFA = numberOf(textOf(d, u"invoiceVatAmount"_s)).value;
        r.AFABASE = numberOf(textOf(d, u"invoiceVatAmountHUF"_s)).value;
        if (r.DEVIZANEM == u"HUF"_s || r.DEVIZANEM == u"FT"_s) {
            r.ARFOLYAM = Money::forint(1);
        } else if (!r.NETTO.isZero()) {
            // The rate follows from the two net totals: 35000 HUF for 100 EUR gives 350. With a
            // net of zero there is nothing to divide by; parseInvoice reads the rate from the
            // invoice when the row has a zero one.
            r.ARFOLYAM = r.NETTOBASE.mulDiv(10000, r.NETTO.units());
        }
        page.rows.append(r);
    }
    return page;
}

// Returns early with failure set when the document, the batch element or a VAT content is
// unusable. An amount that is no number is reported at the end instead, with the lines already
// filled, so callers must look at failure before using the rest.
NavInvoiceData parseInvoice(const QByteArray& xml,
                            const QString& version,
                            const QString& direction,
                            const core::LetoltottSzamlaFej& row)
{
    NavInvoiceData d;
    NavXml doc;
    if (xml.trimmed().isEmpty() || !doc.parse(xml)) {
        d.failure = u"A számla adatai nem olvashatók."_s;
        return d;
    }
    // A document that modifies several invoices holds one invoice element for each, each
    // with its own reference and lines: the row's own element is read, by its batch index.
    pugi::xml_node root = doc.document();
    const QList<pugi::xml_node> batch = NavXml::all(root, u"batchInvoice"_s);
    if (!batch.isEmpty()) {
        // Cleared first, so that a null root after the loop means that no element carried the
        // wanted index.
        root = pugi::xml_node();
        for (const pugi::xml_node& element : batch) {
            bool numeric = false;
            const int index = textOf(element, u"batchIndex"_s).trimmed().toInt(&numeric);
            // toInt gives 0 for missing or bad text, which would match a row with index 0; hence
            // the separate numeric check.
            if (numeric && index == row.BATCHINDEX) {
                root = NavXml::first(element, u"invoice"_s);
                break;
            }
        }
        if (!root) {
            d.failure =
                u"A több számlát módosító okiratban nincs a(z) "_s + QString::number(row.BATCHINDEX) + u". számla."_s;
            return d;
        }
    }
    const auto invoiceText = [&root](const QString& name) { return textOf(root, name); };
    const bool huf = row.DEVIZANEM == u"HUF"_s;
    const bool oldVersion = version == u"1.0"_s || version == u"1.1"_s;
    bool ok = true;
    // Collects the outcome of the conversions in ok, so that one bad number anywhere marks the
    // invoice at the end without a check after each call.
    const auto number = [&ok](const QString& text) {
        const Number n = numberOf(text);
        ok = ok && n.ok;
        return n.value;
    };

    if (row.ARFOLYAM.isZero()) {
        d.exchangeRate = number(invoiceText(u"exchangeRate"_s));
    }
    d.cashAccounting = isTrue(invoiceText(u"cashAccountingIndicator"_s));
    pugi::xml_node party;
    if (direction == u"B"_s) {
        party = NavXml::first(root, u"supplierInfo"_s);
        d.vatStatus = u"DOMESTIC"_s;
        const QString original = invoiceText(u"originalInvoiceNumber"_s).trimmed();
        if (!original.isEmpty()) {
            d.elozmenyszla = original;
        }
    } else {
        party = NavXml::first(root, u"customerInfo"_s);
        d.vatStatus = textOf(party, u"customerVatStatus"_s).trimmed().toUpper();
        if (d.vatStatus.isEmpty()) {
            d.vatStatus = u"DOMESTIC"_s;
        }
        if (d.vatStatus == u"PRIVATE_PERSON"_s) {
            d.ugyfelnev = u"Magánszemély"_s;
        } else if (d.vatStatus == u"OTHER"_s) {
            // A third-state tax id goes before a community VAT number. The status is replaced by
            // the kind of id found, and stays OTHER when neither is present.
            const QString third = textOf(party, u"thirdStateTaxId"_s).trimmed();
            const QString community = textOf(party, u"communityVatNumber"_s).trimmed();
            if (!third.isEmpty()) {
                d.adoszam = third;
                d.vatStatus = u"THIRDSTATETAXID"_s;
            } else if (!community.isEmpty()) {
                d.adoszam = community;
                d.vatStatus = u"COMMUNITYVATNUMBER"_s;
            }
        }
    }
    if (d.vatStatus != u"PRIVATE_PERSON"_s) {
        const pugi::xml_node address =
            NavXml::first(party, direction == u"B"_s ? u"supplierAddress"_s : u"customerAddress"_s);
        // An address element without text counts as no address, and hasAddress stays false.
        if (address && !NavXml::text(address).trimmed().isEmpty()) {
            d.hasAddress = true;
            d.orszag = GetCountryFromISO(oneLine(address, u"countryCode"_s));
            d.irsz = oneLine(address, u"postalCode"_s);
            d.varos = oneLine(address, u"city"_s);
            const QString detail = oneLine(address, u"additionalAddressDetail"_s);
            if (!detail.isEmpty()) {
                d.cim = detail;
            } else {
                // Without a single-field address the parts are joined, for example "Fő", "utca"
                // and "12" into "Fő utca 12."
                d.cim = oneLine(address, u"streetName"_s) + u' ' + oneLine(address, u"publicPlaceCategory"_s);
                const QString no = oneLine(address, u"number"_s);
                if (!no.isEmpty()) {
                    d.cim += u' ' + no + u'.';
                }
            }
        }
    }

    d.simplified = invoiceText(u"invoiceCategory"_s).trimmed().toUpper() == u"SIMPLIFIED"_s;
    const pugi::xml_node lines = NavXml::first(root, u"invoiceLines"_s);
    for (const pugi::xml_node& line : NavXml::children(lines, u"line"_s)) {
        if (NavXml::text(line).trimmed().isEmpty()) {
            continue;
        }
        NavInvoiceLine l;
        l.termeknev = oneLine(line, u"lineDescription"_s);
        l.eloleg = isTrue(textOf(line, u"advanceIndicator"_s));
        l.mee = unitOfMeasure(textOf(line, u"unitOfMeasure"_s), textOf(line, u"unitOfMeasureOwn"_s));
        const QString quantity = textOf(line, u"quantity"_s).trimmed();
        // A line without a quantity counts as one piece.
        l.mennyiseg = quantity.isEmpty() ? Money::forint(1) : number(quantity);
        if (d.simplified) {
            const bool earlyContent = oldVersion || version == u"2.0"_s;
            const QString content = textOf(line, earlyContent ? u"lineVatContent"_s : u"vatContent"_s).trimmed();
            // The element names depend on the version: the separate HUF gross is read for forint
            // invoices of versions other than 1.0 and 1.1.
            const Money gross =
                number(textOf(line,
                              huf && !oldVersion ? u"lineGrossAmountSimplifiedHUF"_s : u"lineGrossAmountSimplified"_s))
                    .rounded(2);
            Money c;
            if (!content.isEmpty()) {
                c = number(content);
                // A content of 1 would make the divisor of the rate below zero.
                if (c == Money::forint(1)) {
                    d.failure = u"Az egyszerűsített számla ÁFA tartalma nem lehet 100%."_s;
                    return d;
                }
                // VAT content is the share of VAT in the gross, and the rate is c / (1 - c). For
                // 0.2126 this is 2126 × 10000 / 7874, about 2700 hundredths, so 27.00 percent.
                const Money rate =
                    c.isZero() ? Money() : hundredths(static_cast<__int128>(c.units()) * 10000, 10000 - c.units());
                l.rate = rate;
                // The rate of a VAT content is a whole percent; 0.1525 gives 17.99 and means 18.
                l.rateKey = QString::number((rate.rounded(0).units()) / 10000);
            } else {
                l.vatCase = vatCaseOfLine(line);
            }
            // The net is what remains of the gross after the rounded VAT, so the two add up again:
            // 1270 with 0.2126 gives 270.00 VAT and 1000.00 net. Without a content c is zero and
            // the whole gross is net.
            l.afa = mulRound2(gross, c);
            l.netto = (gross - l.afa).rounded(2);
        } else {
            const QString percentage = textOf(line, u"vatPercentage"_s).trimmed();
            if (!percentage.isEmpty()) {
                // The service gives the rate as a fraction: 0.27 becomes 27.00 percent and the key
                // "27".
                l.rate = number(percentage).mulDiv(100, 1).rounded(2);
                l.rateKey = QString::number(l.rate->units() / 10000);
            } else {
                l.vatCase = vatCaseOfLine(line);
            }
            l.netto = number(textOf(line, huf && !oldVersion ? u"lineNetAmountHUF"_s : u"lineNetAmount"_s));
            const QString vatText = textOf(line, huf ? u"lineVatAmountHUF"_s : u"lineVatAmount"_s).trimmed();
            if (!l.rate) {
                l.afa = Money();
            } else if (vatText.isEmpty()) {
                // The divisor removes the four decimals of both factors, turns percent into a
                // fraction and leaves hundredths: 1000 at 27 percent gives 27000, or 270.00. The
                // net is rounded after this step, so the VAT comes from the unrounded amount.
                l.afa = hundredths(static_cast<__int128>(l.netto.units()) * l.rate->units(), __int128(100000000));
            } else {
                l.afa = number(vatText);
            }
            l.netto = l.netto.rounded(2);
            l.afa = l.afa.rounded(2);
        }
        // A line is dropped only when it carries nothing: no quantity to speak of and no amount.
        const bool noQuantity = l.mennyiseg.abs() < Money::fromUnits(100);
        if (noQuantity && l.netto.isZero() && l.afa.isZero()) {
            continue;
        }
        d.lines.append(l);
    }
    if (!ok) {
        d.failure = u"A számla egy összege nem szám."_s;
    }
    return d;
}

} // namespace onlineinvoice
