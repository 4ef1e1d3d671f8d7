/*
 * Builds the A60 statement as a chain of TEMP tables on one connection and serves the window and
 * the print from the last of them. A60NyilatkozatEpites joins the collected items to partner,
 * title and return lines in tempa60gyujto, classifies each row, checks and splits its tax number,
 * writes the accepted ones to tempa60seged and sums those into tempa60nyilv. What needs correcting
 * is gathered as text in the returned A60Osszesites. The row readers select from tempa60nyilv, so
 * they need a finished build on the same connection.
 */
#include "a60elonezetrules.h"

#include "common/sql.h"
#include "common/text.h"
#include "db/db.h"

#include <QSet>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace taxreturns {

namespace {

const QString CrLf = u"\r\n"_s;

// The lines of the four types in one list, 5 + 7 + 1 + 1 = 14, collected on the first call. The
// build takes both the number of placeholders and the bound values from it, so the two stay in
// step.
const QStringList& minden()
{
    static const QStringList l = [] {
        QStringList all;
        for (const QString& t : A60Tipusok) {
            all << A60BevallasSorok(t);
        }
        return all;
    }();
    return l;
}

bool egyik(const QString& sor1, const QString& sor2, const QStringList& sorok)
{
    return sorok.contains(sor1) || sorok.contains(sor2);
}

QString szoveg(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Reads by position: the indexes 0 to 5 follow the column order of SorOszlopok, so a change in one
// needs the other.
A60Sor sorOlvasas(const QSqlQuery& q)
{
    A60Sor s;
    s.tipus = szoveg(q.value(0));
    s.orszagkod = szoveg(q.value(1));
    s.euadoszam = szoveg(q.value(2));
    s.jeloles = szoveg(q.value(3));
    s.szlanev = szoveg(q.value(4));
    s.ertek = common::Money::fromDecimalText(q.value(5).toString());
    return s;
}

const QString SorOszlopok = u"select tipus, orszagkod, euadoszam, jeloles, szlanev, ertek from tempa60nyilv "_s;

// The items accepted into the statement, written in batches of bound rows.
class SegedIro
{
public:
    explicit SegedIro(const QSqlDatabase& db)
        : m_db(db)
    {}
    // The six values must be appended in the order of the column list in flush, since placeholders
    // are matched by position alone.
    void add(const QString& tipus, const A60Adoszam& a, const QString& szlanev, const QString& netto, const QString& j)
    {
        // An empty marking is stored as NULL, so the items without one share a group when they are
        // summed.
        m_values << a.orszagkod << a.euadoszam << szlanev << netto << (j.isEmpty() ? QVariant() : QVariant(j)) << tipus;
        if (++m_count == 500) {
            flush();
        }
    }
    // The caller must call it once more after the last add, or up to 499 rows stay in memory and
    // miss the sums.
    void flush()
    {
        // With no rows the statement would end after the word values, which is not valid SQL. This
        // happens when nothing was accepted or the count is an exact multiple of 500.
        if (m_count == 0) {
            return;
        }
        QStringList rows;
        for (int i = 0; i < m_count; ++i) {
            rows << u"(?, ?, ?, cast(? as numeric(19,4)), ?, ?)"_s;
        }
        db::exec(m_db,
                 u"insert into tempa60seged (orszagkod, euadoszam, szlanev, ertek, jeloles, tipus) values "_s
                     + rows.join(u", "_s),
                 m_values);
        m_values.clear();
        m_count = 0;
    }

private:
    QSqlDatabase m_db;
    QVariantList m_values;
    int m_count = 0;
};

} // namespace

// Hands out references to static lists, so the result stays valid after the call; an unknown type
// gets the empty list.
const QStringList& A60BevallasSorok(const QString& tipus)
{
    static const QStringList t1 = {u"02"_s, u"03"_s, u"57"_s, u"58"_s, u"89"_s};
    static const QStringList t2 = {u"11"_s, u"12"_s, u"13"_s, u"14"_s, u"15"_s, u"16"_s, u"88"_s};
    static const QStringList t3 = {u"92"_s};
    static const QStringList t4 = {u"18"_s};
    static const QStringList none;
    if (tipus == u"1"_s) {
        return t1;
    }
    if (tipus == u"2"_s) {
        return t2;
    }
    if (tipus == u"3"_s) {
        return t3;
    }
    if (tipus == u"4"_s) {
        return t4;
    }
    return none;
}

std::optional<A60Besorolas> A60TipusJeloles(const QString& sor1, const QString& sor2, const QString& jogcimNev)
{
    const QString nev = jogcimNev.toUpper();
    A60Besorolas b;
    if (egyik(sor1, sor2, A60BevallasSorok(u"1"_s))) {
        b.tipus = u"1"_s;
        if (egyik(sor1, sor2, {u"89"_s})) {
            b.jeloles = u"B"_s;
        } else if (egyik(sor1, sor2, {u"57"_s, u"58"_s})) {
            if (nev.contains(u"ADÓRAKTÁR"_s)) {
                b.jeloles = u"R"_s;
            } else if (nev.contains(u"VÁMJOGI KÉPVISELŐ"_s)) {
                b.jeloles = u"K"_s;
            } else {
                // The item keeps its place in the statement under X; the flag makes the build list
                // its title for correction.
                b.jeloles = u"X"_s;
                b.jogcimPontositas = true;
            }
        }
        return b;
    }
    if (egyik(sor1, sor2, A60BevallasSorok(u"2"_s))) {
        b.tipus = u"2"_s;
        if (egyik(sor1, sor2, {u"88"_s})) {
            b.jeloles = u"B"_s;
        } else if (nev.contains(u"VÉGSŐ VEVŐ"_s)) {
            b.jeloles = u"C"_s;
        } else if (nev.contains(u"VÁMJOGI KÉPVISELŐ"_s)) {
            b.jeloles = u"K"_s;
        } else if (nev.contains(u"VAGYONÁTHELYEZÉS"_s)) {
            b.jeloles = u"V"_s;
        }
        return b;
    }
    if (egyik(sor1, sor2, A60BevallasSorok(u"3"_s))) {
        b.tipus = u"3"_s;
        return b;
    }
    if (egyik(sor1, sor2, A60BevallasSorok(u"4"_s))) {
        b.tipus = u"4"_s;
        return b;
    }
    return std::nullopt;
}

// The first failing test gives the text. DE1234567 has 9 characters and is refused, DE12345678
// with 10 passes; RO12 passes, RO1 does not. There is no upper limit on the length.
QString A60EuAdoszamHiba(const QString& euadoszam, const QString& tipus)
{
    const QString hossz = u": nem megfelelő hosszúságú EU adószám!"_s;
    // The Romanian numbers are the short ones; a blank before the number does not hide them.
    const QString t = euadoszam.trimmed();
    const qsizetype l = t.size();
    const bool ro = t.left(2).toUpper() == u"RO"_s;
    if (l == 1 || (l >= 3 && l <= 9 && !(ro && l >= 4))) {
        return hossz;
    }
    if (l == 0) {
        return u": hiányzó EU adószám!"_s;
    }
    // A country code alone is refused for the types 1 and 3 but goes on for 2 and 4, where
    // A60AdoszamBontas then writes 0 as the number.
    if ((tipus == u"1"_s || tipus == u"3"_s) && l == 2) {
        return hossz;
    }
    if (common::EkezetMentesites(t.left(2), false, true, false, false).size() != 2) {
        return u": az EU adószám első két karaktere csak betű lehet!"_s;
    }
    return {};
}

// Expects a number that A60EuAdoszamHiba let through; de12345678 gives DE and 12345678. The upper
// case matters for the sums: orszagkod is a plain varchar, so de and DE would form separate
// groups.
A60Adoszam A60AdoszamBontas(const QString& euadoszam)
{
    const QString u = euadoszam.toUpper().trimmed();
    A60Adoszam a;
    // "ÁT" passes the letters check as AT; the statement carries the country's code.
    for (const QChar c : u.left(2)) {
        a.orszagkod += common::EkezetNelkuliBetu(c);
    }
    a.euadoszam = u.size() == 2 ? u"0"_s : u.mid(2);
    return a;
}

// X has its caption under every type, the other letters only where they are used: R under type 2
// gives an empty text, and then betuvel adds no letter either.
QString GetJelolesDisplay(const QString& tipus, const QString& jeloles, bool betuvel)
{
    const QString j = jeloles.trimmed();
    QString felirat;
    if (j == u"X"_s) {
        felirat = u"Hibásnak jelölt tétel"_s;
    } else if (tipus == u"1"_s || tipus == u"2"_s) {
        if (j == u"B"_s) {
            felirat = u"Közbenső vevő"_s;
        } else if (j == u"K"_s) {
            felirat = u"Közvetett vámjogi képviselő"_s;
        } else if (j == u"R"_s && tipus == u"1"_s) {
            felirat = u"Adóraktár üzemeltető"_s;
        } else if (j == u"C"_s && tipus == u"2"_s) {
            felirat = u"Végső vevő"_s;
        } else if (j == u"V"_s && tipus == u"2"_s) {
            felirat = u"Vagyonáthelyezés"_s;
        }
    }
    if (betuvel && !felirat.trimmed().isEmpty() && !j.isEmpty()) {
        return j + u" - "_s + felirat;
    }
    return felirat;
}

// The position of the type in A60Tipusok selects the name, so both lists must keep the same order.
// In a Qt tab caption the & makes the digit after it the keyboard shortcut.
QString A60TabFelirat(const QString& tipus, int darab)
{
    static const QStringList nevek = {u"Termékértékesítés"_s,
                                      u"EU termékbeszerzés"_s,
                                      u"EU szolgáltatásnyújtás"_s,
                                      u"EU szolgáltatás igénybevétel"_s};
    const int i = int(A60Tipusok.indexOf(tipus));
    if (i < 0) {
        return {};
    }
    return u"A60-0&"_s + tipus + u' ' + nevek[i] + u" ("_s + QString::number(darab) + u" db)"_s;
}

QString A60Fejlec(const QString& tipus)
{
    static const QStringList fejlecek = {u"A60-01: Termékértékesítés"_s,
                                         u"A60-02: EU termékbeszerzés"_s,
                                         u"A60-03: EU szolgáltatásnyújtás"_s,
                                         u"A60-04: EU szolgáltatás igénybevétel"_s};
    const int i = int(A60Tipusok.indexOf(tipus));
    return i < 0 ? QString() : fejlecek[i];
}

int A60Osszesites::elsoTipus() const
{
    // Slot 0 of the arrays stays unused, so a type number is its own index and 0 is free to mean
    // no rows.
    for (int t = 1; t <= 4; ++t) {
        if (TipusDarab[size_t(t)] > 0) {
            return t;
        }
    }
    return 0;
}

QStringList A60Osszesites::figyelmeztetesek() const
{
    QStringList f;
    if (!partnerLista.isEmpty()) {
        f << u"Javítsa a Partnernyilvántartásban a felsorolt ügyfelek EU adószámát: "_s + CrLf + CrLf + partnerLista;
    }
    if (!jogcimLista.isEmpty()) {
        f << u"Pontosítsa a felsorolt jogcímek elnevezését a Főképernyő \\ Jogcímek menüpontban: "_s + CrLf + CrLf
                 + jogcimLista + CrLf + u"( A táblázatban X-el lettek megjelölve a hibás tételek! )"_s;
    }
    if (!hianyzoLista.isEmpty()) {
        f << u"A felsorolt tételek partner vagy jogcím hiányában nem szerepelnek a nyilatkozatban, "
             "pótolja a hiányzó adatokat: "_s
                 + CrLf + CrLf + hianyzoLista;
    }
    return f;
}

A60Osszesites A60NyilatkozatEpites(const QSqlDatabase& db)
{
    A60Osszesites o;
    try {
        const QString sorok = common::placeholders(minden().size());
        QVariantList sorErtekek;
        for (const QString& s : minden()) {
            sorErtekek << s;
        }
        // The where clauses test both line columns, so the 14 values are bound twice.
        const QVariantList mindketto = sorErtekek + sorErtekek;

        common::TempTablaTorles(db, u"tempa60seged"_s);
        // The citext columns make the grouping below ignore case, so a partner name spelled with
        // different capitals adds up in one row.
        db::execText(db,
                     u"create temp table tempa60seged (orszagkod varchar(2), szlanev citext, euadoszam citext, "
                     "ertek numeric(19,4), jeloles varchar(1), tipus varchar(1))"_s);
        common::TempTablaTorles(db, u"tempa60gyujto"_s);
        // The inner joins drop items whose partner or title does not exist; the next query reports
        // those of them that carry a line of the statement. The return lines use left joins
        // because an item may have just one.
        db::execText(db,
                     u"create temp table tempa60gyujto as select g.*, a1.bevallsor as bevallsor1, "
                     "a2.bevallsor as bevallsor2, u.euadoszam, u.szlanev, j.megnevezes as jogcimmegnevezes "
                     "from tempabevgyujto g join ugyfel u on u.id = g.ugyfelid "
                     "join jogcimek j on j.id = g.jogcimkod "
                     "left join abevafa a1 on a1.id = g.abevsorid "
                     "left join abevafa a2 on a2.id = g.abevsoridextra"_s);

        // Items that the statement would take but cannot name a partner or a title for.
        {
            QSet<QString> volt;
            QSqlQuery q = db::exec(db,
                                   u"select g.bizonylatszam, g.ugyfelid, u.id, g.jogcimkod, j.id "
                                   "from tempabevgyujto g left join ugyfel u on u.id = g.ugyfelid "
                                   "left join jogcimek j on j.id = g.jogcimkod "
                                   "left join abevafa a1 on a1.id = g.abevsorid "
                                   "left join abevafa a2 on a2.id = g.abevsoridextra "
                                   "where (u.id is null or j.id is null) "
                                   "and (a1.bevallsor in ("_s
                                       + sorok + u") or a2.bevallsor in ("_s + sorok + u")) order by g.id"_s,
                                   mindketto);
            while (q.next()) {
                const QString bizonylat = q.value(0).toString();
                QString sor;
                // The partner is examined first, so an item that lacks both is reported for its
                // partner only.
                if (q.value(2).isNull()) {
                    const int ugyfel = q.value(1).toInt();
                    sor = ugyfel > 0 ? bizonylat + u": a tétel partnere (Ügyfélkód: "_s + QString::number(ugyfel)
                                           + u") nem található a Partnernyilvántartásban!"_s
                                     : bizonylat + u": a tételhez nincs partner rendelve!"_s;
                } else {
                    sor = bizonylat + u": a tétel jogcíme (kód: "_s + q.value(3).toString()
                          + u") nem található a Jogcímek között!"_s;
                }
                if (!volt.contains(sor)) {
                    volt.insert(sor);
                    o.hianyzoLista += sor + CrLf;
                }
            }
        }

        {
            SegedIro seged(db);
            // Limits the warning to one for each partner. It does not decide about the items: they
            // are checked row by row, since the same number can pass for type 2 and fail for type
            // 1.
            QSet<int> hibasPartnerek;
            QSet<QString> pontositandoJogcimek;
            QSqlQuery q = db::exec(db,
                                   u"select bevallsor1, bevallsor2, jogcimmegnevezes, euadoszam, ugyfelid, szlanev, "
                                   "netto from tempa60gyujto where bevallsor1 in ("_s
                                       + sorok + u") or bevallsor2 in ("_s + sorok + u")"_s,
                                   mindketto);
            while (q.next()) {
                const QString jogcim = szoveg(q.value(2));
                const auto b = A60TipusJeloles(szoveg(q.value(0)), szoveg(q.value(1)), jogcim);
                if (!b) {
                    continue;
                }
                // This comes before the tax number check, so a title is reported even when the
                // item itself is then left out.
                if (b->jogcimPontositas && !pontositandoJogcimek.contains(jogcim)) {
                    pontositandoJogcimek.insert(jogcim);
                    o.jogcimLista += jogcim
                                     + u": az elnevezésben nem szerepel az adóraktár vagy a vámjogi képviselő "
                                       "kifejezés!"_s
                                     + CrLf;
                }
                const QString eu = szoveg(q.value(3));
                const QString hiba = A60EuAdoszamHiba(eu, b->tipus);
                const QString szlanev = szoveg(q.value(5));
                if (!hiba.isEmpty()) {
                    const int ugyfel = q.value(4).toInt();
                    if (!hibasPartnerek.contains(ugyfel)) {
                        hibasPartnerek.insert(ugyfel);
                        o.partnerLista += u"(Ügyfélkód: "_s + QString::number(ugyfel) + u") "_s + szlanev + hiba + CrLf;
                    }
                    continue;
                }
                seged.add(b->tipus, A60AdoszamBontas(eu), szlanev, q.value(6).toString(), b->jeloles);
            }
            // The last, partly filled batch has to be in the table before the sums are taken from
            // it.
            seged.flush();
        }
        common::TempTablaTorles(db, u"tempa60gyujto"_s);

        common::TempTablaTorles(db, u"tempa60nyilv"_s);
        db::execText(db,
                     u"create temp table tempa60nyilv as select tipus, orszagkod, euadoszam, jeloles, szlanev, "
                     "sum(ertek) as ertek from tempa60seged group by tipus, orszagkod, euadoszam, szlanev, jeloles"_s);
        // The limit applies to the sums, not to the items: 300 and 300 in one group stay as 600,
        // 499.99 goes and exactly 500 stays.
        db::execText(db, u"delete from tempa60nyilv where ertek < 500 and ertek > -500"_s);

        // Counted after the deletion, so the figures fit the rows that the readers return.
        QSqlQuery q =
            db::exec(db, u"select tipus, count(tipus), sum(ertek) from tempa60nyilv group by tipus order by tipus"_s);
        while (q.next()) {
            const int t = q.value(0).toString().toInt();
            if (t >= 1 && t <= 4) {
                o.TipusDarab[size_t(t)] = q.value(1).toInt();
                o.TipusOsszeg[size_t(t)] = common::Money::fromDecimalText(q.value(2).toString());
            }
        }
    } catch (const db::DbError&) {
        // Each drop has its own try, so one that fails does not keep the others from running. The
        // throw at the end passes on the original error, not one from the cleanup.
        for (const QString& t : {u"tempa60gyujto"_s, u"tempa60seged"_s, u"tempa60nyilv"_s}) {
            try {
                common::TempTablaTorles(db, t);
            } catch (const db::DbError&) {
            }
        }
        throw;
    }
    return o;
}

QString A60Sor::kulcs() const
{
    // These are the columns the statement is grouped by; the amount is not among them. An empty
    // marking leaves the key ending in the separator.
    return QStringList{tipus, orszagkod, euadoszam, szlanev, jeloles}.join(u'|');
}

QList<A60Sor>
A60Sorok(const QSqlDatabase& db, const QString& tipus, const QString& rendezesMezo, const QString& rendezesIrany)
{
    // A column name cannot be a bound value and goes into the SQL text, so only a name from
    // A60RendezesMezok is taken over, in the spelling of that list.
    QString mezo = u"EUADOSZAM"_s;
    for (const QString& m : A60RendezesMezok) {
        if (m.compare(rendezesMezo, Qt::CaseInsensitive) == 0) {
            mezo = m;
        }
    }
    const QString irany = rendezesIrany.compare(u"DESC"_s, Qt::CaseInsensitive) == 0 ? u"desc"_s : u"asc"_s;
    QList<A60Sor> out;
    QSqlQuery q = db::exec(db,
                           SorOszlopok + u"where tipus = ? order by "_s + mezo.toLower() + u' ' + irany
                               + u", euadoszam, jeloles, szlanev"_s,
                           {tipus});
    while (q.next()) {
        out.append(sorOlvasas(q));
    }
    return out;
}

QList<A60Sor> A60NyomtatasiSorok(const QSqlDatabase& db)
{
    QList<A60Sor> out;
    // The country code comes last to settle the order of rows that are equal in the rest.
    QSqlQuery q = db::exec(db, SorOszlopok + u"order by tipus, euadoszam, jeloles, szlanev, orszagkod"_s);
    while (q.next()) {
        out.append(sorOlvasas(q));
    }
    return out;
}

void A60TablakTorlese(const QSqlDatabase& db)
{
    // With tempabevgyujto gone too, the engine has to run again before the next build.
    for (const QString& t :
         {u"tempabev"_s, u"tempabevgyujto"_s, u"tempa60nyilv"_s, u"tempa60gyujto"_s, u"tempa60seged"_s}) {
        common::TempTablaTorles(db, t);
    }
}

} // namespace taxreturns
