/*
 * Builds the SQL for the register's posting rows, reads those rows and the aggregate over the same
 * selection, and makes up the opening and closing rows that have no stored posting behind them.
 * The row statement and its reader share one fixed column order, as do the aggregate and
 * registerHead, so a column added on one side must be added on the other. registerHead takes the
 * counts and sums first and derives the yearly rows from them; footer then adds the two together.
 * The remaining functions decide whether a view, a printout or an action on a row may go on, by a
 * warning and false or by returning the refusal text.
 */
#include "konyvelesnyilv.h"

#include "common/sql.h"
#include "db/db.h"
#include "konyveles.h"
#include "messages/messages.h"

#include <QSqlError>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace postings {

namespace {

// The fourteen columns in MoneyColumn order, as SQL names.
const QStringList& moneySql()
{
    // Built on the first call and then shared; C++ runs this initialiser once even if two threads
    // arrive together. The order matters, since the readers find each amount by its index.
    static const QStringList n = [] {
        QStringList l;
        for (const QString& c : moneyColumnNames()) {
            l << c.toLower();
        }
        return l;
    }();
    return n;
}

// The result goes into the SQL as plain text, so the field has to come from the whitelist first,
// as registerOrderBy makes sure. The partner's name is the one field taken from the joined table.
QString fieldExpression(const QString& field)
{
    const QString f = field.toUpper();
    if (f == u"UGYFELNEV"_s) {
        return u"u.szlanev"_s;
    }
    return u"k."_s + f.toLower();
}

// For the aggregate's sums, which arrive as decimal text and not as the whole units of the row
// statement. A null becomes zero.
Money money(const QVariant& v)
{
    return v.isNull() ? Money() : Money::fromDecimalText(v.toString());
}

// Amounts arrive as whole ten-thousandths (numeric(19,4) times 10000 is exact), which a
// row reads without parsing decimal text.
QString units(const QString& column)
{
    // For example 12.5 arrives as 125000. A null stays null here and becomes 0 when toLongLong
    // reads it.
    return u"(k."_s + column + u"*10000)::int8"_s;
}

// readRow addresses these columns by position: 0 to 14 are the plain fields, 15 to 17 netto, afa
// and brutto. A column put in the middle shifts all the later indexes and firstMoney.
const QString rowColumns = u"select k.id, k.tipus, k.datum::date, k.afaesed::date, k.sorrend, k.bizonylatszam, "
                           "k.ugyfelid, u.szlanev, k.megnevezes, k.megjegyzes, k.penzintezetid, k.pvagyb, k.bvagyk, "
                           "k.szamlaid, k.buildno, "_s
                           + units(u"netto"_s) + u", "_s + units(u"afa"_s) + u", "_s + units(u"brutto"_s);
constexpr int firstMoney = 18;

// The query must already stand on a row. Null numbers become 0 and empty one-letter codes a null
// QChar; kind is not set, so it keeps the struct's default.
PostingRegisterRow readRow(const QSqlQuery& q)
{
    PostingRegisterRow r;
    r.id = q.value(0).toInt();
    const QString tipus = q.value(1).toString();
    r.tipus = tipus.isEmpty() ? QChar() : tipus.at(0);
    r.datum = q.value(2).toDate();
    r.afaesed = q.value(3).toDate();
    r.sorrend = q.value(4).toInt();
    r.bizonylatszam = q.value(5).toString();
    r.ugyfelid = q.value(6).toInt();
    r.ugyfelnev = q.value(7).toString();
    r.megnevezes = q.value(8).toString();
    r.megjegyzes = q.value(9).toString();
    r.penzintezetid = q.value(10).toInt();
    const QString p = q.value(11).toString();
    r.pvagyb = p.isEmpty() ? QChar() : p.at(0);
    const QString b = q.value(12).toString();
    r.bvagyk = b.isEmpty() ? QChar() : b.at(0);
    r.szamlaid = q.value(13).toInt();
    r.buildno = q.value(14).toInt();
    r.netto = Money::fromUnits(q.value(15).toLongLong());
    r.afa = Money::fromUnits(q.value(16).toLongLong());
    r.brutto = Money::fromUnits(q.value(17).toLongLong());
    for (int i = 0; i < MoneyColumnCount; ++i) {
        r.money[size_t(i)] = Money::fromUnits(q.value(firstMoney + i).toLongLong());
    }
    return r;
}

// Two or more places of the kind give the plural; one or none gives the singular.
QString placeWord(const QSqlDatabase& db, const QString& kind)
{
    const bool plural = common::RekordSzam(db, u"id"_s, u"penzintezet"_s, u"pvagyb = ?"_s, {kind}) >= 2;
    if (kind == u"P"_s) {
        return plural ? u"Pénztárak"_s : u"Pénztár"_s;
    }
    return plural ? u"Bankok"_s : u"Bank"_s;
}

// The opening balance is booked as income and the closing balance as expense, which lets the
// footer's two totals meet. SORREND -1 on 1 January and 100000000 on 31 December place the rows
// before and after that day's postings as long as theirs lie between.
PostingRegisterRow yearlyRow(int id, RowKind kind, QChar place, int year, Money amount, const QString& word)
{
    PostingRegisterRow r;
    r.kind = kind;
    r.id = id;
    r.pvagyb = place;
    r.netto = amount;
    r.brutto = amount;
    if (kind == RowKind::Opening) {
        r.tipus = u'N';
        r.sorrend = -1;
        r.datum = QDate(year, 1, 1);
        r.bizonylatszam = u"Nyitás"_s;
        r.megnevezes = u"Nyitó pénzkészlet ("_s + word + u')';
        r.bvagyk = u'B';
        r[Bevegyeb2] = amount;
        r[Bevetel] = amount;
    } else {
        r.tipus = u'Z';
        r.sorrend = 100000000;
        r.datum = QDate(year, 12, 31);
        r.bizonylatszam = u"Zárás"_s;
        r.megnevezes = u"Záró pénzkészlet ("_s + word + u')';
        r.bvagyk = u'K';
        r[Kiaegyeb2] = amount;
        r[Kiadas] = amount;
    }
    return r;
}

// Both dates must be the exact ends of one year: 2023-01-01 to 2023-12-31 passes, 2023-01-01 to
// 2024-12-31 does not.
bool wholeYear(const PostingCriteria& c)
{
    return c.datumtol.isValid() && c.datumig.isValid() && c.datumtol.year() == c.datumig.year()
           && c.datumtol.month() == 1 && c.datumtol.day() == 1 && c.datumig.month() == 12 && c.datumig.day() == 31;
}

} // namespace

const QStringList& registerSortFields()
{
    static const QStringList f = [] {
        QStringList l{u"ID"_s, u"DATUM"_s, u"BIZONYLATSZAM"_s, u"UGYFELNEV"_s, u"MEGNEVEZES"_s};
        l << moneyColumnNames();
        l << u"MEGJEGYZES"_s << u"AFAESED"_s;
        return l;
    }();
    return f;
}

QString registerOrderBy(const QString& field, const QString& direction, bool reversed)
{
    QString f = field.toUpper();
    if (!registerSortFields().contains(f)) {
        f = u"DATUM"_s;
    }
    bool desc = direction.compare(u"DESC"_s, Qt::CaseInsensitive) == 0;
    if (reversed) {
        desc = !desc;
    }
    const QString dir = desc ? u" DESC"_s : u" ASC"_s;
    // Empty values first in the ascending order, as the grid's own sort has them; only the
    // columns that may be empty say so, so that an index still gives the others' order.
    const bool nullable = f == u"UGYFELNEV"_s || f == u"MEGJEGYZES"_s || f == u"AFAESED"_s;
    QStringList parts{fieldExpression(f) + dir
                      + (nullable ? (desc ? u" NULLS LAST"_s : u" NULLS FIRST"_s) : QString())};
    // The ID closes the order so that postings equal in the other keys still have a fixed place;
    // when it is the main field nothing more is needed.
    if (f != u"ID"_s) {
        if (f != u"DATUM"_s) {
            parts << u"k.datum"_s + dir;
        }
        parts << u"k.sorrend"_s + dir << u"k.id"_s + dir;
    }
    return parts.join(u", "_s);
}

QString
registerRowsSql(const PostingSelection& s, const QString& sortField, const QString& sortDirection, bool reversed)
{
    // The money columns follow rowColumns directly, which puts the first at index firstMoney.
    QStringList columns{rowColumns};
    for (const QString& m : moneySql()) {
        columns << units(m);
    }
    // The condition is inserted as text with its placeholders, so whoever runs the statement must
    // bind s.values. The left join keeps postings that have no partner.
    return columns.join(u", "_s) + u" from konyveles k left outer join ugyfel u on k.ugyfelid=u.id where "_s + s.where
           + u"\norder by "_s + registerOrderBy(sortField, sortDirection, reversed);
}

// Works on a copy, so the summary keeps the postings' sums alone. With opening 100, income 50,
// expense 30 and closing 120, both Bevetel and Kiadas show 150.
std::array<Money, MoneyColumnCount> RegisterHead::footer() const
{
    auto f = summary.sums;
    for (const auto* rows : {&opening, &closing}) {
        for (const PostingRegisterRow& r : *rows) {
            for (int i = 0; i < MoneyColumnCount; ++i) {
                f[size_t(i)] += r.money[size_t(i)];
            }
        }
    }
    return f;
}

// The closing balance is the opening one plus the net of the selected postings, so a further
// filter or a partial year would make it wrong.
bool NyitoZaroMutathato(const PostingCriteria& c, bool csakDatumSzures, bool silent)
{
    if (csakDatumSzures && wholeYear(c)) {
        return true;
    }
    if (!silent) {
        platform::messages().warning(
            !csakDatumSzures
                ? MasKriteriumTiltas
                : u"A funkció használatához szűrjön le egy teljes tárgyévet január 1-től december 31-ig!"_s);
    }
    return false;
}

bool StelvarodnikNyomtathato(const PostingCriteria& c, bool csakDatumSzures)
{
    if (!csakDatumSzures) {
        platform::messages().warning(u"A hivatalos stelvarodnik formátum nyomtatásához törölje a szűrő ablakban a "
                                     "dátumon kívül megadott egyéb szűrőfeltételeket!"_s);
        return false;
    }
    // Unlike the yearly rows, a part of a year is enough here, such as 1 March to 30 June.
    if (!c.datumtol.isValid() || !c.datumig.isValid() || c.datumtol.year() != c.datumig.year()) {
        platform::messages().warning(u"A hivatalos stelvarodnik formátum nyomtatásához a szűrő ablakban adjon meg "
                                     "egy tárgyévre vonatkozó időintervallumot!"_s);
        return false;
    }
    return true;
}

// Replaces the contents of both lists. With firstId 251 the opening rows get 251 and 252, the
// closing rows 253 and 254, cash desks first in each pair.
void evesSorok(const QSqlDatabase& db,
               int year,
               Money nyitoPenztar,
               Money nyitoBank,
               Money zaroPenztar,
               Money zaroBank,
               int firstId,
               QList<PostingRegisterRow>& opening,
               QList<PostingRegisterRow>& closing)
{
    const QString p = placeWord(db, u"P"_s);
    const QString b = placeWord(db, u"B"_s);
    opening = {yearlyRow(firstId, RowKind::Opening, u'P', year, nyitoPenztar, p),
               yearlyRow(firstId + 1, RowKind::Opening, u'B', year, nyitoBank, b)};
    closing = {yearlyRow(firstId + 2, RowKind::Closing, u'P', year, zaroPenztar, p),
               yearlyRow(firstId + 3, RowKind::Closing, u'B', year, zaroBank, b)};
}

PostingRegisterRow readRegisterRow(const QSqlQuery& q)
{
    return readRow(q);
}

// With yearly set, the criteria must already have passed NyitoZaroMutathato: the year is taken
// from the start date alone, and the selection's net is treated as the whole year's.
RegisterHead registerHead(const QSqlDatabase& d, const PostingCriteria& c, const PostingSelection& s, bool yearly)
{
    RegisterHead head;
    QStringList sums;
    for (const QString& m : moneySql()) {
        sums << u"coalesce(sum(k."_s + m + u"),0)"_s;
    }
    const QString from = u" from konyveles k left outer join ugyfel u on k.ugyfelid=u.id where "_s + s.where;
    {
        // Result columns: 0 the count, then the money sums in MoneyColumn order, then the
        // cash-desk net, the bank net and the highest ID. The coalesces turn the nulls of an empty
        // selection into zeros.
        QSqlQuery q = db::exec(d,
                               u"select count(*), "_s + sums.join(u", "_s)
                                   + u", coalesce(sum(k.bevetel-k.kiadas) filter (where k.pvagyb='P'),0)"
                                     ", coalesce(sum(k.bevetel-k.kiadas) filter (where k.pvagyb='B'),0)"
                                     ", coalesce(max(k.id),0)"_s
                                   + from,
                               s.values);
        // An aggregate without GROUP BY returns exactly one row, even when no posting matches.
        q.next();
        head.summary.count = q.value(0).toInt();
        for (int i = 0; i < MoneyColumnCount; ++i) {
            head.summary.sums[size_t(i)] = money(q.value(1 + i));
        }
        head.summary.netPenztar = money(q.value(1 + MoneyColumnCount));
        head.summary.netBank = money(q.value(2 + MoneyColumnCount));
        head.summary.maxId = q.value(3 + MoneyColumnCount).toInt();
    }
    if (yearly) {
        const int year = c.datumtol.year();
        const Money p = PenzkeszletEgyenleg(d, u"P"_s, 0, 0, c.datumtol, 0);
        const Money b = PenzkeszletEgyenleg(d, u"B"_s, 0, 0, c.datumtol, 0);
        // An opening balance of 1000 and a net of -200 close at 800. Numbering goes on from the
        // highest ID in the selection, not in the table, so only the row's kind together with its
        // ID identifies it.
        evesSorok(d,
                  year,
                  p,
                  b,
                  p + head.summary.netPenztar,
                  b + head.summary.netBank,
                  head.summary.maxId + 1,
                  head.opening,
                  head.closing);
    }
    return head;
}

std::optional<QString> modositasTiltas(const QSqlDatabase& db, const PostingRegisterRow& row)
{
    if (row.kind == RowKind::Closing) {
        return u"A záró tétel összegét a program automatikusan számolja ezért nem módosítható!"_s;
    }
    if (row.kind == RowKind::Opening) {
        // A posting dated before this 1 January means the balance is carried over from earlier
        // years; without one it is the starting balance, and the user is sent to the setting for
        // it.
        if (common::RekordSzam(db, u"id"_s, u"konyveles"_s, u"datum < ?"_s, {row.datum}) > 0) {
            return u"A nyitó tétel összegét a program automatikusan számolja az előző évi záró alapján, ezért nem "
                   "módosítható!"_s;
        }
        return u"A legelső könyvelési tétel előtti nyitó tétel összegét a Főképernyő\\Beállítások\\Nyitó egyenleg "
               "menüpontban tudja megadni!"_s;
    }
    return std::nullopt;
}

std::optional<QString> masolasTiltas(const PostingRegisterRow& row)
{
    if (row.isYearly()) {
        return u"Ez a funkció a nyitó- és záró tételek esetén nem érhető el, mivel a program automatikusan kezeli a "
               "nyitást-zárást, így nincs szükség ennek kézi könyvelésére!"_s;
    }
    return std::nullopt;
}

std::optional<QString> torlesTiltas(const PostingRegisterRow& row)
{
    if (row.isYearly()) {
        return u"A nyitó- és záró tételek táblázatból történő elrejtését a jobb felső sarokban látható \"Éves "
               "nyitás-zárás mutatása\" opcióval tudja állítani!"_s;
    }
    return std::nullopt;
}

// The filter is tested first, so its message is the one shown even when the current row is a
// yearly one.
std::optional<QString> atrendezesTiltas(bool csakDatumSzures, const PostingRegisterRow& row)
{
    if (!csakDatumSzures) {
        return MasKriteriumTiltas;
    }
    if (row.isYearly()) {
        return u"Ez a funkció a nyitó- és záró tételek esetén nem érhető el!"_s;
    }
    return std::nullopt;
}

} // namespace postings
