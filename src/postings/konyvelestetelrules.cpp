/*
 * Reads the VAT keys, groups and titles, computes the net, VAT and gross of a PostingLine and
 * checks the line before it is handed back. The chosen key is turned into a rate by
 * GetAfakulcsFromAfaCombo; the amount functions take that rate, and the checks expect it in
 * TetelEllenorzes. No state is kept between calls: the line is changed in place, and the checks
 * may alter it even when they fail. Adatmentes runs the checks itself before it tidies the tariff
 * fields.
 */
#include "konyvelestetelrules.h"

#include "common/amounts.h"
#include "common/lookups.h"
#include "db/db.h"

#include <QSqlQuery>
#include <QVariant>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace postings {

namespace {

// Only a capital T counts as true. NULL reads as an empty text and so gives false, and the trim
// allows for padded character columns.
bool flag(const QVariant& v)
{
    return v.toString().trimmed() == u"T"_s;
}

// Delphi's Trunc of a double: towards zero, as an integer.
long long trunc100(double x)
{
    // Yields hundredths: 5.678 gives 567 and -1.239 gives -123. Ellenorzesok compares rates and
    // VAT differences in this unit.
    return static_cast<long long>(std::trunc(x * 100));
}

double toDouble(Money m)
{
    // One forint is 10000 units, so 275000 units become 27.5.
    return double(m.units()) / 10000.0;
}

bool exists(const QSqlDatabase& db, const QString& table, int id)
{
    // table comes from the fixed list of the caller
    return db::scalar(db, u"select count(*) from "_s + table + u" where id = ?"_s, {id}).toInt() > 0;
}

} // namespace

QList<AfaKulcs> AfakulcsLista(const QSqlDatabase& db)
{
    QList<AfaKulcs> out;
    QSqlQuery q = db::exec(
        db,
        u"select id, rovidnev, hosszunev, alapertelmezett, kulcs, fordafa, bruttositas from afakulcs order by id"_s);
    while (q.next()) {
        // Values are read by position into an aggregate, so the select list, the indices and the
        // member order of AfaKulcs must change together.
        out.append({q.value(0).toInt(),
                    q.value(1).toString(),
                    q.value(2).toString(),
                    flag(q.value(3)),
                    q.value(4).toDouble(),
                    flag(q.value(5)),
                    flag(q.value(6))});
    }
    return out;
}

std::optional<AfaKulcs> afaKulcsById(const QList<AfaKulcs>& keys, int id)
{
    if (id == 0) {
        return std::nullopt;
    }
    for (const AfaKulcs& k : keys) {
        if (k.id == id) {
            return k;
        }
    }
    return std::nullopt;
}

QList<Csoport> Csoport1Lista(const QSqlDatabase& db)
{
    QList<Csoport> out;
    QSqlQuery q = db::exec(
        db, u"select id, megnevezes, alapertelmezett from csoportok where tipus = 'C1' order by megnevezes, id"_s);
    while (q.next()) {
        out.append({q.value(0).toInt(), q.value(1).toString(), flag(q.value(2))});
    }
    return out;
}

// If several groups are marked, the first in list order wins, which is the first by name for a
// list from Csoport1Lista.
int alapertelmezettCsoport(const QList<Csoport>& groups)
{
    for (const Csoport& g : groups) {
        if (g.alapertelmezett) {
            return g.id;
        }
    }
    return 0;
}

namespace {
// The inner join means that a title whose oszlopid has no row in oszlopok is not found at all.
// readJogcim relies on this column order.
const QString jogcimSelect = u"select j.id, j.gyorskod, j.megnevezes, j.bvagyk, j.afakod, j.oszlopid, "
                             "o.megnevezes from jogcimek j join oszlopok o on o.id = j.oszlopid "_s;

std::optional<Jogcim> readJogcim(QSqlQuery& q)
{
    if (!q.next()) {
        return std::nullopt;
    }
    return Jogcim{q.value(0).toInt(),
                  q.value(1).toString(),
                  q.value(2).toString(),
                  q.value(3).toString().trimmed(),
                  q.value(4).toInt(),
                  q.value(5).toInt(),
                  q.value(6).toString()};
}
} // namespace

std::optional<Jogcim> JogcimOlvasas(const QSqlDatabase& db, int id)
{
    if (id == 0) {
        return std::nullopt;
    }
    QSqlQuery q = db::exec(db, jogcimSelect + u"where j.id = ?"_s, {id});
    return readJogcim(q);
}

JogcimValasztas
JogcimAdatokBeallitasa(const QSqlDatabase& db, int id, const QString& gyorskod, bool byQuickCode, const QString& irany)
{
    if (!byQuickCode && id == 0) {
        return {};
    }
    QSqlQuery q = byQuickCode ? db::exec(db, jogcimSelect + u"where j.gyorskod = ? order by j.id limit 1"_s, {gyorskod})
                              : db::exec(db, jogcimSelect + u"where j.id = ?"_s, {id});
    std::optional<Jogcim> j = readJogcim(q);
    if (!j) {
        // Only a typed code that matches nothing earns a warning; a chosen ID that no longer
        // exists returns both members empty.
        if (byQuickCode) {
            return {std::nullopt, u"Ilyen kóddal ("_s + gyorskod + u") nincs jogcím a rendszerben!"_s};
        }
        return {};
    }
    // A title of the wrong direction is withheld, so the result never holds a title and a warning
    // together. For irany "B" a title with "K" ends here.
    if (!irany.isEmpty() && irany != j->bvagyk) {
        return {std::nullopt,
                irany == u"B"_s ? u"Csak bevétel típusú jogcímet adhat itt meg!"_s
                                : u"Csak kiadás típusú jogcímet adhat itt meg!"_s};
    }
    return {j, {}};
}

double GetAfakulcsFromAfaCombo(const std::optional<AfaKulcs>& key)
{
    if (!key || key->fordafa || key->bruttositas) {
        return 0;
    }
    return key->kulcs;
}

// True exactly when GetAfakulcsFromAfaCombo gives more than 0; the two conditions have to be kept
// in step.
bool afaMezoEngedelyezett(const std::optional<AfaKulcs>& key)
{
    return key && key->kulcs > 0 && !key->fordafa && !key->bruttositas;
}

void SzamitasNettobol(PostingLine& line, double rate)
{
    // At rate 0 the gross takes the net unrounded, so fractions of a forint survive here, unlike
    // below.
    if (rate == 0) {
        line.afa = Money();
        line.brutto = line.netto;
        return;
    }
    // The gross is rounded first and the VAT is taken as the difference, so net plus VAT always
    // equals the gross. Net 1001 at 27 percent gives gross 1271 and VAT 270.
    line.brutto = (line.netto + common::AfaNettobol(0, line.netto, rate)).rounded(0);
    line.afa = line.brutto - line.netto;
}

void SzamitasAfabol(PostingLine& line)
{
    line.brutto = line.netto + line.afa;
}

void SzamitasBruttobol(PostingLine& line, double rate)
{
    if (rate == 0) {
        line.afa = Money();
        line.netto = line.brutto;
        return;
    }
    // The gross stays as given and the VAT absorbs the rounding of the net: 1270 at 27 percent
    // splits into 1000 and 270.
    line.netto = common::NettoBruttobol(0, line.brutto, rate);
    line.afa = line.brutto - line.netto;
}

VtszBlokk
VTSZMezoOnOff(const QSqlDatabase& db, bool vtszKapcsolo, const std::optional<AfaKulcs>& key, int jogcimkod, int afaEv)
{
    VtszBlokk b;
    // Each early exit returns the default block, hidden and with the unit "kg". The tests here
    // also spare the database query when the block cannot apply.
    if (!vtszKapcsolo || !key || !key->fordafa || jogcimkod == 0) {
        return b;
    }
    // The year is stored padded to five characters by older builds.
    QSqlQuery q = db::exec(db,
                           u"select a.bevallsor from jogcimekbevallas j join abevafa a "
                           "on a.verzio = j.verzio and a.id = j.abevsorid "
                           "where trim(j.verzio) = ? and j.jogcimkod = ? limit 1"_s,
                           {QString::number(afaEv), jogcimkod});
    if (!q.next()) {
        return b;
    }
    const QString kind = common::VtszModAbevSorbol(QString::number(afaEv), q.value(0).toString());
    if (kind.isEmpty()) {
        return b;
    }
    b.kind = kind;
    b.unit = kind == u"G"_s ? u"m3"_s : u"kg"_s;
    QSqlQuery list(db);
    // Kind and unit are already filled when the list fails to open, so callers must go by shown
    // and not by kind. Errors of the query above are outside this try and reach the caller.
    try {
        common::VtszListaMegnyitas(list, kind, afaEv);
    } catch (const db::DbError&) {
        return b; // the block stays hidden, as it does when its list cannot open
    }
    while (list.next()) {
        b.lista.append({list.value(u"vtsz"_s).toString(), list.value(u"megnevezes"_s).toString()});
    }
    // Set once the list has opened, even if it holds no rows.
    b.shown = true;
    b.hibrid = kind == u"M"_s;
    return b;
}

// The checks that need only the line come first and the database lookups last. Changes made on the
// way, the cleaned note and the zero quantity, remain in the line when a later check fails.
std::optional<TetelHiba> Ellenorzesok(const QSqlDatabase& db, PostingLine& line, const TetelEllenorzes& e)
{
    if (!line.megjegyzes.isNull()) {
        QString m = line.megjegyzes;
        // The CR LF pair is replaced first so that it becomes one blank; replacing the characters
        // singly would leave two.
        m.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
        line.megjegyzes = m.trimmed();
    }
    if (line.jogcimkod == 0 || line.oszlopid == 0) {
        return TetelHiba{u"Kérem, válasszon ki egy jogcímet!"_s, TetelMezo::Jogcim};
    }
    if (line.netto.isZero() && !e.nullaOsszegEngedett) {
        return TetelHiba{u"Kérem, adjon meg összeget!"_s, TetelMezo::Netto};
    }
    // The absolute value makes the limit hold for negative amounts too; exactly 100 billion
    // forints is already refused.
    if (line.brutto.abs() >= Money::forint(100'000'000'000LL)) {
        return TetelHiba{u"A bruttó összeg túl nagy!"_s, TetelMezo::Brutto};
    }
    if (e.rate > 0) {
        bool accepted = false;
        const double vat = toDouble(line.afa);
        if (!line.netto.isZero()) {
            const double net = toDouble(line.netto);
            const auto d = unsigned(common::TizedesjegySzam(2, e.rate));
            const double expected = common::AfaNettobol(0, net, e.rate);
            // First test: the percentage implied by the amounts, rounded to a number of decimals
            // derived from the rate, must match the rate in hundredths. Net 1000 with VAT 270
            // gives 2700 on both sides.
            accepted = trunc100(common::Kerekites(d, vat / net * 100)) == trunc100(e.rate);
            if (!accepted) {
                // Second test, for small amounts where whole-forint rounding distorts the
                // percentage: the VAT may differ from the expected one by up to one forint. On net
                // 10 at 27 percent, VAT 2 is only 20 percent yet passes, while 5 is refused.
                const long long diff = trunc100(vat - expected);
                accepted = diff >= -100 && diff <= 100;
            }
        } else {
            // A zero net, possible here only with nullaOsszegEngedett, cannot be divided by, so a
            // positive VAT is refused and zero or a negative one passes.
            accepted = vat <= 0;
        }
        if (!accepted) {
            return TetelHiba{u"Az ÁFA összege nem az ÁFA kulcsnak megfelelő!"_s, TetelMezo::Afa};
        }
    }
    if (e.vtszLathato) {
        if (line.vtsz.trimmed().isEmpty()) {
            return TetelHiba{u"Kérem, adja meg a vámtarifaszámot!"_s, TetelMezo::Vtsz};
        }
        // A tick counts only while its box is shown, so one left over from another title has no
        // effect.
        const bool hibrid = e.hibridLathato && e.hibridBejelolve;
        if (hibrid) {
            line.mennyiseg = 0.0;
        }
        const double m = line.mennyiseg.value_or(0);
        if (m == 0 && !hibrid) {
            return TetelHiba{u"Kérem, adja meg a tétel mennyiségét!"_s, TetelMezo::Mennyiseg};
        }
        // Only a positive gross conflicts with a negative quantity; a zero gross is let through.
        if (m < 0 && line.brutto > Money()) {
            return TetelHiba{u"A mennyiség mező csak akkor tartalmazhat negatív értéket, ha a bruttó összeg is "
                             "negatív (pl. módosító vagy érvénytelenítő számla esetén)!"_s,
                             TetelMezo::Mennyiseg};
        }
    }
    // A key or group of 0 means none was chosen and is not looked up, whereas the title must
    // exist.
    if (!exists(db, u"jogcimek"_s, line.jogcimkod) || (line.afakod > 0 && !exists(db, u"afakulcs"_s, line.afakod))) {
        return TetelHiba{AdatTorolve, TetelMezo::Jogcim};
    }
    if (line.csoport1 > 0 && !exists(db, u"csoportok"_s, line.csoport1)) {
        return TetelHiba{AdatTorolve, TetelMezo::Csoport};
    }
    return std::nullopt;
}

std::optional<TetelHiba> Adatmentes(const QSqlDatabase& db, PostingLine& line, const TetelEllenorzes& e)
{
    // On a failed check the tariff fields are left as they are, so the dialog can go on with them.
    if (auto f = Ellenorzesok(db, line, e)) {
        return f;
    }
    if (e.vtszLathato) {
        line.vtsz = line.vtsz.trimmed();
        if (e.hibridLathato && e.hibridBejelolve) {
            // The 0 that Ellenorzesok set only served its checks; the line is handed back with no
            // quantity.
            line.mennyiseg.reset();
        }
    } else {
        // Clears what may remain from an earlier key or title for which the block was shown.
        line.vtsz = QString();
        line.mennyiseg.reset();
    }
    return std::nullopt;
}

} // namespace postings
