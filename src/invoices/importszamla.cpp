/*
 * Imports outgoing invoices from a spreadsheet, from cells to stored and settled invoices.
 * TablazatBeolvasasa checks the rows and finds their VAT rates; AfakulcsokDetektalasa proposes an
 * accounting title per rate, and AfaszazalekEllenorzesOk checks the chosen titles and copies their
 * data onto the rows. ImportalasVeglegesitese relies on that step, as it stores the copied ids and
 * compares the title versions noted there. The invoices go into one transaction that checks
 * numbers, partners and master data again; settlements follow after its commit. Rates travel as
 * hundredths of a percent, so 2700 is 27%.
 */
#include "importszamla.h"

#include "common/amounts.h"
#include "common/settings.h"
#include "db/db.h"
#include "kiegyenlites.h"
#include "szamlamentes.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace invoices {

namespace {

constexpr int maxBizonylatszam = 26;
constexpr int maxNev = 100;

// Names and numbers compare as the database's case-insensitive text does.
QString fold(const QString& s)
{
    return s.toLower();
}

// Gives a PostgreSQL array literal such as "{3,7}", so that one placeholder can carry the whole id
// list; an empty list gives "{}", which matches no row.
QString idArray(const QList<int>& ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (const int id : ids) {
        parts.append(QString::number(id));
    }
    return u"{"_s + parts.join(u',') + u"}"_s;
}

Money money(const QVariant& v)
{
    return Money::fromDecimalText(v.toString());
}

// 27 becomes 2700 and 5.5 becomes 550. Rounding absorbs a product that lands just below the whole
// number, and the integers can then be compared exactly.
int hundredths(double kulcs)
{
    return int(std::llround(kulcs * 100));
}

} // namespace

QList<ImportAfakulcs> ImportAfakulcsok(const QSqlDatabase& db)
{
    QList<ImportAfakulcs> list;
    // Descending order matters to AfaSzazalekDetektalas: where two rates lie within its tolerance,
    // the first in the list, the higher one, wins.
    QSqlQuery q = db::exec(
        db, u"select id, kulcs from afakulcs where fordafa is null and bruttositas is null order by kulcs desc, id"_s);
    while (q.next()) {
        list.append({q.value(0).toInt(), hundredths(q.value(1).toDouble())});
    }
    return list;
}

// Derives the rate from the two amounts and snaps it to a listed one. Net 1000 with VAT 270 gives
// exactly 2700. Net 999 with VAT 270 gives 2702; if no rate equals that, the second pass accepts a
// listed 2700, since 2650 <= 2702 < 2750.
std::optional<int> AfaSzazalekDetektalas(Money netto, Money afa, const QList<ImportAfakulcs>& kulcsok)
{
    // Whole forints here, so the ratio stays exact in 64 bits for any amount an invoice holds.
    const qint64 n = netto.rounded(0).units() / 10000;
    const qint64 a = afa.rounded(0).units() / 10000;
    const qint64 v = n == 0 ? 0 : (a * 10000) / n; // C++ division truncates toward zero
    // Exact matches go first, so a listed rate is not taken over by a higher neighbour within half
    // a point.
    for (const ImportAfakulcs& k : kulcsok) {
        if (k.szazalek == v) {
            return k.szazalek;
        }
    }
    for (const ImportAfakulcs& k : kulcsok) {
        // The zero rate gets no tolerance: net 10000 with VAT 1 gives v = 1 and is not taken as 0.
        if (k.szazalek > 0 && k.szazalek - 50 <= v && v < k.szazalek + 50) {
            return k.szazalek;
        }
    }
    return std::nullopt;
}

SzamlaBeolvasas TablazatBeolvasasa(const QSqlDatabase& db,
                                   const spreadsheet::Workbook& wb,
                                   int first,
                                   int last,
                                   const SzamlaImportOszlopok& o,
                                   const SorHaladas& haladas)
{
    SzamlaBeolvasas out;
    const QList<ImportAfakulcs> kulcsok = ImportAfakulcsok(db);
    QHash<QString, QPair<int, QString>> fizmodok;
    {
        QSqlQuery q = db::exec(db, u"select id, megnevezes from fizmod order by id"_s);
        while (q.next()) {
            fizmodok.insert(fold(q.value(1).toString()), {q.value(0).toInt(), q.value(1).toString()});
        }
    }
    QSet<QString> szamok;
    {
        // The numbers already used by outgoing invoices; accepted rows are added below, so a
        // number repeated within the sheet is caught as well.
        QSqlQuery q = db::exec(db, u"select bizonylatszam from szamla where tipus = 'K'"_s);
        while (q.next()) {
            szamok.insert(fold(q.value(0).toString()));
        }
    }
    const int n = last >= first ? last - first + 1 : 0;
    const auto origin = wb.dateOrigin();
    for (int r = first; r <= last && r > 0; ++r) {
        if (haladas) {
            haladas(r - first + 1, n);
        }
        bool hibas = false;
        ImportSzamla s;
        s.sor = r;
        // Marks the row as faulty but lets the reading go on, so that one pass logs its other
        // faulty cells too.
        auto hiba = [&](int column, const QString& text) {
            out.naplo.append(u"Hibás cella (%1): %2"_s.arg(CellaCim(column, r), text));
            hibas = true;
        };

        s.bizonylatszam = CellaSzoveg(wb.cell(o.bizonylatszam, r));
        // Cut before the duplicate check, because the cut form is what gets stored: two numbers
        // alike in their first 26 characters therefore collide.
        if (s.bizonylatszam.size() > maxBizonylatszam) {
            s.bizonylatszam.truncate(maxBizonylatszam);
            out.naplo.append(
                u"Csonkított cella (%1): 26 betűnél hosszabb bizonylatszám!"_s.arg(CellaCim(o.bizonylatszam, r)));
        }
        if (s.bizonylatszam.isEmpty()) {
            hiba(o.bizonylatszam, u"hiányzó/érvénytelen bizonylatszám!"_s);
        } else if (szamok.contains(fold(s.bizonylatszam))) {
            hiba(o.bizonylatszam, u"már létező bizonylatszám!"_s);
        }

        s.szlanev = CellaSzoveg(wb.cell(o.partner, r));
        if (s.szlanev.size() > maxNev) {
            s.szlanev.truncate(maxNev);
            out.naplo.append(u"Csonkított cella (%1): 100 betűnél hosszabb név!"_s.arg(CellaCim(o.partner, r)));
        }
        if (s.szlanev.isEmpty()) {
            hiba(o.partner, u"hiányzó/érvénytelen név!"_s);
        }

        const QString fizmod = CellaSzoveg(wb.cell(o.fizmod, r));
        if (fizmod.isEmpty()) {
            hiba(o.fizmod, u"hiányzó/érvénytelen fizetési mód!"_s);
        } else if (const auto it = fizmodok.constFind(fold(fizmod)); it == fizmodok.constEnd()) {
            hiba(o.fizmod, u"törzsadatok között nem szereplő fizetési mód!"_s);
        } else {
            s.fizmodkod = it->first;
            s.fizmodNev = it->second;
        }

        const struct
        {
            int column;
            QDate* target;
            QString label;
        } dates[] = {{o.kelt, &s.kelt, u"számla kelte"_s},
                     {o.teljesites, &s.teljesites, u"teljesítés dátum"_s},
                     {o.esedekesseg, &s.esedekesseg, u"fizetési határidő"_s}};
        for (const auto& d : dates) {
            if (const auto date = CellaDatum(wb.cell(d.column, r), origin)) {
                *d.target = *date;
            } else {
                hiba(d.column, u"hiányzó/érvénytelen %1!"_s.arg(d.label));
            }
        }

        if (const auto v = CellaOsszeg(wb.cell(o.netto, r))) {
            s.netto = *v;
        } else {
            hiba(o.netto, u"hiányzó/érvénytelen nettó végösszeg!"_s);
        }
        if (const auto v = CellaOsszeg(wb.cell(o.afa, r))) {
            s.afa = *v;
        } else {
            hiba(o.afa, u"hiányzó/érvénytelen áfa összeg!"_s);
        }

        if (!hibas) {
            if (const auto rate = AfaSzazalekDetektalas(s.netto, s.afa, kulcsok)) {
                s.afaszazalek = *rate;
                s.brutto = s.netto + s.afa;
                // abs bounds negative totals as well; in whole forints 99999999999 is the largest
                // that passes.
                if (s.brutto.abs() >= Money::forint(100'000'000'000LL)) {
                    out.naplo.append(u"Hibás sor (%1): a bruttó végösszeg túl nagy!"_s.arg(r));
                    hibas = true;
                }
            } else {
                out.naplo.append(u"Hibás sor (%1): ismeretlen ÁFA kulcs vagy több kulcsos számla, mely automatikusan "
                                 "nem kontírozható!"_s.arg(r));
                hibas = true;
            }
        }

        // Any non-blank text in the mapped cell counts as yes, whatever it says; with
        // mindenPenzforgalmi set, the column is not looked at.
        s.penzforgalmi =
            o.mindenPenzforgalmi || (o.penzforgalmi > 0 && !CellaSzoveg(wb.cell(o.penzforgalmi, r)).isEmpty());

        if (hibas) {
            out.naplo.append(u"A táblázat %1. sora hiba miatt kihagyva!"_s.arg(r));
        } else {
            // Only accepted rows reserve their number, so a correct row further down can still use
            // the number of a rejected one.
            szamok.insert(fold(s.bizonylatszam));
            out.sorok.append(s);
        }
    }
    return out;
}

// Gives one entry per rate found, highest first, with the accounting title remembered for it in
// the settings. jogcimkod ends up 0 when there is none or it has been deleted, and
// AfaszazalekEllenorzesOk then answers with a request to choose one.
QList<KulcsBontas> AfakulcsokDetektalasa(const QSqlDatabase& db, const QList<ImportSzamla>& sorok)
{
    QList<int> rates;
    for (const ImportSzamla& s : sorok) {
        if (!rates.contains(s.afaszazalek)) {
            rates.append(s.afaszazalek);
        }
    }
    std::sort(rates.begin(), rates.end(), std::greater<int>());
    QList<KulcsBontas> out;
    for (const int rate : rates) {
        KulcsBontas k;
        k.afaszazalek = rate;
        k.jogcimkod = common::CegBeallitasOlvas(db, SzamlaImportJogcimBeallitas(rate), u"0"_s).toInt();
        if (k.jogcimkod != 0) {
            QSqlQuery q = db::exec(db, u"select megnevezes from jogcimek where id = ?"_s, {k.jogcimkod});
            if (q.next()) {
                k.jogcimNev = q.value(0).toString();
            } else {
                k.jogcimkod = 0;
            }
        }
        out.append(k);
    }
    return out;
}

// Returns nullopt on success and the message to show otherwise. The rows are changed only after
// every entry of bontas has passed, though the entries themselves are filled along the way.
std::optional<QString>
AfaszazalekEllenorzesOk(const QSqlDatabase& db, QList<KulcsBontas>& bontas, QList<ImportSzamla>& sorok)
{
    const QString nemMegfelelo = u"A kiválasztott jogcím ÁFA kulcsa nem megfelelő!"_s;
    try {
        for (KulcsBontas& k : bontas) {
            if (k.jogcimkod == 0) {
                return u"Töltse ki a táblázatban a Jogcím oszlopot az adott sorra duplán kattintva!"_s;
            }
            QSqlQuery q = db::exec(db, u"select afakod, oszlopid, buildno from jogcimek where id = ?"_s, {k.jogcimkod});
            if (!q.next()) {
                return u"A kiválasztott jogcímet egy másik felhasználó törölte a rendszerből!"_s;
            }
            k.afakod = q.value(0).toInt();
            k.oszlopid = q.value(1).toInt();
            k.jogcimBuildno = q.value(2).toInt();
            // A title without a VAT key (0) fits only the zero rate and needs no lookup then; a
            // title with a key must equal the rate in hundredths, so a key of 27 fits 2700 only.
            if (k.afakod != 0 || k.afaszazalek != 0) {
                if (k.afakod == 0) {
                    return nemMegfelelo;
                }
                const QVariant kulcs = db::scalar(db, u"select kulcs from afakulcs where id = ?"_s, {k.afakod});
                if (!kulcs.isValid()) {
                    return u"A jogcímhez rendelt ÁFA kulcs nem található!"_s;
                }
                if (hundredths(kulcs.toDouble()) != k.afaszazalek) {
                    return nemMegfelelo;
                }
            }
        }
    } catch (const db::DbError&) {
        return u"A jogcímek és ÁFA kulcsok ellenőrzése nem sikerült!"_s;
    }
    for (ImportSzamla& s : sorok) {
        for (const KulcsBontas& k : bontas) {
            if (k.afaszazalek == s.afaszazalek) {
                s.jogcimkod = k.jogcimkod;
                s.oszlopid = k.oszlopid;
                s.afakod = k.afakod;
            }
        }
    }
    return std::nullopt;
}

void ElonezetSorrend(QList<ImportSzamla>& sorok)
{
    // Orders by date, then by number regardless of letter case; the stable sort leaves full ties
    // in their earlier order.
    std::stable_sort(sorok.begin(), sorok.end(), [](const ImportSzamla& a, const ImportSzamla& b) {
        if (a.kelt != b.kelt) {
            return a.kelt < b.kelt;
        }
        return a.bizonylatszam.compare(b.bizonylatszam, Qt::CaseInsensitive) < 0;
    });
}

namespace {

struct ImportFizmod
{
    // kp turns on cash rounding and is handed on to the settlement; autokiegy asks for a
    // settlement straight after the import.
    bool kp = false;
    bool autokiegy = false;
};

// A failure of the commit that names its reason; the whole transaction is rolled back.
struct ImportFailure
{
    QString text;
};

// Every id must still be there; the rows are share-locked up to the commit, so nobody
// deletes or changes them before it.
QHash<int, int> lockedVersions(const QSqlDatabase& db, const QString& table, const QList<int>& ids)
{
    // Maps each id found to its buildno; a deleted one is simply absent, which is how the caller
    // notices. Needs an open transaction, or the locks would end with the statement.
    QHash<int, int> found;
    QSqlQuery q = db::exec(db,
                           u"select id, buildno from %1 where id = any(?::int[]) for share"_s.arg(db::plainName(table)),
                           {idArray(ids)});
    while (q.next()) {
        found.insert(q.value(0).toInt(), q.value(1).toInt());
    }
    return found;
}

// Collects the different values of one member in order of first appearance. skipZero leaves out 0
// where it means no reference, as with afakod, since looking it up would report it as deleted.
QList<int> distinct(const QList<ImportSzamla>& sorok, int ImportSzamla::*field, bool skipZero)
{
    QSet<int> seen;
    QList<int> out;
    for (const ImportSzamla& s : sorok) {
        const int v = s.*field;
        if ((skipZero && v == 0) || seen.contains(v)) {
            continue;
        }
        seen.insert(v);
        out.append(v);
    }
    return out;
}

// Locks and verifies what the new invoices refer to. It has to run after the insert loop, which
// fills in ugyfelid, and inside the same transaction, where newly added partners are visible and
// the locks last until the commit.
void recheck(const QSqlDatabase& db, QList<ImportSzamla>& sorok, const QList<KulcsBontas>& bontas)
{
    const auto gone = [&](const QString& table, int ImportSzamla::*field, bool skipZero, const QString& message) {
        const QList<int> ids = distinct(sorok, field, skipZero);
        const QHash<int, int> found = lockedVersions(db, table, ids);
        for (const int id : ids) {
            if (!found.contains(id)) {
                throw ImportFailure{message};
            }
        }
        return found;
    };
    gone(u"ugyfel"_s,
         &ImportSzamla::ugyfelid,
         false,
         u"Az importálást érintő ügyfelet egy másik felhasználó időközben törölte a rendszerből!"_s);
    gone(u"fizmod"_s,
         &ImportSzamla::fizmodkod,
         false,
         u"Az importálást érintő fizetési módot egy másik felhasználó időközben törölte a rendszerből!"_s);
    const QHash<int, int> titles =
        gone(u"jogcimek"_s,
             &ImportSzamla::jogcimkod,
             false,
             u"Az importálást érintő jogcímet egy másik felhasználó időközben törölte a rendszerből!"_s);
    gone(u"afakulcs"_s,
         &ImportSzamla::afakod,
         true,
         u"Az importálást érintő ÁFA kulcsot egy másik felhasználó időközben törölte a rendszerből!"_s);
    for (const KulcsBontas& k : bontas) {
        // A title edited after AfaszazalekEllenorzesOk read it may carry another VAT key or column
        // than the rows do, so a changed buildno stops the import.
        if (titles.contains(k.jogcimkod) && titles.value(k.jogcimkod) != k.jogcimBuildno) {
            throw ImportFailure{u"Az importálást érintő jogcímet egy másik felhasználó időközben módosította!"_s};
        }
    }
}

} // namespace

// Stores all the rows or none, then settles those whose payment method asks for it. The rows
// change on the way: ugyfelid is set, and cash rounding adjusts netto and brutto, so the
// settlement loop tests the amounts as stored.
SzamlaImportEredmeny ImportalasVeglegesitese(const QSqlDatabase& db,
                                             QList<ImportSzamla>& sorok,
                                             const QList<KulcsBontas>& bontas,
                                             const SorHaladas& haladas,
                                             const std::function<void()>& kiegyenlitesek)
{
    SzamlaImportEredmeny out;
    if (sorok.isEmpty()) {
        out.hiba = u"A táblázat egyetlen beemelhető sort sem tartalmaz!"_s;
        return out;
    }
    QHash<int, ImportFizmod> fizmodok;
    QList<int> ids;
    try {
        const bool halasztas = common::CegBeallitasOlvas(db, u"45 napos ÁFA halasztás"_s, u"0"_s) == u"1";
        const bool kerekites = common::CegBeallitasOlvas(db, u"Pénztár kerekítés módja"_s, u"KÉZI"_s) != u"KÉZI";
        db::Transaction tx(db);
        KimenoSzamlaZar(db);
        {
            // Read again because a method may have been deleted since the sheet was read; a row
            // whose id is missing here fails the import.
            QSqlQuery q = db::exec(db, u"select id, kp, autokiegy from fizmod order by id"_s);
            while (q.next()) {
                fizmodok.insert(q.value(0).toInt(), {q.value(1).toString() == u"T", q.value(2).toString() == u"T"});
            }
        }
        // Read under the lock: no save of an outgoing invoice runs before our commit.
        QSet<QString> szamok;
        {
            QSqlQuery q = db::exec(db, u"select bizonylatszam from szamla where tipus = 'K'"_s);
            while (q.next()) {
                szamok.insert(fold(q.value(0).toString()));
            }
        }
        // The first partner of a name by id, hidden ones too; the import's new ones join.
        QHash<QString, QPair<int, QString>> partnerek;
        {
            QSqlQuery q = db::exec(db, u"select id, szlanev, tipus from ugyfel order by id"_s);
            while (q.next()) {
                const QString key = fold(q.value(1).toString());
                if (!partnerek.contains(key)) {
                    partnerek.insert(key, {q.value(0).toInt(), q.value(2).toString()});
                }
            }
        }
        // Prepared once for the whole sheet: a row is then one round trip.
        db::Prepared ujPartner(db,
                               u"insert into ugyfel (szlanev, tipus, buildno) values (?, 'V', 0) "
                               "returning id"_s);
        db::Prepared szallitoAltalanos(db, u"update ugyfel set tipus = null, buildno = buildno + 1 where id = ?"_s);
        // The first twelve placeholders belong to the invoice header and the last six to its line,
        // and the bound values below must follow that order. Amounts are bound as decimal text,
        // hence the casts to numeric; fejid links the line to the header just inserted and is
        // handed back.
        db::Prepared szamlaTetellel(
            db,
            u"with fej as (insert into szamla (buildno, tipus, ugyfelid, bizonylatszam, kelt, "
            "teljesites, esedekesseg, afaesed, fizmodkod, netto, mnetto, afa, brutto, kiegyenlitve, "
            "penzforgalmiafas) values (0, 'K', ?, ?, ?, ?, ?, ?, ?, ?::numeric, ?::numeric, ?::numeric, "
            "?::numeric, 0, ?) returning id) insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, "
            "netto, afa, brutto, csoport1) select fej.id, ?, ?, ?, ?::numeric, ?::numeric, ?::numeric, 0 "
            "from fej returning fejid"_s);
        for (int i = 0; i < sorok.size(); ++i) {
            if (haladas) {
                haladas(i + 1, int(sorok.size()));
            }
            ImportSzamla& s = sorok[i];
            const QString key = fold(s.szlanev);
            auto partner = partnerek.find(key);
            if (partner == partnerek.end()) {
                // The new partner joins the map at once, so a later row with the same name reuses
                // it instead of adding it twice.
                const int id = ujPartner.scalar({s.szlanev}).toInt();
                partner = partnerek.insert(key, {id, u"V"_s});
            } else if (partner->second == u"S") {
                // A partner known only as a supplier now gets an outgoing invoice, so its type
                // becomes general. Clearing the copy in the map keeps the next row of the same
                // partner from raising buildno again.
                szallitoAltalanos.run({partner->first});
                partner->second.clear();
            }
            s.ugyfelid = partner->first;

            // Catches a number saved by someone else since the sheet was read; unlike during the
            // reading, this aborts the whole import.
            if (szamok.contains(fold(s.bizonylatszam))) {
                throw ImportFailure{u"Már létező bizonylatszám!"_s};
            }
            const auto fizmod = fizmodok.constFind(s.fizmodkod);
            if (fizmod == fizmodok.constEnd()) {
                throw ImportFailure{u"Ismeretlen fizetési mód!"_s};
            }
            // With the deferral on, a completion date of 15 March gives 29 April; rows marked
            // penzforgalmi store null instead.
            QVariant afaesed = s.teljesites.addDays(halasztas ? 45 : 0);
            if (s.penzforgalmi) {
                afaesed = QVariant();
            }
            // The invoice and its line in one statement: one round trip per row.
            const int id = szamlaTetellel
                               .scalar({s.ugyfelid,
                                        s.bizonylatszam,
                                        s.kelt,
                                        s.teljesites,
                                        s.esedekesseg,
                                        afaesed,
                                        s.fizmodkod,
                                        s.netto.toDecimalText(),
                                        s.netto.toDecimalText(),
                                        s.afa.toDecimalText(),
                                        s.brutto.toDecimalText(),
                                        s.penzforgalmi ? QVariant(u"T"_s) : QVariant(),
                                        s.jogcimkod,
                                        s.oszlopid,
                                        s.afakod,
                                        s.netto.toDecimalText(),
                                        s.afa.toDecimalText(),
                                        s.brutto.toDecimalText()})
                               .toInt();
            szamok.insert(fold(s.bizonylatszam));
            if (kerekites && fizmod->kp) {
                // Should the rule turn 1272 into 1270, diff is -2: an extra line with net and
                // gross of -2 and no VAT brings the sum of the lines to 1270.
                const Money kerekitett = common::KeszpenzKerekites(s.brutto);
                if (kerekitett != s.brutto) {
                    // The seeded technical title of the rounding difference, in column 2.
                    const Money diff = kerekitett - s.brutto;
                    db::exec(db,
                             u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto, "
                             "csoport1) values (?, 1, 2, 0, ?::numeric, 0, ?::numeric, 0)"_s,
                             {id, diff.toDecimalText(), diff.toDecimalText()});
                    // Moving the net by the same difference keeps net + VAT = gross: 1002 + 270 =
                    // 1272 becomes 1000 + 270 = 1270. The header was inserted with the unrounded
                    // amounts, so it is updated too.
                    s.netto += diff;
                    s.brutto = kerekitett;
                    db::exec(db,
                             u"update szamla set netto = ?::numeric, mnetto = ?::numeric, brutto = ?::numeric "
                             "where id = ?"_s,
                             {s.netto.toDecimalText(), s.netto.toDecimalText(), s.brutto.toDecimalText(), id});
                }
            }
            // Appended once per row, so ids[i] belongs to sorok[i]; the settlement loop relies on
            // that.
            ids.append(id);
        }
        recheck(db, sorok, bontas);
        tx.commit();
    } catch (const ImportFailure& f) {
        out.hiba = f.text + u"\n"_s + SzamlaImportHiba;
        return out;
    } catch (const db::DbError&) {
        out.hiba = SzamlaImportHiba;
        return out;
    }
    out.sikeres = true;
    out.szamlaIdk = ids;

    // Each settlement in a transaction of its own: a failed one leaves its invoice stored
    // and unsettled, and the closing message names it.
    if (kiegyenlitesek) {
        kiegyenlitesek();
    }
    for (int i = 0; i < sorok.size(); ++i) {
        const ImportSzamla& s = sorok[i];
        const ImportFizmod f = fizmodok.value(s.fizmodkod);
        if (s.brutto.isZero() || !f.autokiegy) {
            continue;
        }
        int filing = 0;
        try {
            // 0 stands for failure on every path: no header found, a settlement that returned 0,
            // or a database error. The loop goes on, so one failure does not hold up the other
            // invoices.
            if (const auto header = postings::loadInvoiceHeader(db, ids[i])) {
                filing = postings::SzamlaKiegyenlitesRogzites(db, true, *header, u"K"_s, ids[i], false, f.kp);
            }
        } catch (const db::DbError&) {
            filing = 0;
        }
        if (filing == 0) {
            out.kiegyenlitetlen.append(s.bizonylatszam);
        }
    }
    return out;
}

// Fits only an import that succeeded, as it does not look at hiba or sikeres.
QString SzamlaImportZaroUzenet(const SzamlaImportEredmeny& eredmeny)
{
    QString text = u"A számlák beemelése befejeződött!"_s;
    if (!eredmeny.kiegyenlitetlen.isEmpty()) {
        text += u"\n\nAz alábbi számlák kiegyenlítését nem sikerült rögzíteni, kérem, rögzítse kézzel: "_s
                + eredmeny.kiegyenlitetlen.join(u", "_s);
    }
    return text;
}

} // namespace invoices
