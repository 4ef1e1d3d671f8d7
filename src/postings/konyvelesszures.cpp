/*
 * Turns the filter's criteria into SQL condition text, the bound values for its placeholders and a
 * Hungarian description of what was filtered. konyvelesFeltetel is the joining point: it lets one
 * builder collect the header conditions and another the line conditions, then wraps the latter in
 * an EXISTS on the posting. Text and values are gathered in parallel, so their order has to stay
 * the same throughout. EllenorzesOk may change the criteria, so it has to run before the condition
 * is built from them.
 */
#include "konyvelesszures.h"

#include "common/amounts.h"

using namespace Qt::Literals::StringLiterals;
using common::FilterConditions;

namespace postings {

void PostingCriteria::SzuresTorlese()
{
    const auto untick = [](common::TSzuresCsopArray& a) {
        for (auto& g : a) {
            g.Kijelolt = false;
        }
    };
    // The lists are copied out first because the assignment of a default PostingCriteria below
    // empties them; reloading them would need a database, which this method does not have.
    auto p = PenzintezetCsop;
    auto c = Csoport1Csop;
    auto a = AfakulcsCsop;
    untick(p);
    untick(c);
    untick(a);
    *this = PostingCriteria();
    PenzintezetCsop = p;
    Csoport1Csop = c;
    AfakulcsCsop = a;
}

const QStringList& szamlaParSzovegek()
{
    // The order is tied to SzamlaParCombo: SzuresKonyvelesFej puts entry 0 or 1 into the
    // description by that index.
    static const QStringList t = {u"csak olyan kiegyenlítések, melyekhez még nem tartozik számla"_s,
                                  u"csak olyan kiegyenlítések, melyekhez már tartozik számla"_s,
                                  u"minden tétel megjelenítése"_s};
    return t;
}

// Filters first and cuts afterwards, so separators do not use up the twelve places: "12/345"
// becomes "12345". Only the digits 0 to 9 pass, and a text without them gives an empty string.
QString iktatoszamSzoveg(const QString& typed)
{
    QString digits;
    for (const QChar ch : typed) {
        if (ch >= u'0' && ch <= u'9') {
            digits += ch;
        }
    }
    return digits.left(12);
}

namespace {

common::RangeBound amount(common::Money m)
{
    return common::moneyBound(m, common::ForintFormazas(m));
}

} // namespace

bool SzuresKonyvelesFej(const PostingCriteria& c, FilterConditions& f, bool& csakDatum)
{
    using namespace common;
    // The results are joined with |=, which does not short-circuit: a later builder still adds its
    // condition after an earlier one has returned true. With || it would be skipped.
    bool set = false;
    set |= SzuresTartomany(
        f, filingNumberBound(c.iktatoszamtol), filingNumberBound(c.iktatoszamig), u"k.id"_s, u"az iktatószám"_s);
    set |= SzuresDatumTartomany(f, u"k.afaesed"_s, c.afaesedtol, c.afaesedig, u"az ÁFA esedékessége"_s);
    set |= SzuresSzoveg(f, c.bizonylatszam, c.bizonylatszamszurmod, u"k.bizonylatszam"_s, u"a bizonylatszám"_s);
    if (c.ugyfelnevszurmod == TorzsbolMod && c.KivalasztottPartnerID != 0) {
        f.addSql(u"AND (k.ugyfelid=?) "_s, {c.KivalasztottPartnerID});
        f.leiras.append(u"partner kódja: "_s + QString::number(c.KivalasztottPartnerID) + u',');
        set = true;
    } else if (c.ugyfelnevszurmod != TorzsbolMod) {
        // "törzsből:" without a picked partner (the name typed on after the pick) is no criterion.
        set |= SzuresSzoveg(f, c.ugyfelnev, c.ugyfelnevszurmod, u"u.szlanev"_s, u"a partner neve"_s);
    }
    set |= SzuresSzoveg(f, c.esemeny, c.esemenyszurmod, u"k.megnevezes"_s, u"a gazdasági esemény neve"_s);
    set |= SzuresTartomany(f, amount(c.nettoartol), amount(c.nettoarig), u"k.netto"_s, u"a nettó végösszeg"_s);
    set |= SzuresTartomany(f, amount(c.afatol), amount(c.afaig), u"k.afa"_s, u"az ÁFA értéke"_s);
    set |= SzuresTartomany(f, amount(c.bruttoartol), amount(c.bruttoarig), u"k.brutto"_s, u"a bruttó végösszeg"_s);
    set |= SzuresSzoveg(f, c.megjegyzes, c.megjegyzesszurmod, u"k.megjegyzes"_s, u"a könyveléshez fűzött megjegyzés"_s);
    set |= SzuresTipus(f, c.CBFotipusK, c.CBFotipusB, c.CBFotipusE, u"k.tipus"_s, u"a könyvelés típusa"_s);
    // Both choices also restrict the type to B and K, which is why EllenorzesOk unticks type E for
    // them. Index 2 adds neither a condition nor a description.
    if (c.SzamlaParCombo == 0 || c.SzamlaParCombo == 1) {
        f.leiras.append(szamlaParSzovegek().at(c.SzamlaParCombo) + u',');
        f.addSql(c.SzamlaParCombo == 0 ? u" AND ((k.tipus='B' or k.tipus='K') and (k.szamlaid=0)) "_s
                                       : u" AND ((k.tipus='B' or k.tipus='K') and (k.szamlaid<>0)) "_s);
        set = true;
    }
    set |= SzuresIrany(f, c.CBBevetel, c.CBKiadas, u"k.bvagyk"_s, u"a pénzmozgás szerint"_s);
    set |= SzuresCsoport(f, c.PenzintezetCsop, u"k.penzintezetid"_s, u"a pénzmozgás helye"_s);
    // Has to be read before the date range is added. With only datumtol given, set is still false
    // here, so csakDatum becomes true while the function returns true.
    csakDatum = !set;
    set |= SzuresDatumTartomany(f, u"k.datum"_s, c.datumtol, c.datumig, u"a könyvelés dátuma"_s);
    return set;
}

bool jogcimKell(const PostingCriteria& c)
{
    // These two texts are the criteria that SzuresKonyvelesTetel tests through titleAlias. A
    // further criterion on the title table has to be added here too, or konyvelesFeltetel leaves
    // out the join and the alias is unknown.
    return !c.gyorskod.isEmpty() || !c.jogcimneve.isEmpty();
}

// The aliases are pasted into the SQL as they are, so they must be fixed names from the calling
// code and not typed text.
bool SzuresKonyvelesTetel(const PostingCriteria& c,
                          FilterConditions& f,
                          const QString& lineAlias,
                          const QString& titleAlias)
{
    using namespace common;
    bool set = false;
    set |= SzuresSzoveg(f, c.gyorskod, c.gyorskodszurmod, titleAlias + u".gyorskod"_s, u"a jogcím gyorskódja"_s);
    set |= SzuresSzoveg(f, c.jogcimneve, c.jogcimneveszurmod, titleAlias + u".megnevezes"_s, u"a jogcím neve"_s);
    set |= SzuresSzoveg(f,
                        c.tetelmegjegyzes,
                        c.tetelmegjegyzesszurmod,
                        lineAlias + u".megjegyzes"_s,
                        u"a kontírsorhoz fűzött megjegyzés"_s);
    set |= SzuresSzoveg(f, c.vtsz, c.vtszszurmod, lineAlias + u".vtsz"_s, u"a vámtarifaszám (VTSZ)"_s);
    set |= SzuresCsoport(f, c.AfakulcsCsop, lineAlias + u".afakod"_s, u"a kontírsor ÁFA kulcsa"_s);
    set |= SzuresCsoport(f, c.Csoport1Csop, lineAlias + u".csoport1"_s, u"a kontírsor csoportja"_s);
    return set;
}

PostingSelection konyvelesFeltetel(const PostingCriteria& c)
{
    PostingSelection s;
    FilterConditions head;
    bool csakDatum = true;
    s.szurt = SzuresKonyvelesFej(c, head, csakDatum);
    s.csakDatumSzures = csakDatum;
    FilterConditions lines;
    if (SzuresKonyvelesTetel(c, lines, u"kt"_s, u"j"_s)) {
        s.szurt = true;
        s.csakDatumSzures = false;
    }
    // A condition that holds for positive IDs stands first so that the appended ones can begin
    // with AND, even when no criterion is set.
    QStringList where{u"k.id>0"_s};
    where.append(head.sql);
    s.values = head.values;
    if (!lines.sql.isEmpty()) {
        where.append(u"AND EXISTS (select 1 from konyvelestetel kt "_s
                     + (jogcimKell(c) ? u"join jogcimek j on j.id=kt.jogcimkod "_s : QString())
                     + u"where kt.fejid=k.id"_s);
        where.append(lines.sql);
        where.append(u")"_s);
        // The EXISTS block comes after the header conditions in the text, so its values must
        // follow the header's; the placeholders are filled by position.
        s.values.append(lines.values);
    }
    s.where = where.join(u'\n');
    s.leiras = head.leiras;
    s.leiras.append(lines.leiras);
    // Closed once, after both halves are joined, since entries are appended with a trailing comma.
    common::SzuresLeirasLezaras(s.leiras);
    return s;
}

std::optional<QString> EllenorzesOk(PostingCriteria& c)
{
    // Runs before the type check on purpose: with pairing 0 and only type E ticked, no type
    // remains and the first warning is returned. The unticking stays in the caller's criteria even
    // then.
    if (c.SzamlaParCombo == 0 || c.SzamlaParCombo == 1) {
        c.CBFotipusE = false;
    }
    if (!c.CBFotipusK && !c.CBFotipusB && !c.CBFotipusE) {
        return u"Kérem, határozza meg a könyvelés típusát legalább 1 szempont szerint!"_s;
    }
    if (!c.CBBevetel && !c.CBKiadas) {
        return u"Kérem, határozza meg a pénzmozgás jellegét legalább 1 szempont szerint!"_s;
    }
    return std::nullopt;
}

void csoportListakFeltoltese(const QSqlDatabase& db, PostingCriteria& c)
{
    // Each list is tested separately, so one that the opener has preset does not keep the other
    // two from being loaded.
    if (c.PenzintezetCsop.isEmpty()) {
        c.PenzintezetCsop = common::CsoportListaFeltoltes(
            db, u"PENZINTEZET"_s, QString(), u"pvagyb,megnevezes"_s, u"ID"_s, u"MEGNEVEZES"_s, false);
    }
    if (c.AfakulcsCsop.isEmpty()) {
        c.AfakulcsCsop = common::CsoportListaFeltoltes(
            db, u"AFAKULCS"_s, QString(), u"kulcs desc, hosszunev"_s, u"ID"_s, u"HOSSZUNEV"_s, true);
    }
    if (c.Csoport1Csop.isEmpty()) {
        c.Csoport1Csop = common::CsoportListaFeltoltes(
            db, u"CSOPORTOK"_s, u"TIPUS='C1'"_s, QString(), u"ID"_s, u"MEGNEVEZES"_s, true);
    }
}

} // namespace postings
