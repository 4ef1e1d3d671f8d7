/*
 * Computes a return for one form year and period on the server, in two temporary tables. tempabev
 * gets the year's lines from abevafa, and tempabevgyujto gets the items of postings and invoices
 * that belong on them. BevallasOsszeallitas drives the run: it checks the lines, runs the
 * statement lists of GyujtoUtasitasok in order, corrects signs and tax, and sums the items into
 * groups. From there the line amounts live in memory as Sor objects, are rounded to thousands,
 * totalled and closed by formula, and are written to tempabev at the end. Later stages read what
 * earlier ones left, so their order matters.
 */
#include "bevallasosszeallitas.h"

#include "abevsorok.h"
#include "common/money.h"
#include "common/sql.h"
#include "common/text.h"
#include "db/db.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QVariantList>

#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace taxreturns {

// The text is kept twice: as UTF-8 for what() and as a QString, so that accented letters reach the
// user without conversion.
BevallasHiba::BevallasHiba(const QString& text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{}

// Turns a list such as "NH,5,27" into 5 and 27. Exclamation marks and the first "NH," are dropped
// before the split; an "NH" at the end has no comma after it and makes the list invalid, as does
// an empty element ("5,,27"). An empty list is valid and gives no rates, which the subtotal step
// takes as no restriction. After false, kulcsok holds the rates read before the bad element.
bool AfakulcsLista(const QString& afakulcsok, QList<double>& kulcsok)
{
    QString l = afakulcsok.trimmed();
    l.remove(u'!');
    const qsizetype nh = l.indexOf(u"NH,"_s, 0, Qt::CaseInsensitive);
    if (nh >= 0) {
        l.remove(nh, 3);
    }
    kulcsok.clear();
    if (l.trimmed().isEmpty()) {
        return true;
    }
    for (const QString& k : l.split(u',')) {
        bool ok = false;
        const double d = k.trimmed().toDouble(&ok);
        if (!ok) {
            return false;
        }
        kulcsok << d;
    }
    return true;
}

namespace {

// One return line of the year as the engine works on it.
struct Sor
{
    int id = 0;
    QString bevallsor;
    QString megnevezes;
    QString alsorok;
    QString afakulcsok;
    QString parancs1;
    // No value means that the amount is null, which is not the same as zero: collected items are
    // added only to amounts that have a value, so a null one stays null until a total or closing
    // step writes to it.
    std::optional<Money> netto;
    std::optional<Money> afa;

    bool szamozott() const { return !bevallsor.trimmed().isEmpty(); }
    // A prefix match, so "CALCVEG" covers every command that begins with it, and "SUM" and "EVA"
    // match with their line list behind them.
    bool parancs(const QString& word) const { return parancs1.trimmed().startsWith(word, Qt::CaseInsensitive); }
    // The whole command must match, because the closing lines share the prefix CALCVEG and could
    // not be told apart by it.
    bool parancsPontosan(const QString& word) const
    {
        return parancs1.trimmed().compare(word, Qt::CaseInsensitive) == 0;
    }
};

// The items summed by what steps 15 to 18 ask of them.
struct Csoport
{
    // 0 stands for no line, in both ids; a null from the database also arrives as 0.
    int abevsorid = 0;
    int abevsoridextra = 0;
    std::optional<double> kulcs; // the rate of the item's VAT key; none without a key
    bool eva = false;            // an item of an incoming invoice of an EVA supplier
    Money netto;
    Money afa;
};

// The selects in Gyujtes fill these sixteen columns by position, so a change here must be made in
// each of them in the same place. The table's id is left out because the server numbers the rows
// itself.
const QString gyujtoOszlopok = u"abevsorid, abevsoridextra, afakod, szamlaid, netto, afa, korrekciokell, "
                               "teljesites, vtsz, mennyiseg, konyvelesfejid, afaesed, bizonylatszam, ugyfelid, "
                               "jogcimkod, tipus"_s;

std::optional<Money> money(const QVariant& v)
{
    if (v.isNull()) {
        return std::nullopt;
    }
    return Money::fromDecimalText(v.toString());
}

QVariant bound(const std::optional<Money>& m)
{
    return m ? QVariant(m->toDecimalText()) : QVariant();
}

// Thousand forints, halves away from zero, from the exact amount.
Money ezerre(Money m)
{
    // Money counts in ten-thousandths of a forint, so 1000 Ft is 10,000,000 units. For 1500 Ft the
    // quotient is 1 and the doubled remainder reaches 10,000,000, which gives 2; 1499 Ft gives 1
    // and -1500 Ft gives -2. Working on the absolute value makes the halves symmetrical.
    constexpr std::int64_t ezerForint = 10000LL * 1000;
    const std::int64_t u = m.units();
    const std::int64_t a = u < 0 ? -u : u;
    std::int64_t q = a / ezerForint;
    if (a % ezerForint * 2 >= ezerForint) {
        ++q;
    }
    return Money::forint(u < 0 ? -q : q);
}

// The amount as a plain integer for the closing formula; a null amount counts as 0.
qint64 egeszre(const std::optional<Money>& m)
{
    return m ? m->rounded(0).units() / 10000 : 0;
}

// A null target starts from zero, so a total line shows an amount afterwards even if it had none
// before.
void hozzaad(std::optional<Money>& cel, Money ertek)
{
    cel = cel.value_or(Money()) + ertek;
}

QString sorMegjeloles(const QString& verzio, const Sor& s)
{
    const QString sor = s.szamozott() ? s.bevallsor.trimmed() + u". sorának"_s : u"„"_s + s.megnevezes + u"” sorának"_s;
    return u"A "_s + verzio + u". évi ÁFA bevallás "_s + sor;
}

QStringList kodok(const QString& lista)
{
    QStringList out;
    for (const QString& k : lista.split(u',', Qt::SkipEmptyParts)) {
        if (!k.trimmed().isEmpty()) {
            out << k.trimmed();
        }
    }
    return out;
}

// What the run cannot compute is refused before anything is built.
void sorokEllenorzese(const QList<Sor>& sorok, const QString& verzio, bool afa)
{
    for (const Sor& s : sorok) {
        if (s.parancs(u"SUM"_s) || s.parancs(u"EVA"_s)) {
            try {
                // The expanded list is thrown away; the call is made only for its exception. The
                // EVA and SUM steps expand the same text again and rely on it having passed here.
                AbevSorlistaKifejtes(s.parancs1);
            } catch (const SorlistaHiba&) {
                throw BevallasHiba(sorMegjeloles(verzio, s) + u" sorlistája („"_s + s.parancs1.trimmed()
                                   + u"”) nem értelmezhető, ezért a bevallás nem állítható össze!"_s);
            }
        }
        // The formula is checked only for a VAT return, the only kind that evaluates it. zaroSorok
        // ignores the parser's result and depends on this check.
        QList<KepletTag> tagok;
        if (afa && s.parancs(u"CALCVEGAFA"_s)
            && !KepletFelbontas(s.parancs1.trimmed().mid(QStringLiteral("CALCVEGAFA").size()), tagok)) {
            throw BevallasHiba(sorMegjeloles(verzio, s) + u" képlete („"_s + s.parancs1.trimmed()
                               + u"”) nem értelmezhető, ezért a bevallás nem állítható össze!"_s);
        }
        QList<double> kulcsok;
        // The rates matter only on a line with sublines, so a bad list on another line does not
        // stop the run.
        if (!s.alsorok.trimmed().isEmpty() && !AfakulcsLista(s.afakulcsok, kulcsok)) {
            throw BevallasHiba(sorMegjeloles(verzio, s) + u" ÁFA kulcs listája („"_s + s.afakulcsok.trimmed()
                               + u"”) nem értelmezhető, ezért a bevallás nem állítható össze!"_s);
        }
    }
}

// The order by sorrend and id carries meaning: where two lines have the same number or closing
// command, zaroSorok takes the first, and a SUM line sees only the finished totals of lines before
// it.
QList<Sor> evesSorok(const QSqlDatabase& db, const QString& verzio)
{
    QList<Sor> sorok;
    QSqlQuery q = db::exec(db,
                           u"select id, bevallsor, megnevezes, alsorok, afakulcsok, parancs1, netto, afa "
                           "from abevafa where verzio = ? order by sorrend, id"_s,
                           {verzio});
    while (q.next()) {
        Sor s;
        s.id = q.value(0).toInt();
        s.bevallsor = q.value(1).toString();
        s.megnevezes = q.value(2).toString();
        s.alsorok = q.value(3).toString();
        s.afakulcsok = q.value(4).toString();
        s.parancs1 = q.value(5).toString();
        s.netto = money(q.value(6));
        s.afa = money(q.value(7));
        sorok.append(s);
    }
    return sorok;
}

// The collecting statements of steps 5 to 10. A pass takes its dates from one column,
// AFAESED or, in the reverse-charge pass, FORDAFAESED.
class Gyujtes
{
public:
    // The period is kept half-open, from tol up to but excluding the day after ig. For January the
    // upper bound is 1 February, so a timestamp of 31 January 14:00 still counts, which "<= 31
    // January" would miss.
    Gyujtes(const QString& verzio, const QDate& tol, const QDate& ig)
        : m_verzio(verzio)
        , m_tol(tol)
        , m_igUtan(ig.addDays(1))
    {}

    // The statements added since the last call.
    QList<Utasitas> utasitasok() { return std::exchange(m_utasitasok, {}); }

    // The deductible line of a reverse-charge item by its own line and its key's rate;
    // the ids of the year are written into the statement once, as numbers.
    void forditottLevonasiSorok(const QSqlDatabase& db)
    {
        auto id = [&](const char* sor) {
            return QString::number(AbevSorIdSorszambol(db, m_verzio, QString::fromLatin1(sor)));
        };
        m_levonasiSor = u"case when sor.bevallsor in ('12', '13', '14', '15', '16') then "_s + id("69")
                        + u" when sor.bevallsor in ('18', '19', '27', '28') then "_s + id("67")
                        + u" when ak.kulcs = 27 then "_s + id("66") + u" when ak.kulcs = 5 then "_s + id("64")
                        + u" when ak.kulcs = 18 then "_s + id("65") + u" else "_s + id("75") + u" end"_s;
    }

    // Collects postings of type E, which count by their own VAT date. They get invoice id 0, and
    // this keeps them out of the sign change, the pair deletion and the EVA sums, which ask for an
    // id above 0. An item whose jogcimkod has no line assigned for the year is dropped by the
    // join.
    void sima()
    {
        run(u"insert into tempabevgyujto ("_s + gyujtoOszlopok
                + u") select jb.abevsorid, jb.abevsoridextra, t.afakod, 0, t.netto, t.afa, 'SIMA', k.afaesed, t.vtsz, "
                  "t.mennyiseg, k.id, k.afaesed, k.bizonylatszam, k.ugyfelid, t.jogcimkod, k.tipus "
                  "from konyveles k join konyvelestetel t on t.fejid = k.id "
                  "join jogcimekbevallas jb on jb.jogcimkod = t.jogcimkod and jb.verzio = ? "
                  "where k.tipus = 'E' and k.afaesed >= ? and k.afaesed < ? order by k.id, t.id"_s,
            {m_verzio, m_tol, m_igUtan});
    }

    // Collects settlements in the period whose invoice has a later date or none: a posting of 20
    // January for an invoice of 10 February counts in January, with the posting's own items. A
    // settlement on the invoice's day or after it is left out, since the invoice itself brings the
    // amount.
    void kiegy(bool fad)
    {
        const QString d = datum(fad);
        run(u"insert into tempabevgyujto ("_s + gyujtoOszlopok + u") select "_s + sorOszlopok(fad)
                + u", t.afakod, s.id, t.netto, t.afa, '"_s + fajta(u"KIEGY"_s, fad)
                + u"', s.teljesites, t.vtsz, t.mennyiseg, k.id, k.%1, k.bizonylatszam, k.ugyfelid, t.jogcimkod, "
                  "k.tipus from konyveles k join szamla s on s.id = k.szamlaid "
                  "join konyvelestetel t on t.fejid = k.id "
                  "join jogcimekbevallas jb on jb.jogcimkod = t.jogcimkod and jb.verzio = ? "_s.arg(d)
                + forditottKapcsolat(fad)
                + u"where k.szamlaid > 0 and k.%1 >= ? and k.%1 < ? and (s.%1 is null or s.%1::date > k.%1::date) "_s
                      .arg(d)
                + (fad ? u"and k.tipus = 'B' "_s : QString()) + u"order by k.id, t.id"_s,
            {m_verzio, m_tol, m_igUtan});
    }

    // "FULLSZLA" and "RESZSZLA" (steps 7 and 8 in one statement, each kind's items in its
    // own run of ids): invoices of the period by the earliest date of the postings that
    // settle them (only theirs are read). A settlement without a date is never earlier: in the reverse-charge pass
    // it counts on the invoice's own date, and in the VAT-date pass likewise, so that an
    // invoice settled only by undated postings is taken in full instead of falling out of
    // every period.
    void szamlak(bool fad)
    {
        // Both kinds collect the invoice's full items; the kind only records whether a settlement
        // came before the invoice's day. With an invoice of 15 February, a first settlement on 20
        // January gives RESZSZLA, one on 15 February FULLSZLA. korr finds the invoices to reduce
        // by this mark. The period is bound twice, for the subquery and for the outer condition,
        // in the order of the question marks.
        const QString d = datum(fad);
        run(u"insert into tempabevgyujto ("_s + gyujtoOszlopok + u") select "_s + sorOszlopok(fad)
                + u", t.afakod, s.id, t.netto, t.afa, case when e.elso is null or e.elso::date >= s.%1::date "
                  "then '%2' else '%3' end as fajta, s.teljesites, t.vtsz, t.mennyiseg, 0, s.%1, s.bizonylatszam, "
                  "s.ugyfelid, t.jogcimkod, s.tipus from szamla s join szamlatetel t on t.fejid = s.id "
                  "join jogcimekbevallas jb on jb.jogcimkod = t.jogcimkod and jb.verzio = ? "_s.arg(
                      d, fajta(u"FULLSZLA"_s, fad), fajta(u"RESZSZLA"_s, fad))
                + forditottKapcsolat(fad)
                + u"left join (select k.szamlaid, min(k.%1) as elso from konyveles k where k.szamlaid in "
                  "(select p.id from szamla p where p.%1 >= ? and p.%1 < ?) group by k.szamlaid) e "
                  "on e.szamlaid = s.id where s.%1 >= ? and s.%1 < ? "_s.arg(d)
                + (fad ? u"and s.tipus = 'B' "_s : QString()) + u"order by fajta, s.id, t.id"_s,
            {m_verzio, m_tol, m_igUtan, m_tol, m_igUtan});
    }

    // Takes back the settlements that came before a RESZSZLA invoice, as negated items. If an
    // invoice of 100,000 in February had 30,000 settled in January, February gets 100,000 and
    // -30,000. The settlement's date is not limited to the period, because it may lie in any
    // earlier one. The statement reads the marks szamlak wrote to tempabevgyujto, so it must run
    // after it.
    void korr(bool fad)
    {
        const QString d = datum(fad);
        run(u"insert into tempabevgyujto ("_s + gyujtoOszlopok + u") select "_s + sorOszlopok(fad)
                + u", t.afakod, s.id, -t.netto, -t.afa, '"_s + fajta(u"KORR"_s, fad)
                + u"', s.teljesites, t.vtsz, t.mennyiseg, k.id, k.%1, k.bizonylatszam, k.ugyfelid, t.jogcimkod, "
                  "k.tipus from konyveles k join szamla s on s.id = k.szamlaid "
                  "join konyvelestetel t on t.fejid = k.id "
                  "join jogcimekbevallas jb on jb.jogcimkod = t.jogcimkod and jb.verzio = ? "_s.arg(d)
                + forditottKapcsolat(fad) + (fad ? u"where k.tipus = 'B' "_s : u"where k.tipus in ('B', 'K') "_s)
                + u"and k.szamlaid > 0 and k.%1 is not null and s.%1::date > k.%1::date "
                  "and k.szamlaid in (select g.szamlaid from tempabevgyujto g where g.korrekciokell = '%2') "
                  "order by k.id, t.id"_s.arg(d, fajta(u"RESZSZLA"_s, fad)),
            {m_verzio});
    }

private:
    static QString datum(bool fad) { return fad ? u"fordafaesed"_s : u"afaesed"_s; }
    static QString fajta(const QString& kind, bool fad) { return fad ? kind + u"FAD"_s : kind; }
    // In the reverse-charge pass the computed deductible line replaces the assigned one and there
    // is no second line, hence the 0.
    QString sorOszlopok(bool fad) const
    {
        return fad ? m_levonasiSor + u", 0"_s : u"jb.abevsorid, jb.abevsoridextra"_s;
    }
    // Only reverse-charge keys with a rate, on lines whose reverse-charge items are deductible.
    static QString forditottKapcsolat(bool fad)
    {
        return fad ? u"join abevafa sor on sor.id = jb.abevsorid and sor.fordafalevon = 'T' "
                     "join afakulcs ak on ak.id = t.afakod and ak.fordafa = 'T' and ak.kulcs > 0 "_s
                   : QString();
    }
    void run(const QString& sql, const QVariantList& values) { m_utasitasok.append({sql, values}); }

    QList<Utasitas> m_utasitasok;
    QString m_verzio;
    QDate m_tol;
    QDate m_igUtan;
    // An SQL expression, empty until forditottLevonasiSorok has run; the statements of the
    // reverse-charge pass are not valid without it.
    QString m_levonasiSor;
};

void futtat(const QSqlDatabase& db, const QList<Utasitas>& utasitasok)
{
    for (const Utasitas& u : utasitasok) {
        // Table definitions cannot be prepared; they bind nothing.
        if (u.values.isEmpty()) {
            db::execText(db, u.sql);
        } else {
            db::exec(db, u.sql, u.values);
        }
    }
}

bool vanForditottDatum(const QSqlDatabase& db, const QDate& ig)
{
    // Tests only the upper end of the period. Older dates can therefore cause a second pass that
    // finds nothing, but a date inside the period is not missed. Null dates do not match.
    return db::scalar(db,
                      u"select exists (select 1 from konyveles where fordafaesed < ?) "
                      "or exists (select 1 from szamla where fordafaesed < ?)"_s,
                      {ig.addDays(1), ig.addDays(1)})
        .toBool();
}

// A gross-up key without a rate has no base to derive: the run stops and names the key
// and the first document that uses it.
void bruttositasEllenorzese(const QSqlDatabase& db)
{
    QSqlQuery q = db::exec(db,
                           u"select ak.hosszunev, g.konyvelesfejid, g.bizonylatszam, g.tipus from tempabevgyujto g "
                           "join afakulcs ak on ak.id = g.afakod where ak.bruttositas = 'T' and ak.kulcs = 0 "
                           "order by g.id limit 1"_s);
    if (!q.next()) {
        return;
    }
    // szamlak writes 0 as the posting id, so an id above 0 means that the item came from a
    // posting.
    const QString dokumentum =
        q.value(1).toInt() > 0 ? u"könyvelés"_s : common::SzamlaTipusNev(q.value(3).toString(), false) + u" számla"_s;
    throw BevallasHiba(u"A(z) „"_s + q.value(0).toString() + u"” ÁFA kulcs bruttósító, de mértéke 0%, ezért a(z) „"_s
                       + q.value(2).toString() + u"” bizonylatszámú "_s + dokumentum
                       + u" tételének adóalapja nem számítható ki, a bevallás nem állítható össze!"_s);
}

// Step 14: a settlement counted in the period and its correction counted in the same
// period cancel out and both go, in one statement on the server. A pair has the same
// invoice, the same item key (GyujtoTetelKulcs: the item's fields as text, a missing one
// as empty text, and the day of its date) and sums that round to 0 fillér, halves to
// the even neighbour, so a sum of half a fillér still cancels. An item may pair more than
// once; it goes once.
void parokTorlese(const QSqlDatabase& db)
{
    // Used in both halves of the delete, with a as the settlement and b as the correction. "is not
    // distinct from" lets two missing values match, where "=" would give null and leave the pair
    // in place. The amounts are compared by their sum because a correction is the negated copy of
    // the settlement.
    const QString par = u"b.szamlaid = a.szamlaid and b.abevsorid is not distinct from a.abevsorid "
                        "and b.abevsoridextra is not distinct from a.abevsoridextra "
                        "and b.afakod is not distinct from a.afakod "
                        "and b.konyvelesfejid is not distinct from a.konyvelesfejid "
                        "and b.bizonylatszam = a.bizonylatszam and b.ugyfelid is not distinct from a.ugyfelid "
                        "and b.jogcimkod is not distinct from a.jogcimkod and b.tipus = a.tipus "
                        "and b.nap is not distinct from a.nap and abs(a.netto + b.netto) <= 0.005 "
                        "and abs(a.afa + b.afa) <= 0.005"_s;
    // The rows are addressed by ctid, their physical place, which holds here because reading and
    // deleting happen in one statement. Each half finds one side of the pairs; without the second
    // the corrections would stay and reduce the return.
    db::execText(db,
                 u"with t as materialized (select ctid as sor, korrekciokell = 'KIEGY' as kiegy, szamlaid, abevsorid, "
                 "abevsoridextra, afakod, konyvelesfejid, coalesce(bizonylatszam::text, '') as bizonylatszam, "
                 "ugyfelid, jogcimkod, coalesce(tipus::text, '') as tipus, afaesed::date as nap, "
                 "coalesce(netto, 0) as netto, coalesce(afa, 0) as afa from tempabevgyujto "
                 "where korrekciokell in ('KIEGY', 'KORR') and szamlaid > 0) "
                 "delete from tempabevgyujto where ctid = any(array("
                 "select a.sor from t a where a.kiegy and exists (select 1 from t b where not b.kiegy and "_s
                     + par
                     + u") union all select b.sor from t b where not b.kiegy and exists (select 1 from t a "
                       "where a.kiegy and "_s
                     + par + u")))"_s);
}

QList<Csoport> csoportok(const QSqlDatabase& db)
{
    QList<Csoport> out;
    QHash<int, double> kulcsok;
    QSqlQuery k = db::exec(db, u"select id, kulcs from afakulcs"_s);
    while (k.next()) {
        kulcsok.insert(k.value(0).toInt(), k.value(1).toDouble());
    }
    QSqlQuery q = db::exec(db,
                           u"select g.abevsorid, g.abevsoridextra, g.afakod, g.szamlaid > 0 and g.szamlaid in "
                           "(select s.id from szamla s where s.tipus = 'B' and s.evas = 'T'), sum(g.netto), "
                           "sum(g.afa) from tempabevgyujto g group by 1, 2, 3, 4"_s);
    while (q.next()) {
        Csoport c;
        c.abevsorid = q.value(0).toInt();
        c.abevsoridextra = q.value(1).toInt();
        // A group whose key is missing from afakulcs keeps no rate, so a subtotal limited to
        // certain rates passes over it.
        if (kulcsok.contains(q.value(2).toInt())) {
            c.kulcs = kulcsok.value(q.value(2).toInt());
        }
        c.eva = q.value(3).toBool();
        c.netto = Money::fromDecimalText(q.value(4).toString());
        c.afa = Money::fromDecimalText(q.value(5).toString());
        out.append(c);
    }
    return out;
}

// Translates printed line numbers into ids, ignoring case. Every line that bears a listed number
// is taken, and a number that no line bears is skipped silently.
QSet<int> sorIdk(const QList<Sor>& sorok, const QStringList& kodok)
{
    QSet<int> ids;
    for (const Sor& s : sorok) {
        for (const QString& k : kodok) {
            if (s.szamozott() && s.bevallsor.trimmed().compare(k, Qt::CaseInsensitive) == 0) {
                ids.insert(s.id);
            }
        }
    }
    return ids;
}

void sorokVisszairasa(const QSqlDatabase& db, const QList<Sor>& sorok)
{
    // A values list without rows is not valid SQL.
    if (sorok.isEmpty()) {
        return;
    }
    QStringList rows;
    QVariantList values;
    for (const Sor& s : sorok) {
        // The casts give the parameters their types; PostgreSQL would otherwise take untyped ones
        // in a values list as text, and they could not be assigned to the numeric columns.
        rows << u"(?::integer, ?::numeric, ?::numeric)"_s;
        values << s.id << bound(s.netto) << bound(s.afa);
    }
    db::exec(db,
             u"update tempabev l set netto = v.netto, afa = v.afa from (values "_s + rows.join(u", "_s)
                 + u") as v(id, netto, afa) where l.id = v.id"_s,
             values);
}

// Step 20: the closing lines from the formula; returns Eredmeny.
int zaroSorok(QList<Sor>& sorok, int ElozoIdoszak, bool ZaroVagyEva)
{
    // Gives the first line with exactly this command, or null when the year's form has none; the
    // amount is then simply not written.
    auto pontosan = [&](const QString& word) -> Sor* {
        for (Sor& s : sorok) {
            if (s.parancsPontosan(word)) {
                return &s;
            }
        }
        return nullptr;
    };
    // Written before the formula is evaluated, so that the formula can refer to this line. The
    // amount is taken as given, without the rounding to thousands the other lines went through.
    if (ElozoIdoszak > 0) {
        if (Sor* elozo = pontosan(u"CALCVEGELOZO"_s)) {
            elozo->afa = Money::forint(ElozoIdoszak);
        }
    }
    Sor* vegafa = nullptr;
    for (Sor& s : sorok) {
        if (s.parancs(u"CALCVEGAFA"_s)) {
            vegafa = &s;
            break;
        }
    }
    if (!vegafa) {
        return 0;
    }
    QList<KepletTag> tagok;
    KepletFelbontas(vegafa->parancs1.trimmed().mid(QStringLiteral("CALCVEGAFA").size()), tagok);
    qint64 osszeg = 0;
    // Each term adds or subtracts the tax of the first line with its number, and a term without a
    // line adds nothing. With plus a line of 120 and minus a line of 150 the result is -30.
    for (const KepletTag& t : tagok) {
        for (const Sor& s : sorok) {
            if (s.szamozott() && s.bevallsor.trimmed().compare(t.sor, Qt::CaseInsensitive) == 0) {
                osszeg += t.elojel == u'+' ? egeszre(s.afa) : -egeszre(s.afa);
                break;
            }
        }
    }
    // On a zero result the line keeps the amount it has from abevafa, which may be null.
    if (osszeg != 0) {
        vegafa->afa = Money::forint(osszeg);
    }
    int eredmeny = 0;
    // The sign selects the one closing line to be written. A result of -30 puts 30 on the
    // VISSZAIGENYELHETO line and returns 0 when ZaroVagyEva is set; otherwise it puts 30 on the
    // ATVIHETO line and returns 30. Zero or more goes to the BEFIZETENDO line, so an even return
    // shows 0 there.
    if (osszeg < 0 && ZaroVagyEva) {
        if (Sor* s = pontosan(u"CALCVEGVISSZAIGENYELHETO"_s)) {
            s->afa = Money::forint(-osszeg);
        }
    } else if (osszeg < 0) {
        eredmeny = int(-osszeg);
        if (Sor* s = pontosan(u"CALCVEGATVIHETO"_s)) {
            s->afa = Money::forint(eredmeny);
        }
    } else if (Sor* s = pontosan(u"CALCVEGBEFIZETENDO"_s)) {
        s->afa = Money::forint(osszeg);
    }
    return eredmeny;
}

// Runs inside the handler of a failed run. A database error is swallowed here so that the caller
// receives the first exception and not one from the clean-up.
void tablakTorlese(const QSqlDatabase& db)
{
    try {
        common::TempTablaTorles(db, u"tempabevgyujto"_s);
        common::TempTablaTorles(db, u"tempabev"_s);
    } catch (const db::DbError&) {
        // A connection that is gone took its temporary tables with it.
    }
}

} // namespace

// The drop lets the run be repeated on the same connection. The insert names no columns, so its
// select must keep the order of the create statement.
QList<Utasitas> AbevTablaUtasitasok(const QString& verzio)
{
    return {{u"drop table if exists tempabev"_s, {}},
            {u"create temp table tempabev (id integer, sorrend integer, bevallsor citext, calcmegnevezes citext, "
             "valaszthato char(1), alsorok citext, afakulcsok citext, netto numeric(19,4), afa numeric(19,4), "
             "parancs1 citext, impidnetto integer, impidafa integer)"_s,
             {}},
            {u"insert into tempabev select id, sorrend, bevallsor, case when coalesce(bevallsor, '') <> '' "
             "then bevallsor || '. ' || megnevezes else megnevezes end, valaszthato, alsorok, afakulcsok, netto, "
             "afa, parancs1, impidnetto, impidafa from abevafa where verzio = ? order by sorrend, id"_s,
             {verzio.trimmed()}}};
}

// The identity numbers the items as they are inserted, and the gross-up check uses that order to
// name the first offending document.
QList<Utasitas> GyujtoTablaUtasitasok()
{
    return {{u"drop table if exists tempabevgyujto"_s, {}},
            {u"create temp table tempabevgyujto (id integer generated always as identity (start with 1 "
             "increment by 1 cache 1000), abevsorid integer, abevsoridextra integer, afakod integer, szamlaid integer, "
             "netto numeric(19,4), afa numeric(19,4), korrekciokell varchar(50), teljesites timestamp, vtsz citext, "
             "mennyiseg double precision, konyvelesfejid integer, afaesed timestamp, bizonylatszam citext, "
             "ugyfelid integer, jogcimkod integer, tipus char(1))"_s,
             {}}};
}

// Only builds the statements, one list for each step; the database is read just for the
// reverse-charge test and line ids. Both tables must exist before the lists are run, and they must
// run in the given order, since the corrections depend on the invoices collected before them.
QList<QList<Utasitas>>
GyujtoUtasitasok(const QSqlDatabase& db, const QString& Verzio, const QDate& DatumTol, const QDate& DatumIg)
{
    const QString verzio = Verzio.trimmed();
    Gyujtes gy(verzio, DatumTol, DatumIg);
    const bool ketMenet = vanForditottDatum(db, DatumIg);
    if (ketMenet) {
        gy.forditottLevonasiSorok(db);
    }
    QList<QList<Utasitas>> lepesek;
    gy.sima();
    lepesek.append(gy.utasitasok());
    // Step 8 has no branch because szamlak covers it in step 7. Its list stays empty but is still
    // returned, so that the caller reports progress for it.
    for (int lepes = 6; lepes <= 9; ++lepes) {
        for (bool fad : {false, true}) {
            if (fad && !ketMenet) {
                continue;
            }
            if (lepes == 6) {
                gy.kiegy(fad);
            } else if (lepes == 7) {
                gy.szamlak(fad);
            } else if (lepes == 9) {
                gy.korr(fad);
            }
        }
        lepesek.append(gy.utasitasok());
    }
    return lepesek;
}

// Reads signed terms, each closed by a semicolon: "+36; -12;" gives plus 36 and minus 12, while
// "+36;-12" is refused because the last term is not closed. Empty text is valid and has no terms.
// After false, tagok holds the terms read so far.
bool KepletFelbontas(const QString& keplet, QList<KepletTag>& tagok)
{
    tagok.clear();
    QString rest = keplet.trimmed();
    while (!rest.isEmpty()) {
        const qsizetype vege = rest.indexOf(u';');
        if (vege < 0) {
            return false;
        }
        const QString tag = rest.left(vege).trimmed();
        rest = rest.mid(vege + 1).trimmed();
        if (tag.size() < 2 || (tag[0] != u'+' && tag[0] != u'-') || tag.mid(1).trimmed().isEmpty()) {
            return false;
        }
        tagok.append({tag[0], tag.mid(1).trimmed()});
    }
    return true;
}

int BevallasOsszeallitas(const QSqlDatabase& db,
                         const QString& Tipus,
                         const QString& Verzio,
                         int ElozoIdoszak,
                         const QDate& DatumTol,
                         const QDate& DatumIg,
                         bool ZaroVagyEva,
                         Progress& progress)
{
    const QString verzio = Verzio.trimmed();
    const bool afa = Tipus == u"ÁFA"_s;
    progress.start(BevallasFolyamatban, BevallasLepesek);
    // Ends the progress display from the destructor, so it happens on a normal return and on an
    // exception alike.
    struct Vege
    {
        Progress& p;
        ~Vege() { p.finish(); }
    } vege{progress};
    int eredmeny = 0;
    try {
        // One snapshot of the books for every step.
        db::Transaction tx(db);
        // Must come before the first query, because PostgreSQL refuses to change the isolation
        // level once the transaction has run one.
        db::execText(db, u"set transaction isolation level repeatable read"_s);
        QList<Sor> sorok = evesSorok(db, verzio);
        sorokEllenorzese(sorok, verzio, afa);

        futtat(db, AbevTablaUtasitasok(verzio));
        for (Sor& s : sorok) {
            // Numbered lines start from zero so that collected items can be added. The others, and
            // the closing lines, keep what abevafa holds. This changes only the lines in memory;
            // tempabev receives them at the end.
            if (s.szamozott() && !s.parancs(u"CALCVEG"_s)) {
                s.netto = Money();
                s.afa = Money();
            }
        }
        progress.step();
        futtat(db, GyujtoTablaUtasitasok());
        progress.step();

        const QList<QList<Utasitas>> gyujtes = GyujtoUtasitasok(db, verzio, DatumTol, DatumIg);
        progress.step();
        for (const QList<Utasitas>& lepes : gyujtes) {
            futtat(db, lepes);
            progress.step();
        }

        // Items of incoming invoices change sign on these lines. Settlements and their corrections
        // turn together, so they still cancel in parokTorlese.
        db::exec(db,
                 u"update tempabevgyujto g set netto = -g.netto, afa = -g.afa where g.szamlaid > 0 "
                 "and g.abevsorid in (select id from tempabev where parancs1 = 'LEVAFAMINKORREKCIO') "
                 "and exists (select 1 from szamla s where s.id = g.szamlaid and s.tipus = 'B')"_s);
        progress.step();

        // Steps 12 and 13 in one pass: the tax of reverse-charge keys, then for gross-up keys
        // the amount entered as the tax and the base derived from it (a key that is both ends
        // as a gross-up one). The rate is a double and is cast so that the server rounds the
        // exact amounts halves away from zero.
        bruttositasEllenorzese(db);
        // At 27%, a reverse-charge base of 100,000 gets a tax of 27,000. A gross-up item entered
        // as 27,000 keeps that as the tax and gets a base of 100,000. Both assignments read the
        // row's old values, so their order does not matter. The check before this excludes the
        // zero rate, which would divide by zero.
        db::exec(db,
                 u"update tempabevgyujto g set afa = case when ak.bruttositas = 'T' then g.netto "
                 "else round(g.netto * ak.kulcs::numeric / 100, 0) end, netto = case when ak.bruttositas = 'T' "
                 "then round(g.netto / (ak.kulcs::numeric / 100), 0) else g.netto end from afakulcs ak "
                 "where ak.id = g.afakod and ((ak.fordafa = 'T' and ak.kulcs > 0) or ak.bruttositas = 'T')"_s);
        parokTorlese(db);
        progress.step();

        QHash<int, qsizetype> hely;
        for (qsizetype i = 0; i < sorok.size(); ++i) {
            hely.insert(sorok[i].id, i);
        }
        const QList<Csoport> cs = csoportok(db);
        for (const Csoport& c : cs) {
            // A group counts on its own line and also on its second line, if it has one. Lines
            // that are not part of the year's form are passed over.
            for (int sorId : {c.abevsorid, c.abevsoridextra}) {
                if (sorId == 0 || !hely.contains(sorId)) {
                    continue;
                }
                Sor& s = sorok[hely.value(sorId)];
                if (s.netto) {
                    *s.netto += c.netto;
                }
                if (s.afa) {
                    *s.afa += c.afa;
                }
            }
        }
        progress.step();

        // Rounding waits until the exact sums are complete: two groups of 400 Ft make 800 Ft and
        // give 1, while rounding each of them first would give 0.
        for (Sor& s : sorok) {
            if (s.netto) {
                s.netto = ezerre(*s.netto);
            }
            if (s.afa) {
                s.afa = ezerre(*s.afa);
            }
        }
        progress.step();

        // Subtotals are formed from the exact groups and rounded once, not added up from the
        // rounded lines. Only a group's main line is matched here, not its second one.
        for (Sor& s : sorok) {
            if (s.alsorok.trimmed().isEmpty()) {
                continue;
            }
            QList<double> kulcsok;
            AfakulcsLista(s.afakulcsok, kulcsok);
            const QSet<int> ids = sorIdk(sorok, kodok(s.alsorok));
            Money netto;
            Money afaOsszeg;
            for (const Csoport& c : cs) {
                if (!ids.contains(c.abevsorid)) {
                    continue;
                }
                if (!kulcsok.isEmpty() && (!c.kulcs || !kulcsok.contains(*c.kulcs))) {
                    continue;
                }
                netto += c.netto;
                afaOsszeg += c.afa;
            }
            hozzaad(s.netto, ezerre(netto));
            hozzaad(s.afa, ezerre(afaOsszeg));
        }
        progress.step();

        // Like the subtotals, but only with items of incoming invoices marked as EVA. This comes
        // before the SUM lines, so that they can include the result.
        for (Sor& s : sorok) {
            if (!s.parancs(u"EVA"_s)) {
                continue;
            }
            const QSet<int> ids = sorIdk(sorok, kodok(AbevSorlistaKifejtes(s.parancs1)));
            Money netto;
            Money afaOsszeg;
            for (const Csoport& c : cs) {
                if (c.eva && ids.contains(c.abevsorid)) {
                    netto += c.netto;
                    afaOsszeg += c.afa;
                }
            }
            hozzaad(s.netto, ezerre(netto));
            hozzaad(s.afa, ezerre(afaOsszeg));
        }
        progress.step();

        // Adds the rounded lines, so that a total agrees with the figures shown above it: two
        // lines of 1400 Ft each show 1 and their sum is 2, although 2800 Ft would round to 3.
        for (Sor& s : sorok) {
            if (!s.parancs(u"SUM"_s)) {
                continue;
            }
            const QSet<int> ids = sorIdk(sorok, kodok(AbevSorlistaKifejtes(s.parancs1)));
            Money netto;
            Money afaOsszeg;
            for (const Sor& t : sorok) {
                if (ids.contains(t.id)) {
                    netto += t.netto.value_or(Money());
                    afaOsszeg += t.afa.value_or(Money());
                }
            }
            hozzaad(s.netto, netto);
            hozzaad(s.afa, afaOsszeg);
        }
        progress.step();

        // The formula refers to finished lines, so closing comes after all totals. Other kinds of
        // return have no closing step and return 0.
        if (afa) {
            eredmeny = zaroSorok(sorok, ElozoIdoszak, ZaroVagyEva);
        }
        // Until here tempabev held the amounts copied from abevafa. The temporary tables outlive
        // the commit and stay on the connection for whoever reads the computed return.
        sorokVisszairasa(db, sorok);
        tx.commit();
        progress.step();
    } catch (...) {
        // The transaction object was destroyed on leaving the try block, so the tables are dropped
        // outside it and no half-computed return is left to be read.
        tablakTorlese(db);
        throw;
    }
    return eredmeny;
}

} // namespace taxreturns
