/*
 * Reads account-assignment lines, derives amounts from them, and deletes, reorders and sums up
 * stored postings. The calculations work on line lists from loadLines or from the caller, and the
 * money columns are addressed by name or index through one shared list. Deletion and the
 * next-number lookup share a company setting with the largest deleted number, which deletion only
 * raises, so that a number does not come back. Deleting and reordering each run in one
 * transaction; the reading functions let db::DbError through.
 */
#include "konyveles.h"

#include "common/amounts.h"
#include "common/settings.h"
#include "db/db.h"
#include "messages/messages.h"
#include "szamlakiegyenlites.h"

#include <QHash>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace postings {

namespace {

QString lineTableName(LineTable table)
{
    return table == LineTable::Szamlatetel ? u"szamlatetel"_s : u"konyvelestetel"_s;
}

Money money(const QVariant& v)
{
    return v.isNull() ? Money() : Money::fromDecimalText(v.toString());
}

// The stored largest deleted filing number. Anything but a number is refused, so that a
// damaged setting can never make a number come round again.
qint64 deletedMax(const QSqlDatabase& db)
{
    const QString text = common::CegBeallitasOlvas(db, LegnagyobbToroltKonyvelesId, u"0"_s);
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok) {
        throw db::DbError(u"A(z) \"%1\" beállítás értéke nem szám: \"%2\""_s.arg(LegnagyobbToroltKonyvelesId, text),
                          u"22P02"_s);
    }
    return value;
}

} // namespace

LineTotals lineTotals(const QList<PostingLine>& lines)
{
    common::Money netto;
    common::Money afa;
    double mennyiseg = 0;
    for (const PostingLine& l : lines) {
        netto += l.netto;
        afa += l.afa;
        mennyiseg += l.mennyiseg.value_or(0);
    }
    LineTotals t;
    // Sums first, rounds afterwards: two lines of 0.40 net give 0.80 and so 1, where rounding per
    // line would give 0. The total adds the rounded parts to agree with netto and afa: 100.40 and
    // 27.40 give 100 + 27 = 127, not 128.
    t.netto = netto.rounded(0);
    t.afa = afa.rounded(0);
    t.osszesen = t.netto + t.afa;
    t.mennyiseg = common::Kerekites(6, mennyiseg);
    return t;
}

common::Money maradekBrutto(common::Money kontrollBrutto, const QList<PostingLine>& lines)
{
    if (kontrollBrutto.isZero()) {
        return {};
    }
    // Negative when the lines carry more than the control gross: 1270 against a line total of 1300
    // leaves -30.
    return kontrollBrutto - lineTotals(lines).osszesen;
}

bool osszegEgyezik(common::Money kontrollBrutto, const QList<PostingLine>& lines)
{
    // Integer division drops the last two digits of the units: 12700099 and 12700000 both give
    // 127000 and match, 12700100 gives 127001 and does not.
    return lineTotals(lines).osszesen.units() / 100 == kontrollBrutto.units() / 100;
}

// The order by id matters to matchAssignment, which compares by position. Values are read by
// index, so a change to the select list must be followed in the loop.
QList<PostingLine> loadLines(const QSqlDatabase& db, LineTable table, int fejid)
{
    QList<PostingLine> lines;
    QSqlQuery q = db::exec(db,
                           u"select id, fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto, megjegyzes, csoport1, "
                           "vtsz, mennyiseg from "_s
                               + lineTableName(table) + u" where fejid = ? order by id"_s,
                           {fejid});
    while (q.next()) {
        PostingLine l;
        l.id = q.value(0).toInt();
        l.fejid = q.value(1).toInt();
        l.jogcimkod = q.value(2).toInt();
        l.oszlopid = q.value(3).toInt();
        l.afakod = q.value(4).toInt();
        l.netto = money(q.value(5));
        l.afa = money(q.value(6));
        l.brutto = money(q.value(7));
        l.megjegyzes = q.value(8).isNull() ? QString() : q.value(8).toString();
        l.csoport1 = q.value(9).toInt();
        l.vtsz = q.value(10).isNull() ? QString() : q.value(10).toString();
        // NULL stays nullopt rather than 0, so a copied line can again be stored without a
        // quantity.
        if (!q.value(11).isNull()) {
            l.mennyiseg = q.value(11).toDouble();
        }
        lines.append(l);
    }
    return lines;
}

// The index of a name here is the index of its amount in MoneyColumns::values, so a new or moved
// name affects the array size and the code that walks both by index.
const QStringList& moneyColumnNames()
{
    static const QStringList names = {u"BEVETEL"_s,
                                      u"BEVERT"_s,
                                      u"BEVEGYEB1"_s,
                                      u"BEVEGYEB2"_s,
                                      u"BEVAFA"_s,
                                      u"KIADAS"_s,
                                      u"KIAANYAG"_s,
                                      u"KIASZOLG"_s,
                                      u"KIABER"_s,
                                      u"KIAVALLKIV"_s,
                                      u"KIAEGYEB1"_s,
                                      u"KIABERUH"_s,
                                      u"KIAEGYEB2"_s,
                                      u"KIAAFA"_s};
    return names;
}

namespace {

int moneyColumnIndex(const QString& column)
{
    // The list is in capitals and indexOf is case-sensitive, so the name is raised first. An
    // unknown name throws, as -1 would index outside the array.
    const int i = moneyColumnNames().indexOf(column.toUpper());
    if (i < 0) {
        throw std::out_of_range("not a money column of a posting");
    }
    return i;
}

} // namespace

Money& MoneyColumns::operator[](const QString& column)
{
    return values[moneyColumnIndex(column)];
}

Money MoneyColumns::operator[](const QString& column) const
{
    return values[moneyColumnIndex(column)];
}

// With postings up to 120 and a deleted maximum of 125 the result is 126; with no postings and a
// setting of 0 it is 1. Nothing is reserved, so another user's insert may take the number first.
int KovetkezoIktatoszam(const QSqlDatabase& db)
{
    const qint64 deleted = deletedMax(db);
    const qint64 top = db::scalar(db, u"select coalesce(max(id), 0) from konyveles"_s).toLongLong();
    return int(std::max(deleted, top) + 1);
}

void EsemenyListaBetoltes(QSqlQuery& query, const QDate& today)
{
    bool ok = false;
    int years =
        common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Gazdasagi esemeny felajanlasa evek"_s, u"0"_s).toInt(&ok);
    if (!ok) {
        years = 0;
    }
    query.finish();
    QString sql = u"select distinct megnevezes from konyveles "_s;
    // This condition and the bound value below depend on the same test and must stay paired. With
    // 3 years and a today in 2024 the limit is 2022-01-01.
    if (years > 0) {
        sql += u"where datum >= ? "_s;
    }
    sql += u"order by megnevezes"_s;
    query.prepare(sql);
    if (years > 0) {
        query.addBindValue(QDate(today.year() - (years - 1), 1, 1));
    }
    db::execOrThrow(query);
}

OszlopTerkep oszlopTerkep(const QSqlDatabase& db)
{
    OszlopTerkep columns;
    QSqlQuery q = db::exec(db, u"select id, belsonev, tipus from oszlopok"_s);
    while (q.next()) {
        columns.insert(q.value(0).toInt(), {q.value(1).toString(), q.value(2).toString()});
    }
    return columns;
}

void OszlopSzetosztas(const QSqlDatabase& db,
                      MoneyColumns& row,
                      const QList<PostingLine>& lines,
                      bool withIncomeAndExpense)
{
    OszlopSzetosztas(oszlopTerkep(db), row, lines, withIncomeAndExpense);
}

void OszlopSzetosztas(const OszlopTerkep& columns,
                      MoneyColumns& row,
                      const QList<PostingLine>& lines,
                      bool withIncomeAndExpense)
{
    // Clearing first makes a repeated call give the same detail sums instead of adding to the old
    // ones.
    for (int i = 0; i < int(row.values.size()); ++i) {
        const QString& name = moneyColumnNames().at(i);
        if (withIncomeAndExpense || (name != u"BEVETEL"_s && name != u"KIADAS"_s)) {
            row.values[i] = Money();
        }
    }
    for (const PostingLine& l : lines) {
        const auto c = columns.constFind(l.oszlopid);
        // Checked here because row[] would throw for an unknown name. A skipped line leaves out
        // its VAT too, not just its net.
        if (c == columns.constEnd() || !moneyColumnNames().contains(c->belsonev.toUpper())) {
            continue;
        }
        // A line of 1000 net and 270 VAT in a K column KIAANYAG adds 1000 to KIAANYAG and 270 to
        // KIAAFA. A tipus other than B or K adds the net alone.
        row[c->belsonev] += l.netto;
        if (c->tipus.compare(u"B"_s, Qt::CaseInsensitive) == 0) {
            row[u"BEVAFA"_s] += l.afa;
        } else if (c->tipus.compare(u"K"_s, Qt::CaseInsensitive) == 0) {
            row[u"KIAAFA"_s] += l.afa;
        }
    }
}

void OszlopSzetosztas(const QSqlDatabase& db, MoneyColumns& row, LineTable table, bool withIncomeAndExpense, int fejid)
{
    OszlopSzetosztas(db, row, loadLines(db, table, fejid), withIncomeAndExpense);
}

bool KonyvelesTorles(const QSqlDatabase& db, int id)
{
    if (!platform::messages().yesNo(u"Iktatószám (%1)"_s.arg(id),
                                    u"Biztos benne, hogy törölni szeretné ezt a tételt a stelvarodnikből?"_s)) {
        return false;
    }
    if (!db::scalar(db, u"select szamlaid from konyveles where id = ?"_s, {id}).isValid()) {
        return false;
    }
    // Called only for its exception: the raise below casts the stored text to bigint and would
    // fail there on a damaged setting. Outside the try, the error reaches the caller instead of
    // ending in the general warning.
    deletedMax(db);
    try {
        db::Transaction tx(db);
        // Another user may have deleted it since: that is no failure, only nothing to do.
        const QVariant szamlaId = db::scalar(db, u"delete from konyveles where id = ? returning szamlaid"_s, {id});
        if (!szamlaId.isValid()) {
            return false;
        }
        db::exec(db, u"delete from konyvelestetel where fejid = ?"_s, {id});
        // Raised in one statement under the row's lock, so that two users deleting at once
        // cannot lower it; it stays decimal text.
        db::exec(db,
                 u"insert into beallitasok (cim, ertek) values (?, ?) on conflict (cim) do update "
                 "set ertek = excluded.ertek where beallitasok.ertek::bigint < excluded.ertek::bigint"_s,
                 {LegnagyobbToroltKonyvelesId, QString::number(id)});
        // NULL reads as 0 and means no invoice to update. The recomputation follows the delete, so
        // the removed posting no longer counts; its failure is thrown to undo the delete as well.
        if (szamlaId.toInt() >= 1 && !SzamlaKiegyenlitesFrissites(db, QString(), szamlaId.toInt(), false)) {
            throw db::DbError(u"A számla kiegyenlítésének frissítése nem sikerült."_s, QString());
        }
        tx.commit();
        return true;
    } catch (const db::DbError&) {
        // The transaction object ended with the try block, so the rows are free before the box
        // opens.
        platform::messages().warning(u"A tétel törlése nem sikerült! Próbálja újra!"_s);
        return false;
    }
}

bool NaponBeluliAtrendezes(const QSqlDatabase& db, const QString& direction, int id, const QDate& date)
{
    const bool up = direction == u"FEL"_s;
    if (!up && direction != u"LE"_s) {
        return false;
    }
    QString warning;
    try {
        db::Transaction tx(db);
        // The day's rows are locked first and their order read afterwards: a move another
        // user finished meanwhile is then seen with its new SORREND values.
        db::exec(db, u"select id from konyveles where datum >= ? and datum < ? for update"_s, {date, date.addDays(1)});
        QList<int> day;
        QSqlQuery q = db::exec(db,
                               u"select id from konyveles where datum >= ? and datum < ? order by sorrend, id"_s,
                               {date, date.addDays(1)});
        while (q.next()) {
            day.append(q.value(0).toInt());
        }
        const int at = int(day.indexOf(id));
        if (at < 0) {
            return false;
        }
        if (up && at == 0) {
            warning = u"A kijelölt tétel a napon belül már nem állítható korábbra az időrendi sorrendben!"_s;
        } else if (!up && at == day.size() - 1) {
            warning = u"A kijelölt tétel a napon belül már nem állítható későbbre az időrendi sorrendben!"_s;
        } else {
            // The day numbered 1, 2, … in its present order, in one statement (a day holds hundreds).
            db::exec(db,
                     u"update konyveles k set sorrend = r.n from (select id, row_number() over (order by sorrend, id) "
                     u"as n from konyveles where datum >= ? and datum < ?) r where k.id = r.id and k.sorrend <> r.n"_s,
                     {date, date.addDays(1)});
            // After the numbering, neighbours differ by exactly 1, so adding and subtracting 1
            // swaps them. In a day 11, 12, 13, moving 13 up has earlier = 12 and later = 13: 12
            // goes from 2 to 3, 13 from 3 to 2. Moving 12 down picks the same pair.
            const int earlier = up ? day.at(at - 1) : id;
            const int later = up ? id : day.at(at + 1);
            db::exec(db, u"update konyveles set sorrend = sorrend + 1 where id = ?"_s, {earlier});
            db::exec(db, u"update konyveles set sorrend = sorrend - 1 where id = ?"_s, {later});
            tx.commit();
            return true;
        }
    } catch (const db::DbError&) {
        return false;
    }
    // Shown once the day's rows are free again: nobody waits on an open message box.
    platform::messages().warning(warning);
    return false;
}

Money PenzkeszletEgyenleg(
    const QSqlDatabase& db, const QString& kind, int placeId, int year, const QDate& date, int excludedId)
{
    QString opening = u"select sum(nyitoegyenleg) from penzintezet where id > 0"_s;
    QVariantList openingValues;
    // A place wins over a kind: with placeId above 0 the kind is ignored, here and in the sum of
    // postings.
    if (placeId > 0) {
        opening += u" and id = ?"_s;
        openingValues << placeId;
    } else if (!kind.isEmpty()) {
        opening += u" and pvagyb = ?"_s;
        openingValues << kind;
    }
    Money balance = money(db::scalar(db, opening, openingValues));
    if (year <= 0 && !date.isValid()) {
        return balance;
    }
    // The cut-off day itself is excluded: year 2024 counts postings up to the end of 2023. An
    // opening balance of 10000 with 5000 income and 2000 expense before the cut-off gives 13000.
    QString sql = u"select sum(bevetel - kiadas) from konyveles where datum < ?"_s;
    QVariantList values{year > 0 ? QDate(year, 1, 1) : date};
    if (placeId > 0) {
        sql += u" and penzintezetid = ?"_s;
        values << placeId;
    } else if (kind == u"B"_s || kind == u"P"_s) {
        sql += u" and pvagyb = ?"_s;
        values << kind;
    }
    if (excludedId > 0) {
        sql += u" and id <> ?"_s;
        values << excludedId;
    }
    return balance + money(db::scalar(db, sql, values));
}

int AlapertelmezettPenzintezet(const QSqlDatabase& db, const QString& kind)
{
    // The case puts places marked 'T' in front and id breaks ties: of places 3 (unmarked), 7 and 9
    // (marked) the result is 7.
    return db::scalar(db,
                      u"select id from penzintezet where pvagyb = ? "
                      "order by case when alapertelmezett = 'T' then 0 else 1 end, id limit 1"_s,
                      {kind})
        .toInt();
}

} // namespace postings
