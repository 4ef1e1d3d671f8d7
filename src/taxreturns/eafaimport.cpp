/*
 * Turns the two temporary tables of a computed VAT return into the eÁFA XML, hashes it, compresses
 * it with gzip and saves the result. EAFAImportFajlElkeszitese calls EafaCsomagolas, which calls
 * EafaXml; tempabev and tempabevgyujto must still exist on the connection passed in. EafaXml reads
 * the closing lines first, because the header and the refund block depend on them, then walks the
 * collected items once and groups neighbouring rows. The small converters above it return nullopt
 * for a value they refuse, so the caller picks the default. A refusal travels as text in the
 * package's hiba, a server failure as db::DbError.
 */
#include "eafaimport.h"

#include "abevfeladasbeallrules.h"
#include "common/amounts.h"
#include "common/settings.h"
#include "common/text.h"
#include "db/db.h"
#include "eafakodok.h"
#include "hibakezeles.h"
#include "messages/messages.h"
#include "navcrypto.h"
#include "navunit.h"
#include "navvaluetypes.h"
#include "session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace taxreturns {

namespace {

const QString earBase = u"http://schemas.nav.gov.hu/EAR/2.0/base"_s;
const QString earData = u"http://schemas.nav.gov.hu/EAR/2.0/data"_s;
const QString ntcaCommon = u"http://schemas.nav.gov.hu/NTCA/1.0/common"_s;
const QString xsiNevter = u"http://www.w3.org/2001/XMLSchema-instance"_s;
const QString gaz = u"GAS_THROUGH_THE_NATURAL_GAS_SYSTEM"_s;

// A NULL column becomes a zero amount. Other values go through their decimal text, so with the
// query's high precision setting no amount passes through a double.
Money penz(const QVariant& v)
{
    return v.isNull() ? Money() : Money::fromDecimalText(v.toString());
}

QString egesz(Money m)
{
    return QString::number(Kerekites0(m));
}

// Matches the whole value. The non-capturing group keeps alternatives inside the anchors: without
// it "a|b" would accept anything that starts with a or ends with b. The cache is thread_local, so
// it needs no lock.
bool minta(const QString& pattern, const QString& v)
{
    // Each pattern is compiled once: every item of a year checks its partner's numbers.
    thread_local QHash<QString, QRegularExpression> kesz;
    auto it = kesz.find(pattern);
    if (it == kesz.end()) {
        it = kesz.insert(pattern, QRegularExpression(u"^(?:"_s + pattern + u")$"_s));
    }
    return it->match(v).hasMatch();
}

// The flags say whether letters and digits are wanted: letters alone for country and currency
// codes, digits alone for postcodes and tax numbers, both for account numbers and SWIFT codes.
QString tisztitott(const QString& v, bool betuk, bool szamjegyek)
{
    return common::EkezetMentesites(v, true, betuk, false, szamjegyek);
}

} // namespace

// Writes yyyy-mm-dd with the year raised to minEv when it is earlier; month and day stay. 29
// February becomes the 28th if the resulting year is not a leap year: with minEv 2021, 2020-02-29
// gives 2021-02-28. An invalid date gives an empty string.
QString EafaDatum(int minEv, const QDate& d)
{
    if (!d.isValid()) {
        return {};
    }
    const int ev = std::max(minEv, d.year());
    int nap = d.day();
    if (d.month() == 2 && nap == 29 && !QDate::isLeapYear(ev)) {
        nap = 28;
    }
    return QString::number(ev).rightJustified(4, u'0') + u'-' + QString::number(d.month()).rightJustified(2, u'0')
           + u'-' + QString::number(nap).rightJustified(2, u'0');
}

// The order of the tests matters. Missing numbers are settled first, then the "-" that marks a
// private person, and only then is the number judged as Hungarian or not. A Hungarian number is
// still OTHER when the partner also has a valid community number that does not start with HU.
QString EafaPartnerStatusz(int partnerId, const QString& adoszam, const QString& euAdoszam, const QString& orszag)
{
    if (partnerId == 0) {
        return u"NOT_AVAILABLE"_s;
    }
    if (adoszam.trimmed().isEmpty() && euAdoszam.trimmed().isEmpty()) {
        return u"NOT_AVAILABLE"_s;
    }
    if (adoszam.trimmed() == u"-"_s) {
        return u"PRIVATE_PERSON"_s;
    }
    if (!TNavUnit::IsMagyarAdoszam(adoszam, orszag)) {
        return u"OTHER"_s;
    }
    QString eu;
    onlineinvoice::CommunityVatNumberType(euAdoszam, eu);
    if (!eu.isEmpty()) {
        return eu.left(2).toUpper() == u"HU"_s ? u"DOMESTIC"_s : u"OTHER"_s;
    }
    return u"DOMESTIC"_s;
}

// Trims first and cuts afterwards, so leading spaces do not use up the permitted length. Text of
// nothing but spaces counts as missing, which lets callers supply a placeholder with value_or.
std::optional<QString> EafaSzoveg(const QString& v, int hossz)
{
    const QString t = v.trimmed();
    if (t.isEmpty()) {
        return std::nullopt;
    }
    return t.left(hossz);
}

// Accepts the domestic form of two or three groups of eight digits, or an IBAN. The length limits
// of 15 and 30 apply to the trimmed text as typed, separators included.
std::optional<QString> EafaBelfoldiBankszamla(const QString& v)
{
    const QString t = v.trimmed();
    if (t.size() < 15 || t.size() > 30) {
        return std::nullopt;
    }
    QString ertek;
    // Two groups make 8 + 1 + 8 = 17 characters, three make 8 + 1 + 8 + 1 + 8 = 26. These keep
    // their hyphens; everything else is tried as an IBAN with the separators removed.
    if ((t.size() == 17 && minta(u"[0-9]{8}-[0-9]{8}"_s, t))
        || (t.size() == 26 && minta(u"[0-9]{8}-[0-9]{8}-[0-9]{8}"_s, t))) {
        ertek = t;
    } else {
        const QString c = tisztitott(t, true, true);
        // The size test comes first because the cleaned text can be much shorter than the typed
        // one, even empty, and at(0) and at(1) need characters to read.
        if (c.size() < 15 || !c.at(0).isLetter() || !c.at(1).isLetter()) {
            return std::nullopt;
        }
        ertek = c;
    }
    // What the schema takes of an account number besides.
    if (!minta(u"[0-9]{8}[-][0-9]{8}[-][0-9]{8}|[0-9]{8}[-][0-9]{8}|[A-Z]{2}[0-9]{2}[0-9A-Za-z]{11,30}"_s, ertek)) {
        return std::nullopt;
    }
    return ertek;
}

// Comparing the cleaned length with the typed one refuses a code that lost a character in
// cleaning, instead of quietly sending a shortened one. The pattern takes 6 + 1 + 1 = 8
// characters, or 11 with the optional last three.
std::optional<QString> EafaSwift(const QString& v)
{
    const QString t = v.trimmed();
    const QString c = tisztitott(t, true, true);
    if ((c.size() != 8 && c.size() != 11) || c.size() != t.size()) {
        return std::nullopt;
    }
    if (!minta(u"[A-Z]{6}[A-Z2-9][A-NP-Z0-9]([A-Z0-9]{3})?"_s, c)) {
        return std::nullopt;
    }
    return c;
}

// Keeps the first two letters, so a longer entry such as "HUN" still gives "HU". Fewer than two
// letters give nullopt, and the refund block then writes its default.
std::optional<QString> EafaOrszagkod(const QString& v)
{
    const QString c = tisztitott(v.trimmed(), true, false);
    return c.size() >= 2 ? std::optional<QString>(c.left(2)) : std::nullopt;
}

std::optional<QString> EafaDevizanem(const QString& v)
{
    const QString c = tisztitott(v.trimmed(), true, false);
    return c.size() >= 3 ? std::optional<QString>(c.left(3)) : std::nullopt;
}

std::optional<QString> EafaPostaiIrsz(const QString& v)
{
    const QString c = tisztitott(v.trimmed(), false, true);
    return c.size() >= 4 ? std::optional<QString>(c.left(4)) : std::nullopt;
}

// A postcode is not repaired, only accepted or refused: "SW1A 1AA" passes with its inner space,
// while lower-case letters or a hyphen at either end make it nullopt. The partner address then
// gets "0000".
std::optional<QString> EafaPartnerIrsz(const QString& v)
{
    const QString t = v.trimmed();
    if (t.size() < 3 || t.size() > 10 || !minta(u"[0-9A-Z][0-9A-Z \\-]*[0-9A-Z]"_s, t)) {
        return std::nullopt;
    }
    return t;
}

// Adds one reverse-charge detail row to termekek for a PG07 code or to szolgaltatasok for a PG08
// code. An empty result means either that the row was written or that the code needs none; any
// other result is the reason for refusal. All checks come before the first write, so a refused
// item leaves both writers as they were.
QString FadReszletezoTetel(const QString& kod,
                           const QString& adoszam,
                           const QString& orszag,
                           const QString& vtsz,
                           const QDate& datum,
                           Money adoalap,
                           double mennyiseg,
                           XmlSorIro& termekek,
                           XmlSorIro& szolgaltatasok)
{
    const bool termek = kod.contains(u"PG07"_s);
    if (!termek && !kod.contains(u"PG08"_s)) {
        return {};
    }
    QString tarifa = vtsz.trimmed();
    const QString szam = adoszam.trimmed();
    const QString o = orszag.trimmed();
    if (tarifa.isEmpty()) {
        return u"Nincs kitöltve a vámtarifaszám!"_s;
    }
    // The stored word for gas is replaced by the schema's term here, and the unit of measure below
    // compares with the replaced value to choose m3 over kg.
    if (tarifa == u"GÁZ"_s) {
        tarifa = gaz;
    }
    if (szam.isEmpty()) {
        return u"Nincs megadva a partner adószáma!"_s;
    }
    if (!TNavUnit::IsMagyarAdoszam(szam, o)) {
        return u"A partner adószáma nem belföldi adószám!"_s;
    }
    // A full Hungarian tax number has 8 + 1 + 2 = 11 digits. The first eight alone are enough for
    // the partner block in EafaXml but not for this detail row.
    const QString jegyek = tisztitott(szam, false, true);
    if (jegyek.size() != 11) {
        return u"A partner magyar adószáma hiányosan van megadva!"_s;
    }
    XmlSorIro& x = termek ? termekek : szolgaltatasok;
    const QString tetel = termek ? u"n0:reverseChargeSupplyItem"_s : u"n0:reverseChargeServiceItem"_s;
    x.nyit(4, tetel);
    x.elem(6, termek ? u"n0:buyerTaxNumber"_s : u"n0:supplierTaxNumber"_s, jegyek);
    x.elem(6, u"n0:taxpointDate"_s, EafaDatum(2021, datum));
    x.elem(6, u"n0:customsTariffNumber"_s, tarifa);
    const double q = std::fabs(mennyiseg);
    // Scaling by a million before truncating treats a quantity below 0.000001 as absent: 0.0000004
    // becomes 0.4 and truncates to 0. The quantity element is then left out and hybridSeed turns
    // true.
    const bool vanMennyiseg = qint64(std::trunc(q * 1000000)) != 0;
    if (vanMennyiseg) {
        x.elem(6, u"n0:quantity"_s, QString::number(qint64(common::EgeszreKerekites(q))));
    }
    x.elem(6, u"n0:hybridSeed"_s, vanMennyiseg ? u"false"_s : u"true"_s);
    x.elem(6, u"n0:unitOfMeasure"_s, tarifa == gaz ? u"m3"_s : u"kg"_s);
    // The base is written without its sign, as the quantity is. The sign survives in the taxBase
    // of the item itself.
    x.elem(6, termek ? u"n0:reverseChargeSupplyTaxBase"_s : u"n0:reverseChargeServiceTaxBase"_s, egesz(adoalap.abs()));
    x.zar(4, tetel);
    return {};
}

namespace {

// One collected row together with the return line, VAT key, partner and document it points to.
// Fields from a joined table stay empty or zero when the joined record does not exist.
struct Tetel
{
    int id = 0;
    int szamlaid = 0;
    int konyvelesfejid = 0;
    int ugyfelid = 0;
    QString tipus;
    QString bizonylatszam;
    QDate afaesed;
    QDate teljesites;
    QString vtsz;
    double mennyiseg = 0;
    Money netto;
    Money afa;
    QString verzio;
    QString parancs1;
    QString bevallsor;
    QString bevallsorExtra;
    QString fordafa;
    double kulcs = 0;
    QString szlanev;
    QString szlaorszag;
    QString szlairsz;
    QString szlavaros;
    QString szlacim;
    QString adoszam;
    QString euadoszam;
    QDate bizonylatDatum;
};

// The document a message names, in the order the messages try them.
QString forras(const Tetel& t, const QString& mi)
{
    // The posting is tried before the invoice, so a row that has both ids is named by its posting
    // number. With neither id the message carries no document at all.
    if (t.konyvelesfejid >= 1) {
        return u"A(z) %1 iktatószámú könyvelésnél nem sikerült %2"_s.arg(QString::number(t.konyvelesfejid), mi);
    }
    if (t.szamlaid >= 1) {
        return u"A(z) %1 bizonylatszámú %2 számlánál nem sikerült %3"_s.arg(
            t.bizonylatszam, t.tipus == u"K"_s ? u"kimenő"_s : u"bejövő"_s, mi);
    }
    return u"Nem sikerült "_s + mi;
}

// The collected items in the order they are grouped, read row by row: a year holds
// hundreds of thousands of them.
QSqlQuery tetelLekerdezes(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    // The rows are read once from first to last, so the driver need not keep those already passed.
    q.setForwardOnly(true);
    // High precision makes the driver hand over numeric columns as text, which penz needs to build
    // exact amounts.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // tetelSor reads these columns by position, so a column added or moved here must be added or
    // moved there too. The left joins keep an item whose line, key, partner or document is
    // missing. The order by is what lets EafaXml recognise one invoice or posting by comparing
    // neighbouring rows.
    if (!q.prepare(u"select g.id, g.szamlaid, g.konyvelesfejid, g.ugyfelid, g.tipus, g.bizonylatszam, g.afaesed, "
                   "g.teljesites, g.vtsz, g.mennyiseg, g.netto, g.afa, a.verzio as abevafa_verzio, "
                   "a.parancs1 as abevafa_parancs1, a.bevallsor as abevafa_bevallsor, "
                   "ax.bevallsor as abevafa_bevallsorextra, k.fordafa as afakulcs_fordafa, "
                   "k.kulcs as afakulcs_kulcs, u.szlanev as ugyfel_szlanev, u.szlaorszag as ugyfel_szlaorszag, "
                   "u.szlairsz as ugyfel_szlairsz, u.szlavaros as ugyfel_szlavaros, u.szlacim as ugyfel_szlacim, "
                   "u.adoszam as ugyfel_adoszam, u.euadoszam as ugyfel_euadoszam, "
                   "case when g.szamlaid <> 0 then sz.kelt else kv.datum end as documentissuedate "
                   "from tempabevgyujto g "
                   "left join abevafa a on a.id = g.abevsorid "
                   "left join abevafa ax on ax.id = g.abevsoridextra "
                   "left join afakulcs k on k.id = g.afakod "
                   "left join ugyfel u on u.id = g.ugyfelid "
                   "left join szamla sz on sz.id = g.szamlaid "
                   "left join konyveles kv on kv.id = g.konyvelesfejid "
                   "order by g.szamlaid, g.konyvelesfejid, g.id"_s)) {
        const QSqlError e = q.lastError();
        throw db::DbError(db::errorText(e), e.nativeErrorCode(), q.lastQuery());
    }
    db::execOrThrow(q);
    return q;
}

Tetel tetelSor(const QSqlQuery& q)
{
    Tetel t;
    // The counter has to follow the select list of tetelLekerdezes exactly. tipus and fordafa are
    // trimmed because they are later compared with single letters, which padding would defeat.
    int i = 0;
    t.id = q.value(i++).toInt();
    t.szamlaid = q.value(i++).toInt();
    t.konyvelesfejid = q.value(i++).toInt();
    t.ugyfelid = q.value(i++).toInt();
    t.tipus = q.value(i++).toString().trimmed();
    t.bizonylatszam = q.value(i++).toString();
    t.afaesed = q.value(i++).toDate();
    t.teljesites = q.value(i++).toDate();
    t.vtsz = q.value(i++).toString();
    t.mennyiseg = q.value(i++).toDouble();
    t.netto = penz(q.value(i++));
    t.afa = penz(q.value(i++));
    t.verzio = q.value(i++).toString();
    t.parancs1 = q.value(i++).toString();
    t.bevallsor = q.value(i++).toString();
    t.bevallsorExtra = q.value(i++).toString();
    t.fordafa = q.value(i++).toString().trimmed();
    t.kulcs = q.value(i++).toDouble();
    t.szlanev = q.value(i++).toString();
    t.szlaorszag = q.value(i++).toString();
    t.szlairsz = q.value(i++).toString();
    t.szlavaros = q.value(i++).toString();
    t.szlacim = q.value(i++).toString();
    t.adoszam = q.value(i++).toString();
    t.euadoszam = q.value(i++).toString();
    t.bizonylatDatum = q.value(i++).toDate();
    // A document deleted since the return was computed leaves its VAT date.
    if (!t.bizonylatDatum.isValid()) {
        t.bizonylatDatum = t.afaesed;
    }
    return t;
}

// A row's standard tax code and the types of its tax positions.
struct KodAdat
{
    // An empty code means that no standard tax code was found for the row, and EafaXml then
    // refuses the package.
    QString kod;
    QStringList tipusok;
};

// What an item says of its partner, worked out once per partner.
struct PartnerAdat
{
    QString statusz;
    QString eu;  // the community VAT number, when it is one
    QString iso; // the country code of the address
};

struct ZaroSor
{
    // parancs is the trimmed parancs1 of a line in tempabev, which for some lines goes on with a
    // formula. An amount that is NULL there stays nullopt here, so a line without an amount can be
    // told from a missing line.
    QString parancs;
    std::optional<Money> afa;
};

// The refund data of the chosen method, each value by its rule, a refused value by its
// default. The account number and the SWIFT code have none that could stand in for them:
// a made-up account would send the refund astray, so the first of them that fails refuses
// the package.
class Visszautalas
{
public:
    explicit Visszautalas(const AbevFeladasBeall& b)
        : m_b(b)
    {}

    // Writes the block of the chosen method and returns the refusal, if there was one. The block
    // is completed even after a refusal, so the caller must drop the whole document when a text
    // comes back.
    std::optional<QString> iras(XmlSorIro& x)
    {
        x.nyit(4, u"n0:returnMethod"_s);
        if (m_b.csoport == BelfoldBank) {
            const QString b = u"Belföldi bankszámla, "_s;
            x.nyit(4, u"n0:domesticPaymentServiceProvider"_s);
            x.elem(6, u"n0:domesticProviderName"_s, EafaSzoveg(m_b.bank, 80).value_or(u"Bank neve"_s));
            szamla(x,
                   u"n0:domesticBankAccountNumber"_s,
                   EafaBelfoldiBankszamla(m_b.bankszla),
                   m_b.bankszla,
                   b + u"Bankszámlaszám"_s);
            x.zar(4, u"n0:domesticPaymentServiceProvider"_s);
        } else if (m_b.csoport == KulfoldBank) {
            const QString k = u"Külföldi bankszámla, "_s;
            x.nyit(4, u"n0:foreignPaymentServiceProvider"_s);
            x.elem(6, u"n0:foreignProviderName"_s, EafaSzoveg(m_b.kulfBank, 80).value_or(u"-"_s));
            x.elem(6, u"n0:foreignProviderAddress"_s, EafaSzoveg(m_b.kulfBankCim, 80).value_or(u"-"_s));
            x.elem(6, u"n0:foreignBankAccountOwnerName"_s, EafaSzoveg(m_b.kulfTulaj, 80).value_or(u"-"_s));
            x.elem(6, u"n0:foreignBankAccountNumber"_s, EafaSzoveg(m_b.kulfBankszla, 32).value_or(u"-"_s));
            x.elem(6, u"n0:ibanIndicator"_s, m_b.iban ? u"true"_s : u"false"_s);
            szamla(x, u"n0:swiftCode"_s, EafaSwift(m_b.swift), m_b.swift, k + u"SWIFT-kód"_s);
            x.elem(6, u"n0:countryCode"_s, EafaOrszagkod(m_b.orszagkod).value_or(u"HU"_s));
            x.elem(6, u"n0:currencyCode"_s, EafaDevizanem(m_b.devizanem).value_or(u"HUF"_s));
            x.zar(4, u"n0:foreignPaymentServiceProvider"_s);
        } else {
            // Every group other than the two bank ones ends here, so postal return also serves as
            // the fallback for an unexpected setting.
            x.nyit(4, u"n0:postalReturn"_s);
            x.elem(6, u"n0:postalCode"_s, EafaPostaiIrsz(m_b.irsz).value_or(u"0000"_s));
            x.elem(6, u"n0:city"_s, EafaSzoveg(m_b.varos, 50).value_or(u"-"_s));
            x.elem(6, u"n0:additionalAddress"_s, EafaSzoveg(m_b.cim, 24).value_or(u"-"_s));
            x.zar(4, u"n0:postalReturn"_s);
        }
        x.zar(4, u"n0:returnMethod"_s);
        return m_hiba;
    }

private:
    void szamla(XmlSorIro& x,
                const QString& nev,
                const std::optional<QString>& ertek,
                const QString& beirt,
                const QString& mezo)
    {
        // The first refused value is remembered and later ones do not overwrite it. The message
        // quotes what was typed, so the user can find it in the settings.
        if (!ertek && !m_hiba) {
            m_hiba = u"A visszaigényelt ÁFA kiutalásához megadott adat (%1: „%2”) hiányzik vagy nem megfelelő, "
                     "ezért az eÁFA feladás fájl nem készíthető el!\rA Beállítások gombra kattintva javítsa az ÁFA "
                     "bevallás kiegészítő adatai között, majd készítse el újra a feladás fájlt!"_s.arg(mezo,
                                                                                                       beirt.trimmed());
        }
        x.elem(6, nev, ertek.value_or(QString()));
    }

    // Held by reference, so the settings object must outlive this one. EafaXml keeps both in the
    // same block.
    const AbevFeladasBeall& m_b;
    std::optional<QString> m_hiba;
};

} // namespace

// Builds the document from start to end in schema order. out.xml is filled by the last step only,
// so an early return with hiba set carries no partial XML.
EafaCsomag EafaXml(const QSqlDatabase& db, const FeladasAdatok& a)
{
    EafaCsomag out;
    auto ceg = [&](const QString& key) { return common::CegBeallitasOlvas(db, key, QString()); };

    const QString cegAdoszam = ceg(u"CEG_ADOSZAM"_s);
    // Hyphens go before the cut: "12345678-2-42" gives "12345678". Length and digits are checked
    // separately because each has its own message.
    const QString adoszam = common::KotojelTorles(cegAdoszam).left(8).trimmed();
    if (adoszam.size() < 8) {
        out.hiba = u"Az adószámnak ("_s + cegAdoszam + u") legalább 8 karakter hosszúnak kell lennie!"_s;
        return out;
    }
    if (!minta(u"[0-9]{8}"_s, adoszam)) {
        out.hiba = u"A cég adószámának („%1”) első 8 karaktere nem csak számjegy, így nem írható az eÁFA feladás "
                   "fájlba!\rJavítsa a Beállítások ablak Cég adószáma és címe részén (Adószám), majd készítse el újra "
                   "a feladás fájlt!"_s.arg(cegAdoszam);
        return out;
    }
    const QString vam = tisztitott(ceg(u"CEG_VAMAZONOSITO"_s).trimmed(), false, true);
    const QString gy = a.idoszak.gyakorisag.left(1);
    // Only the first letter of the frequency counts: H is monthly, N is quarterly, and anything
    // else is reported as annual.
    const QString gyakorisag = gy == u"H"_s ? u"MONTHLY"_s : gy == u"N"_s ? u"QUARTERLY"_s : u"ANNUAL"_s;

    QList<ZaroSor> zaro;
    {
        // The closing lines are looked up several times by command, so they are read once into a
        // list. Its order decides which line wins if two share a command.
        QSqlQuery q =
            db::exec(db, u"select parancs1, afa from tempabev where parancs1 is not null order by sorrend, id"_s);
        while (q.next()) {
            zaro.append({q.value(0).toString().trimmed(),
                         q.value(1).isNull() ? std::nullopt : std::optional<Money>(penz(q.value(1)))});
        }
    }
    // With eleje set, a prefix is enough: CALCVEGAFA is followed by its formula, as in
    // "CALCVEGAFA+36;-76;-82;", and an exact comparison would miss it. The returned pointer leads
    // into zaro, so that list must not change afterwards.
    auto zaroSor = [&](const QString& parancs, bool eleje) -> const ZaroSor* {
        for (const ZaroSor& z : zaro) {
            if (eleje ? z.parancs.startsWith(parancs, Qt::CaseInsensitive)
                      : z.parancs.compare(parancs, Qt::CaseInsensitive) == 0) {
                return &z;
            }
        }
        return nullptr;
    };
    // Amounts are counted in ten-thousandths, and the integer division drops the fraction toward
    // zero: 1234567 units are 123.4567 and give 123. A missing line and a line without an amount
    // both give 0.
    auto egeszResz = [](const ZaroSor* z) -> qint64 { return z && z->afa ? z->afa->units() / 10000 : 0; };
    // A negative amount is raised to 0, so the later tests and the refund block see it as no
    // refund.
    const qint64 visszaigenyelheto = std::max<qint64>(0, egeszResz(zaroSor(u"CALCVEGVISSZAIGENYELHETO"_s, false)));
    const qint64 atviheto = egeszResz(zaroSor(u"CALCVEGATVIHETO"_s, false));
    QString visszaKod;
    // utbevallas is tested before the frequency, so it gives D even for a monthly return.
    // Otherwise monthly is A, quarterly is B and the rest C.
    if (visszaigenyelheto > 0) {
        visszaKod = a.idoszak.utbevallas                 ? u"D"_s
                    : a.idoszak.gyakorisag == Havi       ? u"A"_s
                    : a.idoszak.gyakorisag == Negyedeves ? u"B"_s
                                                         : u"C"_s;
    }

    // Agricultural compensation: invoices behind the lines of the 7 % and 12 % premium.
    int het = 0;
    int tizenketto = 0;
    {
        // An invoice with several collected rows on a line counts once, and szamlaid > 0 leaves
        // out rows that come from postings. A line takes part only if it has a non-zero amount in
        // a column it really reports, that is, one whose impidnetto or impidafa is set.
        QSqlQuery q = db::exec(db,
                               u"select t.afakulcsok, (select count(distinct g.szamlaid) from tempabevgyujto g "
                               "where g.szamlaid > 0 and g.abevsorid = t.id) from tempabev t "
                               "where t.parancs1 like 'MGFELARDB%' and ((t.impidnetto > 0 and t.netto is not null and "
                               "t.netto <> 0) or (t.impidafa > 0 and t.afa is not null and t.afa <> 0)) "
                               "order by t.sorrend, t.id"_s);
        while (q.next()) {
            const int n = q.value(1).toInt();
            const QString kulcsok = q.value(0).toString().trimmed();
            // The rate list must be exactly this one number; a list such as "7,12" belongs to
            // neither count. The test on n keeps a line without invoices from overwriting a count
            // already found.
            if (n > 0 && kulcsok == u"7"_s) {
                het = n;
            } else if (n > 0 && kulcsok == u"12"_s) {
                tizenketto = n;
            }
        }
    }

    XmlSorIro x(XmlKodlap::Utf8);
    x.deklaracio();
    x.nyit(0,
           u"n0:VatDeclarationData"_s,
           {{u"xmlns:earbase"_s, earBase},
            {u"xmlns:n0"_s, earData},
            {u"xmlns:xsi"_s, xsiNevter},
            {u"xsi:schemaLocation"_s,
             earBase + u" earBase.xsd "_s + earData + u" earData.xsd "_s + ntcaCommon + u" common.xsd"_s}});
    x.nyit(0, u"n0:declarationInfo"_s);
    x.elem(2, u"earbase:taxNumber"_s, adoszam);
    x.elem(2, u"earbase:declarationType"_s, u"NONE"_s);
    x.elem(2, u"earbase:declarationKind"_s, u"NONE"_s);
    x.elem(2, u"earbase:declarationFrequency"_s, gyakorisag);
    x.elem(2, u"earbase:declarationPeriodStart"_s, EafaDatum(2021, a.idoszak.datumtol));
    x.elem(2, u"earbase:declarationPeriodEnd"_s, EafaDatum(2021, a.idoszak.datumig));
    x.elem(2, u"earbase:version"_s, u"1"_s);
    x.elem(2, u"earbase:declarationMethod"_s, u"BASE"_s);
    x.elem(2, u"earbase:navCorrection"_s, u"false"_s);
    if (visszaigenyelheto > 0) {
        // The schema's name of the refund code.
        x.elem(2, u"earbase:refundEntitlementCode"_s, visszaKod);
    }
    if (vam.size() == 12) {
        x.elem(2, u"earbase:vpid"_s, vam);
    }
    x.zar(0, u"n0:declarationInfo"_s);

    // The statements appear only when there is something to claim or carry over. A positive
    // carry-over alone decides for NO_RETURN.
    if (visszaigenyelheto > 0 || atviheto > 0) {
        x.nyit(0, u"n0:declarationStatements"_s);
        x.elem(2, u"n0:returnDecision"_s, atviheto > 0 ? u"NO_RETURN"_s : u"FULL_RETURN"_s);
        if (visszaigenyelheto > 0) {
            x.nyit(2, u"n0:returnStatements"_s);
            // The refund settings are read only when a refund is due, so a wrong account number
            // cannot stop a return that claims nothing.
            const AbevFeladasBeall b = FeladasBeallitasOlvasas(db);
            Visszautalas v(b);
            if (const auto hiba = v.iras(x)) {
                out.hiba = *hiba;
                return out;
            }
            x.elem(4, u"n0:publicLlcIndicator"_s, u"false"_s);
            x.elem(4, u"n0:expediteReturnIndicator"_s, u"false"_s);
            x.zar(2, u"n0:returnStatements"_s);
        }
        x.zar(0, u"n0:declarationStatements"_s);
    }

    x.nyit(0, u"n0:vatAnalytics"_s);
    // The count belongs before the items but is known only after them. A zero is written now, and
    // its position is kept so that the row can be replaced at the end.
    const int darabSor = x.elem(4, u"n0:totalRowCount"_s, u"0"_s);
    if (het > 0 || tizenketto > 0) {
        x.nyit(4, u"n0:agriculturalCompensationPremium"_s);
        if (het > 0) {
            x.elem(6, u"n0:sevenPercentCount"_s, QString::number(het));
        }
        if (tizenketto > 0) {
            x.elem(6, u"n0:twelvePercentCount"_s, QString::number(tizenketto));
        }
        x.zar(4, u"n0:agriculturalCompensationPremium"_s);
    }

    // The detail rows arise while the items are walked but belong after the summary, so they
    // collect in two separate writers that are appended at the end.
    XmlSorIro termekek(XmlKodlap::Utf8);
    XmlSorIro szolgaltatasok(XmlKodlap::Utf8);
    QHash<int, PartnerAdat> partnerek;
    QHash<QString, QString> orszagkodok;
    // Returns a reference into the hash, which a later insertion may move. It is therefore used
    // only while the header of the current item is written, with no other lookup in between.
    // Country codes have their own cache because many partners share a country.
    auto partnerAdat = [&](const Tetel& f) -> const PartnerAdat& {
        auto it = partnerek.find(f.ugyfelid);
        if (it == partnerek.end()) {
            PartnerAdat p;
            p.statusz = EafaPartnerStatusz(f.ugyfelid, f.adoszam, f.euadoszam, f.szlaorszag);
            onlineinvoice::CommunityVatNumberType(f.euadoszam, p.eu);
            auto o = orszagkodok.find(f.szlaorszag);
            if (o == orszagkodok.end()) {
                QString iso;
                onlineinvoice::CountryCodeType(f.szlaorszag, QString(), iso);
                o = orszagkodok.insert(f.szlaorszag, iso);
            }
            p.iso = o.value();
            it = partnerek.insert(f.ugyfelid, p);
        }
        return it.value();
    };

    // The code of a row follows from a handful of its values; a year repeats them a lot.
    QHash<QString, KodAdat> kodok;
    auto kodAdat = [&](const Tetel& t, const QString& statusz) -> const KodAdat& {
        // The key must hold every value that GetEAFAAdokod receives; one left out would give a row
        // the code of a different case. The separators keep neighbouring values apart, so "1" with
        // "23" differs from "12" with "3".
        const QString kulcs = t.verzio + u'|' + t.tipus + u'|' + t.bevallsor + u'|' + t.bevallsorExtra + u'|' + statusz
                              + u'|' + QString::number(t.kulcs) + u'|' + t.fordafa;
        auto it = kodok.find(kulcs);
        if (it == kodok.end()) {
            KodAdat k;
            k.kod =
                GetEAFAAdokod(t.verzio, t.tipus, t.bevallsor, t.bevallsorExtra, statusz, t.kulcs, t.fordafa == u"T"_s);
            // One tax position per type, at most two.
            k.tipusok = GetpositionTypeFromEAFAkod(k.kod).split(u'|', Qt::SkipEmptyParts).mid(0, 2);
            it = kodok.insert(kulcs, k);
        }
        return it.value();
    };

    QSqlQuery q = tetelLekerdezes(db);
    int tetelSzam = 0;
    // Starts with zero ids. The tests for ids of at least 1 below keep rows without a document
    // from matching it, or each other.
    Tetel elozo;
    // The status comes from the first row of an item and serves all its rows. It is a copy because
    // it outlives the reference to the partner's data.
    QString statusz;
    bool nyitott = false;
    while (q.next()) {
        const Tetel t = tetelSor(q);
        // The rows of one invoice, else of one posting, make one item.
        const bool egySzamla = t.szamlaid >= 1 && t.szamlaid == elozo.szamlaid;
        const bool egyKonyveles = t.szamlaid < 1 && t.konyvelesfejid >= 1 && t.konyvelesfejid == elozo.konyvelesfejid;
        // Rows with (szamlaid, konyvelesfejid) of (0,0), (0,0), (0,9), (0,9), (5,3), (5,4) make
        // four items: each row without a document stands alone, the two rows of posting 9 join,
        // and the rows of invoice 5 join although their postings differ.
        if (!nyitott || (!egySzamla && !egyKonyveles)) {
            // An item is closed when the next one begins, because only then is it known to be
            // complete. The last one is closed after the loop.
            if (nyitott) {
                x.zar(4, u"n0:vatAnalyticsItem"_s);
            }
            nyitott = true;
            const Tetel& f = t;
            const PartnerAdat& p = partnerAdat(f);
            statusz = p.statusz;
            ++tetelSzam;
            x.nyit(4, u"n0:vatAnalyticsItem"_s);
            x.elem(6, u"n0:lineNumber"_s, QString::number(tetelSzam));
            x.elem(6, u"n0:sourceDocumentId"_s, EafaSzoveg(f.bizonylatszam, 50).value_or(u"-"_s));
            x.elem(6, u"n0:sourceDocumentIssueDate"_s, EafaDatum(1970, f.bizonylatDatum));
            x.elem(6, u"n0:sourceDocumentType"_s, f.tipus == u"E"_s ? u"OTHER"_s : u"INVOICE"_s);
            x.elem(6, u"n0:taxpointDate"_s, EafaDatum(2021, f.afaesed));
            x.elem(6,
                   u"n0:invoiceModificationOrCancellation"_s,
                   f.parancs1.contains(u"LEVAFAMINKORREKCIO"_s, Qt::CaseInsensitive) ? u"true"_s : u"false"_s);
            x.nyit(6, u"n0:partnerInfo"_s);
            x.elem(8, u"n0:partnerStatus"_s, statusz);
            // A private person or a partner without a tax number gets the status alone: tax data,
            // name and address are all left out.
            if (statusz == u"DOMESTIC"_s || statusz == u"OTHER"_s) {
                x.nyit(8, u"n0:partnerTaxData"_s);
                if (statusz == u"DOMESTIC"_s) {
                    const QString szam = f.adoszam.trimmed().left(8);
                    // The status tells that the number counts as Hungarian, but the element needs
                    // eight digits, so they are checked here. A failure stops the whole package
                    // and names the document and the partner.
                    if (!minta(u"[0-9]{8}"_s, szam)) {
                        out.hiba = forras(
                            f,
                            u"az eÁFA rendszer beküldéshez szükséges partner adószámot kiolvasni: a(z) „"_s + f.szlanev
                                + u"” partner adószáma („"_s + f.adoszam + u"”) nem nyolc számjeggyel kezdődik!"_s);
                        return out;
                    }
                    x.nyit(10, u"n0:domesticTaxData"_s);
                    x.elem(12, u"n0:taxNumber"_s, szam);
                    x.zar(10, u"n0:domesticTaxData"_s);
                } else if (!p.eu.isEmpty()) {
                    x.elem(10, u"n0:communityVatNumber"_s, p.eu);
                } else {
                    // The plain tax number is preferred, and the community field is used only when
                    // the plain one is blank. That field may hold text here that was not
                    // recognised as a community number.
                    const QString harmadik = f.adoszam.trimmed().isEmpty() ? f.euadoszam : f.adoszam;
                    x.elem(10, u"n0:thirdStateTaxId"_s, EafaSzoveg(harmadik, 50).value_or(u"-"_s));
                }
                x.zar(8, u"n0:partnerTaxData"_s);
                x.elem(8, u"n0:partnerName"_s, EafaSzoveg(f.szlanev, 512).value_or(u"-"_s));
                x.nyit(8, u"n0:partnerAddress"_s);
                x.nyit(10, u"earbase:simpleAddress"_s);
                x.elem(12, u"earbase:countryCode"_s, p.iso);
                x.elem(12, u"earbase:postalCode"_s, EafaPartnerIrsz(f.szlairsz).value_or(u"0000"_s));
                x.elem(12, u"earbase:city"_s, EafaSzoveg(f.szlavaros, 255).value_or(u"-"_s));
                x.elem(12, u"earbase:additionalAddressDetail"_s, EafaSzoveg(f.szlacim, 255).value_or(u"-"_s));
                x.zar(10, u"earbase:simpleAddress"_s);
                x.zar(8, u"n0:partnerAddress"_s);
            }
            x.zar(6, u"n0:partnerInfo"_s);
        }
        // Unlike the header, the tax code is worked out for each row, since rows of one invoice
        // can stand on different return lines or VAT keys.
        const KodAdat& ka = kodAdat(t, statusz);
        const QString& kod = ka.kod;
        if (kod.isEmpty()) {
            out.hiba = forras(t, u"beazonosítani az EÁFA rendszer beküldéshez szükséges Standard adókódot!"_s);
            return out;
        }
        // Runs for each row before its tax information, and returns at once for codes outside PG07
        // and PG08. The date passed on is teljesites, while the item header carries afaesed.
        const QString fad = FadReszletezoTetel(
            kod, t.adoszam, t.szlaorszag, t.vtsz, t.teljesites, t.netto, t.mennyiseg, termekek, szolgaltatasok);
        if (!fad.isEmpty()) {
            out.hiba = forras(t, u"kitölteni a FAD részletező adatokat, hiba: "_s + fad);
            return out;
        }
        x.nyit(6, u"n0:taxInformation"_s);
        x.elem(8, u"n0:standardTaxCode"_s, kod);
        // Each position type repeats the same base and tax, so a code with two types reports the
        // row's amounts twice, once under each. A code without types is written with no amounts.
        for (const QString& tipus : ka.tipusok) {
            x.nyit(8, u"n0:taxPosition"_s);
            x.elem(10, u"n0:positionType"_s, tipus);
            x.elem(10, u"n0:taxBase"_s, egesz(t.netto));
            x.elem(10, u"n0:taxAmount"_s, egesz(t.afa));
            x.zar(8, u"n0:taxPosition"_s);
        }
        x.zar(6, u"n0:taxInformation"_s);
        // Must come after the grouping test, which compares the new row with this one.
        elozo = t;
    }
    if (nyitott) {
        x.zar(4, u"n0:vatAnalyticsItem"_s);
    }
    // Without items the placeholder "0" written earlier is already right.
    if (tetelSzam > 0) {
        x.elemCsere(darabSor, 4, u"n0:totalRowCount"_s, QString::number(tetelSzam));
    }
    x.zar(0, u"n0:vatAnalytics"_s);

    x.nyit(0, u"n0:declarationSummary"_s);
    if (const ZaroSor* z = zaroSor(u"CALCVEGELOZO"_s, false); egeszResz(z) > 0) {
        x.elem(2, u"n0:sumResidualTax"_s, QString::number(egeszResz(z)));
    }
    // This sum is written even when its line is missing, as 0. The payable tax below appears
    // whenever its line exists, even with 0, and the remaining sums only when positive. They come
    // from tempabev in thousand forints, while the items above carry forints from tempabevgyujto.
    x.elem(2, u"n0:sumAccountedTax"_s, QString::number(egeszResz(zaroSor(u"CALCVEGAFA"_s, true))));
    if (const ZaroSor* z = zaroSor(u"CALCVEGBEFIZETENDO"_s, false)) {
        x.elem(2, u"n0:sumPayableTax"_s, QString::number(egeszResz(z)));
    }
    if (visszaigenyelheto > 0) {
        x.elem(2, u"n0:sumDeductibleTax"_s, QString::number(visszaigenyelheto));
    }
    if (atviheto > 0) {
        x.elem(2, u"n0:sumTransferableTax"_s, QString::number(atviheto));
    }
    x.zar(0, u"n0:declarationSummary"_s);
    // The list and both its parts are left out when they would have no rows.
    if (!termekek.ures() || !szolgaltatasok.ures()) {
        x.nyit(0, u"n0:sheetList"_s);
        if (!termekek.ures()) {
            x.nyit(2, u"n0:reverseChargeSupply"_s);
            x.hozzafuz(termekek);
            x.zar(2, u"n0:reverseChargeSupply"_s);
        }
        if (!szolgaltatasok.ures()) {
            x.nyit(2, u"n0:reverseChargeService"_s);
            x.hozzafuz(szolgaltatasok);
            x.zar(2, u"n0:reverseChargeService"_s);
        }
        x.zar(0, u"n0:sheetList"_s);
    }
    x.zar(0, u"n0:VatDeclarationData"_s);
    out.xml = x.bajtok();
    return out;
}

// Adds the hash and the compressed form to a successful EafaXml result; a refused one passes
// through unchanged. Failed compression leaves gzip empty and sets no error text, so callers have
// to test gzip as well.
EafaCsomag EafaCsomagolas(const QSqlDatabase& db, const FeladasAdatok& adatok, const QString& xmlNev)
{
    EafaCsomag c = EafaXml(db, adatok);
    if (!c.ok()) {
        return c;
    }
    // The hash covers the XML before compression, so the time and file name stored in the gzip
    // header do not affect it.
    c.hash = TNavUnit::CalcSHA3_512(c.xml).toUpper();
    QByteArray nev = xmlNev.toLatin1();
    // The name in a gzip header is Latin-1. Converting back shows whether a character was lost:
    // "á" survives, "ő" does not, and then the accents are removed from the whole name.
    if (QString::fromLatin1(nev) != xmlNev) {
        nev = common::EkezetMentesites(xmlNev, false, true, false, true).toLatin1();
    }
    if (!onlineinvoice::gzip(c.xml, &c.gzip, nev, quint32(QDateTime::currentSecsSinceEpoch()))) {
        c.gzip.clear();
    }
    return c;
}

// Returns true only once the file is saved, and hash is filled only then; on every failure it
// stays empty and the user has been told or the exception handler called.
bool EAFAImportFajlElkeszitese(const QSqlDatabase& db, const FeladasAdatok& adatok, const QString& path, QString& hash)
{
    hash.clear();
    // The XML is the package's content only; its name is the target's with ".xml".
    QString xmlNev = path.left(path.size() - 4) + u".xml"_s;
    // Cuts the folder off at the last slash of either kind. Without one, both searches give -1 and
    // the cut starts at 0, which keeps the whole name. The step before takes off four characters,
    // so the path must end in an extension like ".zip": "out/bev.zip" gives "bev.xml".
    xmlNev = xmlNev.mid(std::max(xmlNev.lastIndexOf(u'/'), xmlNev.lastIndexOf(u'\\')) + 1);
    EafaCsomag c;
    try {
        c = EafaCsomagolas(db, adatok, xmlNev);
    } catch (const db::DbError& e) {
        if (!core::ApplicationEvents1Exception(e.text(), &e, session())) {
            // When the handler returns false the program is to end. The zero timer delays the exit
            // until control is back in the event loop, so this function can still return normally.
            QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
        }
        return false;
    }
    if (!c.ok()) {
        platform::messages().warning(c.hiba);
        return false;
    }
    // Compression failure is reported here because EafaCsomagolas signals it only by the empty
    // data. Checking before the save keeps an empty file from being written.
    if (c.gzip.isEmpty()) {
        platform::messages().warning(u"Az eÁFA rendszer feladásához szükséges ZIP fájl létrehozása nem sikerült: "_s
                                     + path);
        return false;
    }
    if (!FajlMentes(path, c.gzip)) {
        platform::messages().warning(FajlLetrehozasHiba());
        return false;
    }
    hash = c.hash;
    return true;
}

} // namespace taxreturns
