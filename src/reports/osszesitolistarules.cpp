/*
 * Sums the posting lines by title or by group, and turns a summed row back into criteria for the
 * lines behind it. osszesitoLekerdezes collects the filter conditions and builds one of two
 * statements with the same column layout, so a single reader serves both modes. The modes differ
 * in where the sign is applied: group sums are signed inside the SQL, title sums only in
 * osszesitoOsszesites. The mode and directions travel in the OsszesitoLekerdezes, so the order and
 * the totals follow the build and not a filter edited since.
 */
#include "osszesitolistarules.h"

using namespace Qt::Literals::StringLiterals;
using common::FilterConditions;
using common::Money;

namespace reports {

// Resets the criteria to their defaults but keeps the three loaded choice lists, with their ticks
// removed, so they need not be read from the database again.
void OsszesitoKriteriumok::SzuresTorlese()
{
    const auto untick = [](common::TSzuresCsopArray& a) {
        for (auto& g : a) {
            g.Kijelolt = false;
        }
    };
    // The lists must be copied out before the assignment below, which replaces the whole object
    // and them with it.
    auto p = PenzintezetCsop;
    auto c = Csoport1Csop;
    auto a = AfakulcsCsop;
    untick(p);
    untick(c);
    untick(a);
    *this = OsszesitoKriteriumok();
    PenzintezetCsop = p;
    Csoport1Csop = c;
    AfakulcsCsop = a;
}

std::optional<QString> osszesitoEllenorzes(const OsszesitoKriteriumok& k)
{
    return TipusIranyEllenorzes(k.CBFotipusK, k.CBFotipusB, k.CBFotipusE, k.CBBevetel, k.CBKiadas);
}

// A list is read only while it is empty, so calling this again keeps the user's ticks. It also
// means that a row added to one of these tables later does not appear in a list already filled.
void osszesitoListakFeltoltese(const QSqlDatabase& db, OsszesitoKriteriumok& k)
{
    if (k.PenzintezetCsop.isEmpty()) {
        k.PenzintezetCsop = common::CsoportListaFeltoltes(
            db, u"PENZINTEZET"_s, QString(), u"pvagyb,megnevezes"_s, u"ID"_s, u"MEGNEVEZES"_s, false);
    }
    if (k.Csoport1Csop.isEmpty()) {
        k.Csoport1Csop = common::CsoportListaFeltoltes(
            db, u"CSOPORTOK"_s, u"TIPUS='C1'"_s, QString(), u"ID"_s, u"MEGNEVEZES"_s, true);
    }
    if (k.AfakulcsCsop.isEmpty()) {
        k.AfakulcsCsop = common::CsoportListaFeltoltes(
            db, u"AFAKULCS"_s, QString(), u"kulcs desc, hosszunev"_s, u"ID"_s, u"HOSSZUNEV"_s, true);
    }
}

QString osszesitoModNev(OsszesitoMod mod)
{
    return mod == OsszesitoMod::Csoport ? u"Csoport"_s : u"Jogcím"_s;
}

// The inverse of osszesitoModNev; an empty or unknown name falls back to the title mode.
OsszesitoMod osszesitoModNevbol(const QString& name)
{
    return name == u"Csoport"_s ? OsszesitoMod::Csoport : OsszesitoMod::Jogcim;
}

QString osszesitoCim(OsszesitoMod mod)
{
    return osszesitoModNev(mod) + u" szerinti összesítő lista"_s;
}

QString osszesitoFejlec(OsszesitoMod mod, int count)
{
    return osszesitoCim(mod) + u" ("_s + QString::number(count) + u" db)"_s;
}

// Must agree with the calcbvagyk expression in the SQL, which sorting by CALCBVAGYK relies on
// while the text shown comes from here. Anything other than "B" counts as expense.
QString OsszesitoSor::calcBvagyk() const
{
    return bvagyk == u"B"_s ? u"Bevétel"_s : u"Kiadás"_s;
}

namespace {

// Sums as whole ten-thousandths: exact, and read without parsing decimal text.
QString units(const QString& sum)
{
    // The sum of a group whose amounts are all null is itself null; coalesce makes it 0. A sum of
    // 12.5 becomes 125000.
    return u"(coalesce("_s + sum + u",0)*10000)::int8"_s;
}

// A group can hold lines of both directions, so the sign has to be applied before summing: 1000 on
// an income title and 300 on an expense title give 700. The direction is that of the title (j),
// not of the posting (k).
QString signedLine(const QString& column)
{
    return u"sum(case when j.bvagyk='B' then kt."_s + column + u" else 0-kt."_s + column + u" end)"_s;
}

} // namespace

OsszesitoLekerdezes osszesitoLekerdezes(const OsszesitoKriteriumok& k, OsszesitoMod mod)
{
    using namespace common;
    OsszesitoLekerdezes l;
    l.mod = mod;
    l.bevetel = k.CBBevetel;
    l.kiadas = k.CBKiadas;

    FilterConditions f;
    // The calls add their conditions to f as they run, so the results are joined with |=, which
    // evaluates its right side regardless. A chain of || would stop at the first criterion set and
    // drop the rest.
    bool set = SzuresDatumTartomany(f, u"k.datum"_s, k.datumtol, k.datumig, u"a könyvelés dátuma"_s);
    set |= SzuresPartner(f, k.ugyfelnev, k.ugyfelnevszurmod, k.KivalasztottPartnerID, u"k.ugyfelid"_s, u"u.szlanev"_s);
    set |= SzuresSzoveg(f, k.esemeny, k.esemenyszurmod, u"k.megnevezes"_s, u"a gazdasági esemény neve"_s);
    set |= SzuresSzoveg(f, k.megjegyzes, k.megjegyzesszurmod, u"k.megjegyzes"_s, u"a könyveléshez fűzött megjegyzés"_s);
    set |= SzuresTipus(f, k.CBFotipusK, k.CBFotipusB, k.CBFotipusE, u"k.tipus"_s, u"a könyvelés típusa"_s);
    set |= SzuresIrany(f, k.CBBevetel, k.CBKiadas, u"k.bvagyk"_s, u"a pénzmozgás szerint"_s);
    set |= SzuresCsoport(f, k.PenzintezetCsop, u"k.penzintezetid"_s, u"a pénzmozgás helye"_s);

    set |= SzuresSzoveg(f, k.gyorskod, k.gyorskodszurmod, u"j.gyorskod"_s, u"a jogcím gyorskódja"_s);
    set |= SzuresSzoveg(f, k.jogcimneve, k.jogcimneveszurmod, u"j.megnevezes"_s, u"a jogcím neve"_s);
    set |= SzuresSzoveg(
        f, k.tetelmegjegyzes, k.tetelmegjegyzesszurmod, u"kt.megjegyzes"_s, u"a kontírsorhoz fűzött megjegyzés"_s);
    set |= SzuresSzoveg(f, k.vtsz, k.vtszszurmod, u"kt.vtsz"_s, u"a vámtarifaszám (VTSZ)"_s);
    set |= SzuresCsoport(f, k.AfakulcsCsop, u"kt.afakod"_s, u"a kontírsor ÁFA kulcsa"_s);
    set |= SzuresCsoport(f, k.Csoport1Csop, u"kt.csoport1"_s, u"a kontírsor csoportja"_s);
    l.szurt = set;

    // The partner's table is read only by the partner-name condition; the server leaves an
    // unused left join on its key out.
    const QString joins = u" from konyvelestetel kt"
                          " join konyveles k on k.id = kt.fejid"
                          " join jogcimek j on j.id = kt.jogcimkod"
                          " left join ugyfel u on u.id = k.ugyfelid"_s;
    // The lines are summed by the code alone, the names read after: grouping 250 000 lines
    // by the case-insensitive names costs twice as much.
    const QString where = u"\nwhere kt.id > 0\n"_s + f.sqlText();
    // In both modes the inner join on jogcimek leaves out lines whose title code has no row there.
    if (mod == OsszesitoMod::Jogcim) {
        // All lines of a title share its direction, so the sums stay unsigned here and bvagyk goes
        // along for osszesitoOsszesites to sign them.
        l.sql = u"select s.id as id, j.gyorskod as gyorskod, j.megnevezes as megnevezes, j.bvagyk as bvagyk, "
                "s.netto as netto, s.afa as afa, s.brutto as brutto, "
                "(case when j.bvagyk='B' then 'Bevétel' else 'Kiadás' end) as calcbvagyk from (select kt.jogcimkod "
                "as id, "_s
                + units(u"sum(kt.netto)"_s) + u" as netto, "_s + units(u"sum(kt.afa)"_s) + u" as afa, "_s
                + units(u"sum(kt.brutto)"_s) + u" as brutto"_s + joins + where
                + u"\ngroup by kt.jogcimkod) s join jogcimek j on j.id = s.id"_s;
    } else {
        // The constants 'B' and 'Bevétel' and the ID cast to text fill the places of the title's
        // columns, which keeps the positions osszesitoSorOlvasas reads. The sums are already
        // signed, so a group with more expense than income is negative.
        l.sql = u"select s.id as id, cast(s.id as varchar(7)) as gyorskod, cs.megnevezes as megnevezes, 'B' as bvagyk, "
                "s.netto as netto, s.afa as afa, s.brutto as brutto, 'Bevétel' as calcbvagyk from (select "
                "kt.csoport1 as id, "_s
                + units(signedLine(u"netto"_s)) + u" as netto, "_s + units(signedLine(u"afa"_s)) + u" as afa, "_s
                + units(signedLine(u"brutto"_s)) + u" as brutto"_s
                + joins
                // Lines without a group are left out before they are summed.
                + u" join csoportok g on g.id = kt.csoport1"_s + where
                + u"\ngroup by kt.csoport1) s join csoportok cs on cs.id = s.id"_s;
    }
    l.values = f.values;
    l.leiras = f.leiras;
    SzuresLeirasLezaras(l.leiras);
    return l;
}

// The group mode leaves out GYORSKOD and CALCBVAGYK, which in its statement are only the ID as
// text and a constant.
const QStringList& osszesitoRendezoMezok(OsszesitoMod mod)
{
    static const QStringList jogcim = {
        u"GYORSKOD"_s, u"MEGNEVEZES"_s, u"CALCBVAGYK"_s, u"NETTO"_s, u"AFA"_s, u"BRUTTO"_s, u"ID"_s};
    static const QStringList csoport = {u"MEGNEVEZES"_s, u"NETTO"_s, u"AFA"_s, u"BRUTTO"_s, u"ID"_s};
    return mod == OsszesitoMod::Jogcim ? jogcim : csoport;
}

// No expression lookup is passed, unlike in the list of lines: the sortable names are, letter case
// aside, the aliases of the outer select. Renaming an alias there means changing the field list
// too.
QString osszesitoRendezes(OsszesitoMod mod, const QString& mezo, const QString& irany)
{
    const Rendezes r{osszesitoRendezoMezok(mod), u"MEGNEVEZES"_s, {u"MEGNEVEZES"_s}, {}};
    return u" order by "_s + r.orderBy(mezo, irany);
}

QString osszesitoSql(const OsszesitoLekerdezes& l, const QString& mezo, const QString& irany)
{
    return l.sql + osszesitoRendezes(l.mod, mezo, irany);
}

// Column 7, calcbvagyk, is not read, as OsszesitoSor::calcBvagyk works the text out from bvagyk.
OsszesitoSor osszesitoSorOlvasas(const QSqlQuery& q, OsszesitoMod mod)
{
    OsszesitoSor r;
    r.id = q.value(0).toInt();
    r.gyorskod = q.value(1).toString();
    r.megnevezes = q.value(2).toString();
    r.bvagyk = q.value(3).toString();
    r.netto = Money::fromUnits(q.value(4).toLongLong());
    r.afa = Money::fromUnits(q.value(5).toLongLong());
    r.brutto = Money::fromUnits(q.value(6).toLongLong());
    Q_UNUSED(mod);
    return r;
}

// Group rows are added as they are, since a second sign change would undo the one made in the SQL.
// Title rows of 1000 income and 300 expense give 700; when the build held expense alone, the 300
// is added and shows as positive.
OsszesitoOsszesen osszesitoOsszesites(const QList<OsszesitoSor>& rows, const OsszesitoLekerdezes& l)
{
    OsszesitoOsszesen o;
    const bool csakKiadas = !l.bevetel && l.kiadas;
    for (const OsszesitoSor& r : rows) {
        const bool add = l.mod == OsszesitoMod::Csoport || r.bvagyk == u"B"_s || csakKiadas;
        o.netto += add ? r.netto : -r.netto;
        o.afa += add ? r.afa : -r.afa;
        o.brutto += add ? r.brutto : -r.brutto;
    }
    return o;
}

// Builds the posting filter that opens the lines behind one summed row: the list's own criteria,
// narrowed to the row's title or group.
postings::PostingCriteria osszesitoLebontas(const OsszesitoKriteriumok& k,
                                            OsszesitoMod mod,
                                            const OsszesitoSor& row,
                                            const common::TSzuresCsopArray& csoportok)
{
    postings::PostingCriteria c;
    // Starts from a cleared filter, so a criterion not copied below has no effect; one added to
    // the summary's query has to be copied here as well, or the lines shown would no longer match
    // the sum.
    c.SzuresTorlese();
    c.datumtol = k.datumtol;
    c.datumig = k.datumig;
    c.ugyfelnevszurmod = k.ugyfelnevszurmod;
    c.ugyfelnev = k.ugyfelnev;
    c.KivalasztottPartnerID = k.KivalasztottPartnerID;
    c.esemenyszurmod = k.esemenyszurmod;
    c.esemeny = k.esemeny;
    c.megjegyzesszurmod = k.megjegyzesszurmod;
    c.megjegyzes = k.megjegyzes;
    c.CBFotipusK = k.CBFotipusK;
    c.CBFotipusB = k.CBFotipusB;
    c.CBFotipusE = k.CBFotipusE;
    c.CBBevetel = k.CBBevetel;
    c.CBKiadas = k.CBKiadas;
    c.PenzintezetCsop = k.PenzintezetCsop;
    // The row's exact title name takes the place of the name criterion, and the quick code is not
    // carried over. The group ticks still apply, as they limited the lines summed.
    if (mod == OsszesitoMod::Jogcim) {
        c.jogcimneveszurmod = common::Pontosan;
        c.jogcimneve = row.megnevezes;
        c.Csoport1Csop = k.Csoport1Csop;
    } else {
        c.gyorskodszurmod = k.gyorskodszurmod;
        c.gyorskod = k.gyorskod;
        c.jogcimneveszurmod = k.jogcimneveszurmod;
        c.jogcimneve = k.jogcimneve;
        // Here the title criteria stay and the group ticks are replaced: in the list passed in,
        // only the entry whose code equals the row's ID stays ticked, so ID 12 ticks "12" and
        // unticks the others.
        c.Csoport1Csop = csoportok;
        for (common::TSzuresCsopRecord& g : c.Csoport1Csop) {
            g.Kijelolt = g.Kod == QString::number(row.id);
        }
    }
    c.tetelmegjegyzesszurmod = k.tetelmegjegyzesszurmod;
    c.tetelmegjegyzes = k.tetelmegjegyzes;
    c.vtszszurmod = k.vtszszurmod;
    c.vtsz = k.vtsz;
    c.AfakulcsCsop = k.AfakulcsCsop;
    return c;
}

} // namespace reports
