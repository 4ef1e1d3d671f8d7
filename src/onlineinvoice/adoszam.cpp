/*
 * Checks Hungarian tax numbers and fills in partner data from the tax authority's taxpayer query.
 * An XML answer is read into TaxpayerData, which becomes one line of text: a status, a bar and
 * tagged values. ValosAdoszamEllenorzes() takes a result of this form apart again, after the
 * offline checks of format and check digit have passed, and AdoszambolCimkitoltes() uses it to
 * complete the empty fields of a partner. Tokentesztbeall() stands apart and tries out typed
 * credentials with a token request.
 */
#include "adoszam.h"

#include "common/lookups.h"
#include "messages/messages.h"
#include "navunit.h"
#include "navvaluetypes.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace onlineinvoice {
namespace {

// Replaces the first match alone, whereas QString::replace() with two strings would change every
// one. Text without a match comes back unchanged.
QString
firstReplaced(QString text, const QString& what, const QString& with, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    const qsizetype at = text.indexOf(what, 0, cs);
    if (at >= 0) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// A missing parent node gives an empty string, so callers need not test it.
QString childText(const pugi::xml_node& from, const QString& name)
{
    return from ? NavXml::text(NavXml::first(from, name)) : QString();
}

bool hasDigit(const QString& text)
{
    for (const QChar c : text) {
        if (c.isDigit()) {
            return true;
        }
    }
    return false;
}

// The text between "<tag>" and "</tag>" of a taxpayer result; the values are plain text
// there, not XML, so a "<" in a name does not end it early.
QString taggedValue(const QString& result, const QString& tag)
{
    const QString open = u'<' + tag + u'>';
    const qsizetype start = result.indexOf(open);
    if (start < 0) {
        return {};
    }
    // Skips the opening tag: with tag "nev" the value starts five characters after the match. If
    // either tag is missing, the result is empty.
    const qsizetype from = start + open.size();
    const qsizetype end = result.indexOf(u"</"_s + tag + u'>', from);
    return end < 0 ? QString() : result.mid(from, end - from);
}

} // namespace

// Builds the name shown for a taxpayer, preferring the short name unless it is blank. Company
// forms are shortened step by step, and each step works on the result of the one before.
// CegformaReplace() handles a form at the very end without a period, the following replacement the
// one with a period. So "MINTA KFT" and "MINTA KFT." both become "MINTA Kft.".
QString taxpayerName(const QString& shortName, const QString& longName, const QString& incorporation)
{
    QString n = shortName.trimmed().isEmpty() ? longName : shortName;
    // Done first, because the long forms below are searched with single spaces and a doubled one
    // would prevent the match.
    n.replace(u"  "_s, u" "_s);
    n = TNavUnit::CegformaReplace(n, u"Kft"_s);
    n = firstReplaced(n, u" KFT."_s, u" Kft."_s);
    // The comparison is case sensitive and covers several spellings of the same form: "MINTA
    // KORLÁTOLT FELELŐSSÉGŰ TÁRSASÁG" becomes "MINTA Kft.".
    for (const QString& f : {u"KORLÁTOLT FELELŐSSÉGŰ TÁRSASÁG"_s,
                             u"KORLÁTOLT FELELŐSSÉGÜ TÁRSASÁG"_s,
                             u"KORLÁTOLT FELELÖSSÉGÜ TÁRSASÁG"_s,
                             u"KORL. FEL. TÁRS."_s,
                             u"KORL.FEL.TÁRS."_s}) {
        n = firstReplaced(n, f, u"Kft."_s);
    }
    n = TNavUnit::CegformaReplace(n, u"Bt"_s);
    n = firstReplaced(n, u" BT."_s, u" Bt."_s);
    n = firstReplaced(n, u"BETÉTI TÁRSASÁG"_s, u"Bt."_s);
    n = firstReplaced(n, u"BETÉTI TÁRSASÉG"_s, u"Bt."_s);
    n = TNavUnit::CegformaReplace(n, u"Nyrt"_s);
    n = firstReplaced(n, u" NYRT."_s, u" Nyrt."_s);
    n = firstReplaced(n, u"NYILVÁNOSAN MŰKÖDŐ RÉSZVÉNYTÁRSASÁG"_s, u"Nyrt."_s);
    n = TNavUnit::CegformaReplace(n, u"Zrt"_s);
    n = firstReplaced(n, u" ZRT."_s, u" Zrt."_s);
    n = firstReplaced(n, u"ZÁRTKÖRŰEN MŰKÖDŐ RÉSZVÉNYTÁRSASÁG"_s, u"Zrt."_s);
    n = TNavUnit::CegformaReplace(n, u"Kkt"_s);
    n = firstReplaced(n, u" KKT."_s, u" Kkt."_s);
    n = firstReplaced(n, u"KÖZKERESETI TÁRSASÁG"_s, u"Kkt."_s);
    n = firstReplaced(n, u"EGYÉNI CÉG"_s, u"e.c."_s);
    n = firstReplaced(n, u"ÁLTAL KÉPVISELT CSOPORTOS ÁFA"_s, QString());
    // Comes after the removal of the VAT group wording, which can leave a space at the end, and
    // before the suffix, which brings its own space.
    n = n.trimmed();
    if (incorporation.trimmed().compare(u"SELF_EMPLOYED"_s, Qt::CaseInsensitive) == 0) {
        n += u" e.v."_s;
    }
    return n;
}

// Joins the address parts into one line. Street FŐ, category UTCA, number 12, building B,
// staircase 2, floor 3 and door 5 first give "FŐ UTCA 12/B. 2 lh. 3. em.5.", and the replacements
// at the end turn this into "FŐ U. 12/B. 2 lh. 3. em. 5.".
QString streetAddress(const TaxpayerAddress& a)
{
    QString s = a.streetName;
    const QString category = a.publicPlaceCategory;
    // With the category "N/A" the number, building, staircase, floor and door are left out and the
    // street name stands alone, with a period added if it ends in a digit. A category of "." is
    // merely not printed; the other parts still follow.
    if (category.toUpper() != u"N/A"_s) {
        if (category != u"."_s) {
            s += u' ' + category;
        }
        const QString number = a.number.trimmed();
        const QString building = a.building.trimmed();
        const QString staircase = a.staircase.trimmed();
        const QString floor = a.floor.trimmed();
        const QString door = a.door.trimmed();
        if (!number.isEmpty()) {
            s += u' ' + number;
            // The period closes the number and building together, as in "12/B.", and is not
            // doubled if the data already has one.
            if (!building.isEmpty()) {
                s += u'/' + building;
                if (!building.endsWith(u'.')) {
                    s += u'.';
                }
            } else if (!number.endsWith(u'.')) {
                s += u'.';
            }
        } else if (!building.isEmpty()) {
            s += u' ' + building + u" ép."_s;
        }
        if (!staircase.isEmpty()) {
            s += u' ' + staircase;
            bool named = false;
            // A staircase that already names itself in one of these capitalised forms gets no "
            // lh." behind it.
            for (const QString& w : {u"LÉPCSŐHÁZ"_s, u"LHÁZ"_s, u"LPH"_s, u"LCSH"_s, u"LH"_s, u"LP"_s}) {
                named = named || staircase.contains(w);
            }
            if (!named) {
                s += u" lh."_s;
            }
        }
        if (!floor.isEmpty()) {
            s += u' ' + floor;
            // Only a floor with a digit gets the ending: "3" becomes "3. em.", while a word such
            // as "FSZT" stays as it is.
            if (hasDigit(floor)) {
                if (!floor.endsWith(u'.')) {
                    s += u'.';
                }
                s += u" em."_s;
            }
        }
        if (!door.isEmpty()) {
            // The separator depends on what precedes the door: a space without a floor, a slash
            // after "FSZT" to give "FSZT/5.", and nothing after a period, because the spacing step
            // below inserts the space there.
            if (floor.isEmpty()) {
                s += u' ' + door;
            } else if (!s.endsWith(u'.')) {
                s += u'/' + door;
            } else {
                s += door;
            }
            if (!door.endsWith(u'.')) {
                s += u'.';
            }
        }
    } else if (!s.isEmpty() && s.back().isDigit()) {
        s += u'.';
    }
    const QString lot = a.lotNumber.trimmed();
    if (!lot.isEmpty()) {
        s += u' ' + lot + u" HRSZ."_s;
    }
    // First every period gets a space behind it, then the doubled spaces this causes are reduced.
    s.replace(u"."_s, u". "_s);
    s.replace(u"  "_s, u" "_s);
    s = firstReplaced(s, u" U "_s, u" U. "_s, Qt::CaseInsensitive);
    // Needs a space on both sides, so "FŐ UTCA 12." is shortened but a line that ends in "UTCA"
    // keeps the word.
    s = firstReplaced(s, u" UTCA "_s, u" U. "_s, Qt::CaseInsensitive);
    return s.trimmed();
}

// Collects the fields of a taxpayer answer. The validity is trimmed and put in upper case here,
// because taxpayerResultText() compares it with "TRUE" and "FALSE" exactly.
TaxpayerData readTaxpayer(const NavXml& answer)
{
    TaxpayerData t;
    const pugi::xml_node doc = answer.document();
    t.validity = answer.text(u"taxpayerValidity"_s).trimmed().toUpper();
    t.vatCode = answer.text(u"vatCode"_s);
    t.countyCode = answer.text(u"countyCode"_s);
    t.name = taxpayerName(
        answer.text(u"taxpayerShortName"_s), answer.text(u"taxpayerName"_s), answer.text(u"incorporation"_s));
    const pugi::xml_node item = NavXml::first(doc, u"taxpayerAddressItem"_s);
    // Looks at the first address item alone and accepts it only as headquarters; otherwise the
    // address stays empty. The parts are looked up below this item, so elements of the same name
    // elsewhere in the answer are not picked up.
    if (item && childText(item, u"taxpayerAddressType"_s).trimmed().compare(u"HQ"_s, Qt::CaseInsensitive) == 0) {
        TaxpayerAddress& a = t.address;
        a.countryCode = childText(item, u"countryCode"_s);
        a.postalCode = childText(item, u"postalCode"_s);
        a.city = childText(item, u"city"_s);
        a.streetName = childText(item, u"streetName"_s);
        a.publicPlaceCategory = childText(item, u"publicPlaceCategory"_s);
        a.number = childText(item, u"number"_s);
        a.building = childText(item, u"building"_s);
        a.staircase = childText(item, u"staircase"_s);
        a.floor = childText(item, u"floor"_s);
        a.door = childText(item, u"door"_s);
        a.lotNumber = childText(item, u"lotNumber"_s);
    }
    t.message = answer.text(u"message"_s);
    // Searched in the raw XML of the whole answer, since the sentence is not tied to one element
    // here.
    t.endpointDown = NavXml::innerXml(doc).contains(u"the endpoint is currently down"_s, Qt::CaseInsensitive);
    return t;
}

// Codes the verdict before the bar: "-1" for no validity in the answer, "0" for FALSE, "1" for
// TRUE with the data behind it. Any other validity gives an empty string.
QString taxpayerResultText(const TaxpayerData& t)
{
    QString r;
    if (t.validity.isEmpty()) {
        r = u"-1|"_s;
    } else if (t.validity == u"FALSE"_s) {
        r = u"0|"_s;
    } else if (t.validity == u"TRUE"_s) {
        QString city = t.address.city;
        // Text after the city name is cut off: "Budapest XI." becomes "BUDAPEST".
        if (city.left(8).toUpper() == u"BUDAPEST"_s) {
            city = u"BUDAPEST"_s;
        }
        // The tag names have to match those that ValosAdoszamEllenorzes() looks up; a renamed tag
        // would silently give an empty field there.
        r = u"1|<vatcode>"_s + t.vatCode + u"</vatcode><countycode>"_s + t.countyCode + u"</countycode><nev>"_s + t.name
            + u"</nev><orszag>"_s + GetCountryFromISO(t.address.countryCode) + u"</orszag><irsz>"_s
            + t.address.postalCode + u"</irsz><varos>"_s + city + u"</varos><cim>"_s + streetAddress(t.address)
            + u"</cim>"_s;
    }
    // The service says so when it cannot judge: no verdict then, not "does not exist".
    if ((r.isEmpty() || r == u"-1|"_s) && !t.message.trimmed().isEmpty() && t.endpointDown) {
        r.clear();
    }
    return r;
}

QString taxpayerResultText(const NavXml& answer)
{
    return taxpayerResultText(readTaxpayer(answer));
}

} // namespace onlineinvoice

using namespace onlineinvoice;

// Tests the check digit of a tax number. Everything but digits is ignored, and of eleven digits
// the first eight count; any other length fails.
bool TNavUnit::AdoszamCDVEllenorzes(const QString& number)
{
    QString digits;
    for (const QChar c : number) {
        if (c.isDigit()) {
            digits += c;
        }
    }
    if (digits.size() == 11) {
        digits.truncate(8);
    }
    if (digits.size() != 8) {
        return false;
    }
    static const int weights[] = {9, 7, 3, 1, 9, 7, 3};
    int sum = 0;
    for (int i = 0; i < 7; ++i) {
        sum += weights[i] * digits.at(i).digitValue();
    }
    // The check digit brings the weighted sum up to a multiple of ten. For 1234567 the sum is
    // 9+14+9+4+45+42+21 = 144, so the digit must be 6 and 12345676 passes. A remainder of zero is
    // handled apart, because 10 is not a digit.
    const int check = sum % 10 == 0 ? 0 : 10 - sum % 10;
    return digits.at(7).digitValue() == check;
}

// Judges by form whether a number can be Hungarian: no slash, backslash or letter, and 8 or 11
// digits. Hyphens and other characters are not counted.
bool TNavUnit::IsMagyarAdoszam(const QString& number, const QString& country)
{
    if (number.contains(u'/') || number.contains(u'\\')) {
        return false;
    }
    int digits = 0;
    for (const QChar c : number) {
        if (c.isLetter()) {
            return false;
        }
        if (c.isDigit()) {
            ++digits;
        }
    }
    if (digits != 8 && digits != 11) {
        return false;
    }
    const QString c = country.trimmed();
    // A foreign number can happen to have the same count of digits, so with a foreign country the
    // check digit must fit too. With a domestic or blank country the form is enough.
    if (!c.isEmpty() && !common::BelfoldiOrszag(c)) {
        return AdoszamCDVEllenorzes(number);
    }
    return true;
}

QString TNavUnit::CegformaReplace(const QString& name, const QString& form)
{
    // The space belongs to the ending, so a word that merely ends in the same letters is not cut.
    // The match is case sensitive and works on the capitalised form: "MINTA BT" with form "Bt"
    // gives "MINTA Bt.".
    const QString ending = u' ' + form.toUpper();
    if (!name.endsWith(ending)) {
        return name;
    }
    return name.left(name.size() - ending.size()) + u' ' + form + u'.';
}

// Checks a number offline first and asks the service only if that succeeded, online is set and the
// connection could be prepared. Otherwise cim holds just the offline verdict in Valos. The silent
// flag suppresses the warnings, not the verdict.
void TNavUnit::ValosAdoszamEllenorzes(
    const QString& number, bool online, bool silent, bool stripHU, TNAVAdoszambolCim& cim)
{
    // Clears whatever the caller's structure held, so no name or address of an earlier number can
    // remain.
    cim = TNAVAdoszambolCim();
    cim.Valos = true;
    const auto warn = [&](const QString& text) {
        if (!silent) {
            platform::messages().warning(text);
        }
    };
    QString n = number;
    n.remove(u'-');
    // Ten characters are "HU" and eight digits: "HU12345676" becomes "12345676". A longer number
    // with the prefix is not cut and fails the length test.
    if (stripHU && n.size() == 10 && n.left(2).compare(u"HU"_s, Qt::CaseInsensitive) == 0) {
        n.remove(0, 2);
    }
    const QString form = u"A megadott adószám ("_s + number + u") formátuma alapján nem magyar adóalanyhoz tartozik!"_s;
    if (n.size() != 8 && n.size() != 11) {
        cim.Valos = false;
        warn(form);
    } else if (!IsMagyarAdoszam(n.left(8).toUpper())) {
        cim.Valos = false;
        warn(form);
    } else if (!AdoszamCDVEllenorzes(n)) {
        cim.Valos = false;
        warn(u"A megadott adószám ("_s + number + u") nem valódi!"_s);
    }
    if (!cim.Valos || !online || !FuncTAXPOSTInit(silent)) {
        return;
    }
    // The query takes just the first eight digits, even when eleven were given.
    const QString core = n.left(8);
    const QString result = FuncTAXPOST(u"queryTaxpayer"_s, core, core, 0, silent);
    // The status is the text before the bar. A communication error or a result without a bar
    // leaves it empty, which counts as no verdict.
    const qsizetype bar = result.indexOf(u'|');
    const QString status = result == u"COMMUNICATION_ERROR"_s || bar < 0 ? QString() : result.left(bar);
    // A number the service did not judge is not rejected.
    cim.Valos = status == u"1"_s || status.isEmpty();
    // A number without a verdict gets here too; a tag that is not found simply leaves its field
    // empty.
    if (cim.Valos) {
        cim.AdozoNev = taggedValue(result, u"nev"_s);
        cim.AdozoOrszag = taggedValue(result, u"orszag"_s);
        cim.AdozoIrsz = taggedValue(result, u"irsz"_s);
        cim.AdozoVaros = taggedValue(result, u"varos"_s);
        cim.AdozoCim = taggedValue(result, u"cim"_s);
        cim.Vatcode = taggedValue(result, u"vatcode"_s);
        cim.Countycode = taggedValue(result, u"countycode"_s);
    }
    if (status == u"-1"_s) {
        warn(u"NAV online ellenőrzés alapján a megadott adószám ("_s + number + u") nem létezik!"_s);
    } else if (status == u"0"_s) {
        warn(u"NAV online ellenőrzés alapján a megadott adószám ("_s + number + u") nem érvényes!"_s);
    } else if (status.isEmpty()) {
        warn(u"A NAV online adószám ellenőrző szolgáltatás jelenleg nem elérhető!"_s);
    }
}

// Completes a partner from the tax number. An empty result means that no lookup was attempted, "0"
// that it failed or the number was refused, "1" that cim.Valos held, which includes a number the
// service did not judge.
void TNavUnit::AdoszambolCimkitoltes(QString& result,
                                     QString& taxNumber,
                                     QString& name,
                                     QString& country,
                                     QString& postalCode,
                                     QString& city,
                                     QString& address,
                                     const QString& caption,
                                     bool force)
{
    result.clear();
    if (!common::BelfoldiOrszag(country)) {
        return;
    }
    QString number = taxNumber.trimmed();
    number.remove(u'-');
    if (number.size() != 8 && number.size() != 11) {
        return;
    }
    // The address counts as empty only if postal code, city and street are all blank. One given
    // part is enough to keep the lookup from mixing two addresses.
    const bool addressEmpty = postalCode.trimmed().isEmpty() && city.trimmed().isEmpty() && address.trimmed().isEmpty();
    if (!name.trimmed().isEmpty() && !addressEmpty) {
        return;
    }
    try {
        // Without a configured user there is nothing to ask with. Settings that cannot be read are
        // treated the same way: the method ends quietly with an empty result.
        if (m_settings(u"NAVONLINE-USER"_s, QString()).isEmpty()) {
            return;
        }
        // The automatic check can be switched off by this setting; force overrides it.
        if (!force && m_settings(u"NAVONLINE-VEVOTAXCHECKINV"_s, u"1"_s) != u"1"_s) {
            return;
        }
    } catch (const std::exception&) {
        return;
    }
    // From here on a lookup counts as attempted, and "0" stands until a valid number replaces it.
    result = u"0"_s;
    // Ends the indicator in its destructor, so it also goes away when the lookup throws. The
    // indicator may be null.
    struct Busy
    {
        NavBusyIndicator* indicator;
        ~Busy()
        {
            if (indicator) {
                indicator->end();
            }
        }
    } busy{m_busyIndicator};
    if (busy.indicator) {
        busy.indicator->begin(caption.isEmpty() ? u"Online adószám ellenőrzés..."_s : caption + u"..."_s);
    }
    try {
        TNAVAdoszambolCim cim;
        // A given caption makes the check silent, and the handler below keeps to the same rule.
        ValosAdoszamEllenorzes(number, true, !caption.isEmpty(), false, cim);
        if (cim.Valos) {
            result = u"1"_s;
            if (name.trimmed().isEmpty()) {
                name = cim.AdozoNev;
            }
            if (addressEmpty) {
                country = cim.AdozoOrszag;
                postalCode = cim.AdozoIrsz;
                city = cim.AdozoVaros;
                address = cim.AdozoCim;
            }
            const QString trimmed = taxNumber.trimmed();
            // Extends a bare eight-digit number when both codes have the expected length: 12345676
            // with code 2 and county 42 becomes "12345676-2-42". An eleven-digit number stays as
            // typed.
            if (trimmed.size() == 8 && cim.Vatcode.trimmed().size() == 1 && cim.Countycode.trimmed().size() == 2) {
                taxNumber = trimmed + u'-' + cim.Vatcode.trimmed() + u'-' + cim.Countycode.trimmed();
            }
        }
    } catch (const std::exception&) {
        result = u"0"_s;
        if (caption.isEmpty()) {
            platform::messages().warning(u"Az online adószám ellenőrzése nem sikerült!"_s);
        }
    }
}

// Tries the given credentials with a token request. Returns 0 when no token came back, 1 when the
// answer is longer than 50 characters or contains an unexpected character, and 2 when it has the
// form of a token.
int TNavUnit::Tokentesztbeall(const QString& taxNumber,
                              const QString& login,
                              const QString& password,
                              const QString& signingKey,
                              const QString& exchangeKey)
{
    // The typed values serve this one request; the loaded credentials come back afterwards.
    struct Saved
    {
        TNavUnit& unit;
        QString tax = unit.CegAdoszam, user = unit.TechFelhasznalo, pass = unit.TechJelszo, sign = unit.XmlAlairoKulcs,
                exch = unit.XmlCsereKulcs;
        ~Saved()
        {
            unit.CegAdoszam = tax;
            unit.TechFelhasznalo = user;
            unit.TechJelszo = pass;
            unit.XmlAlairoKulcs = sign;
            unit.XmlCsereKulcs = exch;
        }
    } saved{*this};
    // Must follow the construction of saved, which copies the old values at that moment. Its
    // destructor restores them on every return and also on an exception.
    CegAdoszam = taxNumber;
    TechFelhasznalo = login;
    TechJelszo = password;
    XmlAlairoKulcs = signingKey;
    XmlCsereKulcs = exchangeKey;
    loadFileSettings();
    const QString token = FuncTAXPOST(u"tokenExchange"_s, QString(), u"TESZTBEALL"_s, 0, false);
    if (token.isEmpty() || token == u"COMMUNICATION_ERROR"_s) {
        return 0;
    }
    if (token.size() > 50) {
        return 1;
    }
    for (const QChar c : token) {
        const char16_t u = c.unicode();
        // Compares code ranges because QChar's letter test would also accept accented letters.
        const bool allowed =
            (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-';
        if (!allowed) {
            return 1;
        }
    }
    return 2;
}
