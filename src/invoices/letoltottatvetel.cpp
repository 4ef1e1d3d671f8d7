/*
 * Turns a downloaded invoice into the header and lines that invoice entry fills in. The payment
 * method comes first and then the partner, because the partner's own posting history is asked for
 * a title before the company-wide list is. Items are summed per VAT key in the invoice's currency,
 * converted to whole forints per sum, and given a title; a closing line absorbs whatever the
 * rounding left over. The queries here only read: the result is a plain structure for the caller.
 */
#include "letoltottatvetel.h"

#include "common/amounts.h"
#include "common/lookups.h"
#include "db/db.h"

#include <QMap>
#include <QSqlQuery>

#include <optional>

using namespace Qt::StringLiterals;
using common::Money;

namespace invoices {
namespace {

// The fixed rounding titles: income rounding for outgoing, expense rounding for incoming
// invoices. Neither is ever the title of a VAT-key line.
constexpr int bevetelKerekitesJogcim = 1;
constexpr int bevetelKerekitesOszlop = 2;
// The title ids 1 and 2 are also written out as literals in both title queries below, which
// exclude them, so a change here has to be made there too.
constexpr int kiadasKerekitesJogcim = 2;
constexpr int kiadasKerekitesOszlop = 9;

// a × b rounded half away from zero to whole forints.
Money forintSzorzat(Money a, Money b)
{
    // Units are ten-thousandths, so the product carries a scale of 10^8 and can outgrow 64 bits
    // before the division. 1.5 × 1 is 15000 × 10000 = 150000000: quotient 1, remainder 50000000,
    // doubled it reaches the unit, giving 2. The sign is taken off first, so -1.5 gives -2.
    const __int128 p = static_cast<__int128>(a.units()) * b.units();
    const bool neg = p < 0;
    const __int128 ap = neg ? -p : p;
    constexpr __int128 unit = __int128(10000) * 10000;
    __int128 q = ap / unit;
    if ((ap % unit) * 2 >= unit) {
        ++q;
    }
    return Money::forint(static_cast<std::int64_t>(neg ? -q : q));
}

// Hundredths, truncated: how the windows compare amounts.
std::int64_t szazadok(Money m)
{
    // Integer division cuts toward zero, so 0.0099 and -0.0099 both count as 0.
    return m.units() / 100;
}

// The running sum of one VAT key, still in the invoice's currency; the exchange rate is applied
// only after the summing.
struct Csoport
{
    int afakod = 0;
    Money netto;
    Money afa;
};

// The default-title list of a take-over, read on first need.
class AlapJogcimek
{
public:
    AlapJogcimek(const QSqlDatabase& db, const core::LetoltottSzamla& s, const QDate& today, bool nincsAfa)
        : m_db(db)
        , m_s(s)
        , m_today(today)
        , m_nincsAfa(nincsAfa)
    {}

    // The title and its column for a VAT key, or nullopt when recent practice has none. The query
    // runs on the first call, so it is never sent when the partner's history answers for each
    // line.
    std::optional<std::pair<int, int>> kulcshoz(int afakod)
    {
        if (!m_read) {
            read();
        }
        const auto it = m_first.constFind(afakod);
        return it == m_first.cend() ? std::nullopt : std::optional(*it);
    }

private:
    void read()
    {
        // Set before the query, so a failed read isn't repeated for each further line.
        m_read = true;
        QStringList keys;
        for (const core::LetoltottSzamlaTetel& t : m_s.tetelek) {
            keys << QString::number(t.AFAKOD);
        }
        // Without VAT each line is stored under key 0, so only titles of key 0 are of use;
        // otherwise the keys of the items are asked for in one go as an array literal such as
        // {3,5}.
        const QString keyCondition =
            m_nincsAfa ? u"and szt.afakod = 0 "_s : u"and szt.afakod = any(cast(? as integer[])) "_s;
        // The values must follow the order of the placeholders: invoice type, then the key array
        // if its condition is there, then the start date.
        QVariantList values{m_s.SzamlaTipus};
        if (!m_nincsAfa) {
            values << u"{"_s + keys.join(u',') + u"}"_s;
        }
        values << QDateTime(m_today.addDays(-365), QTime(0, 0));
        try {
            // Joining the title on its VAT key as well drops titles that have since been moved to
            // another key. Within a key the most used title comes first, and on equal counts the
            // one with the higher id.
            QSqlQuery q = db::exec(m_db,
                                   u"select count(szt.id), szt.afakod, szt.jogcimkod, j.oszlopid from szamla sz "
                                   "join szamlatetel szt on sz.id = szt.fejid "
                                   "join jogcimek j on j.id = szt.jogcimkod and j.afakod = szt.afakod "
                                   "where sz.tipus = ? "_s
                                       + keyCondition
                                       + u"and sz.teljesites >= ? and szt.jogcimkod <> 1 and szt.jogcimkod <> 2 "
                                         "group by szt.afakod, szt.jogcimkod, j.oszlopid "
                                         "order by szt.afakod, count(szt.id) desc, szt.jogcimkod desc"_s,
                                   values);
            while (q.next()) {
                const int key = q.value(1).toInt();
                // Rows are sorted best first within a key, so the first one is kept and the rest
                // are passed over.
                if (!m_first.contains(key)) {
                    m_first.insert(key, {q.value(2).toInt(), q.value(3).toInt()});
                }
            }
        } catch (const db::DbError&) {
            // A failure partway through leaves no half-read list: every key then counts as having
            // no title.
            m_first.clear();
        }
    }

    QSqlDatabase m_db;
    const core::LetoltottSzamla& m_s;
    QDate m_today;
    bool m_nincsAfa;
    // Kept apart from m_first, because an empty map is also a valid result of a finished read.
    bool m_read = false;
    QMap<int, std::pair<int, int>> m_first;
};

// The title and column on the partner's latest invoice of this type (highest id) that has a line
// with this VAT key. A database error gives nullopt just like no history, and the caller then
// turns to the company-wide list.
std::optional<std::pair<int, int>> partnerJogcime(const QSqlDatabase& db, const QString& tipus, int afakod, int partner)
{
    try {
        QSqlQuery q = db::exec(db,
                               u"select szt.jogcimkod, j.oszlopid from szamla sz "
                               "join szamlatetel szt on sz.id = szt.fejid "
                               "join jogcimek j on j.id = szt.jogcimkod and j.afakod = szt.afakod "
                               "where sz.tipus = ? and szt.afakod = ? and sz.ugyfelid = ? "
                               "and szt.jogcimkod <> 1 and szt.jogcimkod <> 2 "
                               "order by sz.id desc limit 1"_s,
                               {tipus, afakod, partner});
        if (q.next()) {
            return std::pair{q.value(0).toInt(), q.value(1).toInt()};
        }
    } catch (const db::DbError&) {
    }
    return std::nullopt;
}

// Looks at the first eight characters only, so a full number such as 12345678-1-42 passes.
bool nyolcSzamjegy(const QString& text)
{
    if (text.size() < 8) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (!text.at(i).isDigit()) {
            return false;
        }
    }
    return true;
}

} // namespace

QString tetelPenznem(const QString& devizanem)
{
    const QString d = devizanem.trimmed().toUpper();
    return d == u"HUF"_s || d == u"FT"_s ? u"Ft"_s : d;
}

// Tries the known names for the service's code against the company's payment methods, then falls
// back to the default one with a warning. napok is the term in days and matters only for names
// such as "átutalás 8 nap".
FizmodValasztas FizmodKeresese(const QSqlDatabase& company, const QString& kod, int napok)
{
    struct Fizmod
    {
        int id;
        QString nev;
        bool alapertelmezett;
    };
    QList<Fizmod> fizmodok;
    QSqlQuery q = db::exec(company, u"select id, megnevezes, alapertelmezett from fizmod order by megnevezes, id"_s);
    while (q.next()) {
        fizmodok.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString() == u"T"_s});
    }
    const QString n = QString::number(napok);
    QStringList nevek;
    QString mutatott;
    const QString c = kod.trimmed().toUpper();
    if (c == u"TRANSFER"_s) {
        nevek = {u"átutalás"_s,
                 u"átutalás ("_s + n + u" nap)"_s,
                 u"átutalás "_s + n + u" nap"_s,
                 u"utalás"_s,
                 u"utalás ("_s + n + u" nap)"_s,
                 u"utalás "_s + n + u" nap"_s,
                 u"transfer"_s};
        mutatott = u"átutalás"_s;
    } else if (c == u"CASH"_s) {
        nevek = {u"készpénz"_s, u"cash"_s};
        mutatott = u"készpénz"_s;
    } else if (c == u"CARD"_s) {
        nevek = {u"bankKártya"_s, u"bankKártyás"_s, u"hitelkártya"_s, u"card"_s, u"kártya"_s, u"kártyás"_s};
        mutatott = u"bankkártya"_s;
    } else if (c == u"VOUCHER"_s) {
        nevek = {u"utalvány"_s, u"váltó"_s, u"voucher"_s};
        mutatott = u"utalvány"_s;
    } else if (!c.isEmpty() && c != u"OTHER"_s) {
        // An unknown code gives id 0 and no warning, so the invoice keeps its own method. An empty
        // code or OTHER goes on instead: with no names to try, it ends at the default and the
        // general warning.
        return {};
    }
    // The names are the outer loop, so their order is the priority: a plain "átutalás" wins over
    // "átutalás 8 nap" even if the latter stands earlier in the table.
    for (const QString& nev : nevek) {
        for (const Fizmod& f : fizmodok) {
            // Unicode case folding: "Átutalás 8 nap" is the name "átutalás 8 nap".
            if (f.nev.compare(nev, Qt::CaseInsensitive) == 0) {
                return {f.id, QString()};
            }
        }
    }
    FizmodValasztas v;
    for (const Fizmod& f : fizmodok) {
        if (f.alapertelmezett) {
            v.id = f.id;
            break;
        }
    }
    // With no method marked as default, the first by name is taken; an empty table leaves 0.
    if (v.id == 0 && !fizmodok.isEmpty()) {
        v.id = fizmodok.first().id;
    }
    v.figyelmeztetes =
        mutatott.isEmpty()
            ? u"FIGYELEM! A fizetési mód automatikusan nem megállapítható (a számla kiállítója nem adta meg az "
              "adatszolgáltatásban a fizetési módot)!"_s
            : u"FIGYELEM! A fizetési mód automatikusan nem megállapítható: \""_s + mutatott + u"\""_s;
    return v;
}

// The VAT status picks the one number to compare; without a usable number the name decides. The
// choice is made before the query, so a number that matches nobody gives id 0 and the name isn't
// tried afterwards.
PartnerTalalat PartnerKeresese(const QSqlDatabase& company, const core::LetoltottSzamlaFej& fej)
{
    const QString status = fej.VATSTATUS.trimmed().toUpper();
    const QString adoszam = fej.ADOSZAM.trimmed();
    QString condition;
    QVariant value;
    // A number only counts when there is one to compare: an empty or short number would
    // match every partner of that prefix.
    if (status == u"DOMESTIC"_s && nyolcSzamjegy(adoszam)) {
        condition = u"substring(adoszam, 1, 8) = ? and "_s + common::BelfoldiOrszagFeltetel(QString());
        value = adoszam.left(8);
    } else if (status == u"COMMUNITYVATNUMBER"_s && !adoszam.isEmpty()) {
        condition = u"btrim(euadoszam) = ? and "_s + common::KulfoldiOrszagFeltetel(QString());
        value = adoszam;
    } else if (status == u"THIRDSTATETAXID"_s && !adoszam.isEmpty()) {
        condition = u"btrim(adoszam) = ? and "_s + common::KulfoldiOrszagFeltetel(QString());
        value = adoszam;
    } else {
        condition = u"btrim(szlanev) = ?"_s;
        value = fej.UGYFELNEV.trimmed();
    }
    QSqlQuery q =
        db::exec(company, u"select id, szlanev from ugyfel where "_s + condition + u" order by id limit 1"_s, {value});
    if (!q.next()) {
        return {};
    }
    return {q.value(0).toInt(), q.value(1).toString()};
}

// Fills the header first, since the line titles depend on the partner found and the rounding line
// on the control total.
SzamlaAtvetel SzamlaImportAtvetel(const QSqlDatabase& company, const core::LetoltottSzamla& s, const QDate& today)
{
    const core::LetoltottSzamlaFej& f = s.fej;
    const bool kimeno = s.SzamlaTipus == u"K"_s;
    SzamlaAtvetel a;
    a.nincsAfa = s.nincsAfa && s.SzamlaTipus == u"B"_s;
    a.BIZONYLATSZAM = f.BIZONYLATSZAM;

    // Issued on the 1st and due on the 9th gives 8; a missing date gives 0.
    const int napok = f.KELT.isValid() && f.ESEDEKESSEG.isValid() ? int(f.KELT.daysTo(f.ESEDEKESSEG)) : 0;
    const FizmodValasztas fizmod = FizmodKeresese(company, f.FIZETESIMOD, napok);
    a.FIZMODKOD = fizmod.id;
    if (!fizmod.figyelmeztetes.isEmpty()) {
        a.figyelmeztetesek << fizmod.figyelmeztetes;
    }
    a.KELT = f.KELT;
    a.TELJESITES = f.TELJESITES;
    a.ESEDEKESSEG = f.ESEDEKESSEG;

    a.partnerSzoveg = f.UGYFELNEV;
    a.UGYFELID = f.UGYFELID;
    // A partner already matched by the import is kept, along with the name as it stands on the
    // invoice; one found here brings its own stored name.
    if (a.UGYFELID == 0) {
        const PartnerTalalat p = PartnerKeresese(company, f);
        if (p.id > 0) {
            a.UGYFELID = p.id;
            a.partnerSzoveg = p.nev;
        }
    }
    if (!kimeno) {
        a.ELOZMENYSZLA = f.ELOZMENYSZLA.trimmed();
    }
    a.penzforgalmi = f.PENZFORGALMIAFAS == u"T"_s;

    // The whole-forint total that the lines must add up to, taken from the header's forint amounts
    // and not from the items.
    a.kontrollBrutto = (f.NETTOBASE + f.AFABASE).rounded(0);
    if (a.nincsAfa) {
        a.NETTO = a.MNETTO = a.eredetiNetto = a.kontrollBrutto;
    } else {
        a.NETTO = a.MNETTO = f.NETTOBASE;
        a.eredetiNetto = a.MNETTO.rounded(0);
    }
    const QString deviza = f.DEVIZANEM.trimmed().toUpper();
    if (deviza != u"HUF"_s && deviza != u"FT"_s) {
        // The remark keeps the total in the original currency, since the amounts taken over are in
        // forints.
        a.MEGJEGYZES = common::OsszegFormazas(2, f.NETTO + f.AFA) + u' ' + f.DEVIZANEM.trimmed();
        if (f.ARFOLYAM > Money::forint(1)) {
            a.MEGJEGYZES += u" (árfolyam: "_s + common::OsszegFormazas(4, f.ARFOLYAM) + u")"_s;
        }
    }

    // Advances by key and sign (an advance and its deduction apart), then the rest by key.
    QMap<std::pair<int, int>, Csoport> elolegek;
    QMap<int, Csoport> tobbi;
    for (const core::LetoltottSzamlaTetel& t : s.tetelek) {
        if (t.ELOLEG == 1) {
            const Money b = t.NETTO + t.AFA;
            // The sign is part of the key so that an advance of 1000 and a deduction of -1000
            // under the same VAT key stay two lines and don't cancel out to nothing.
            const int sign = b.isZero() ? 0 : (b < Money() ? -1 : 1);
            Csoport& c = elolegek[{t.AFAKOD, sign}];
            c.afakod = t.AFAKOD;
            c.netto += t.NETTO;
            c.afa += t.AFA;
        } else {
            Csoport& c = tobbi[t.AFAKOD];
            c.afakod = t.AFAKOD;
            c.netto += t.NETTO;
            c.afa += t.AFA;
        }
    }
    // Advances come before the other sums, and the map order within each part keeps the lines the
    // same on every run.
    QList<std::pair<Csoport, bool>> csoportok;
    for (const Csoport& c : elolegek) {
        csoportok.append({c, true});
    }
    for (const Csoport& c : tobbi) {
        csoportok.append({c, false});
    }

    AlapJogcimek alap(company, s, today, a.nincsAfa);
    QString azonositatlan;
    Money sorOsszeg;
    for (const auto& [c, eloleg] : csoportok) {
        AtvettSor sor;
        // Converting the sum rounds once per group: two items of 0.5 at rate 1 give 1, where
        // rounding each would give 2.
        sor.NETTO = forintSzorzat(f.ARFOLYAM, c.netto);
        sor.AFA = forintSzorzat(f.ARFOLYAM, c.afa);
        sor.BRUTTO = (sor.NETTO + sor.AFA).rounded(0);
        if (a.nincsAfa) {
            sor.NETTO = sor.BRUTTO;
            sor.AFA = Money();
            sor.AFAKOD = 0;
        } else {
            sor.AFAKOD = c.afakod;
        }
        if (eloleg) {
            sor.MEGJEGYZES = sor.BRUTTO >= Money() ? u"előleg"_s : u"előleg beszámítása"_s;
        }
        // A sum with no gross amount becomes no line, and is left out before it can raise the
        // warning about an unidentified VAT key.
        if (szazadok(sor.BRUTTO) == 0) {
            continue;
        }
        // Tests the items' key, not the line's: without VAT the line's key is 0 even when the
        // items' key was identified, and the title is then looked up under 0.
        if (c.afakod != 0) {
            std::optional<std::pair<int, int>> jogcim;
            if (a.UGYFELID > 0) {
                jogcim = partnerJogcime(company, s.SzamlaTipus, sor.AFAKOD, a.UGYFELID);
            }
            if (!jogcim) {
                jogcim = alap.kulcshoz(sor.AFAKOD);
            }
            if (jogcim) {
                sor.JOGCIMKOD = jogcim->first;
                sor.OSZLOPID = jogcim->second;
            }
        } else {
            azonositatlan = sor.AFA.isZero() ? u"MENTES"_s : u"ÁFÁS"_s;
        }
        sorOsszeg += sor.BRUTTO;
        a.sorok.append(sor);
    }
    if (azonositatlan == u"ÁFÁS"_s) {
        a.figyelmeztetesek << u"A számla beazonosítatlan ÁFA kulcsot tartalmaz!\rJavasolt a "
                              "Főképernyő\\Törzsadatok\\ÁFA kulcsok résznél felvinni az új ÁFA kulcsot és "
                              "Főképernyő\\Jogcímek alatt rögzíteni hozzá egy jogcímet!"_s;
    } else if (azonositatlan == u"MENTES"_s) {
        a.figyelmeztetesek << u"A számla beazonosítatlan ÁFA kulcsot tartalmaz!\r0%-os ÁFA kulcsok esetén javasolt a "
                              "Főképernyő\\Törzsadatok\\ÁFA kulcsok résznél megadni az adómentesség okát!"_s;
    }
    // Two keys of 100.4 each with no VAT become lines of 100 and 100, while the header's 200.8
    // rounds to 201; the line added here carries the missing 1. The difference may also be
    // negative. VAT and VAT key stay 0 on it.
    if (szazadok(a.kontrollBrutto) != szazadok(sorOsszeg)) {
        AtvettSor k;
        k.JOGCIMKOD = kimeno ? bevetelKerekitesJogcim : kiadasKerekitesJogcim;
        k.OSZLOPID = kimeno ? bevetelKerekitesOszlop : kiadasKerekitesOszlop;
        k.NETTO = a.kontrollBrutto - sorOsszeg;
        k.BRUTTO = k.NETTO;
        k.MEGJEGYZES = u"ÁFA kulcsonkénti bontásból adódó kerekítés"_s;
        a.sorok.append(k);
    }
    return a;
}

} // namespace invoices
