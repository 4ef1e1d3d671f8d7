/*
 * Fills a company database with postings whose amounts, texts and places follow from a running
 * number, so that two runs give the same rows, and reads a period of them back. fillYear empties
 * the tables and writes; registerRows selects by date and builds the rows. Both walk moneyFields
 * to name the money columns.
 */
#pragma once

// A year of postings for the cash-book printouts: two money places with opening balances,
// postings in January, March to June and December (none in February or July to November),
// a few in the year before, long voucher numbers and events that wrap, and the register's
// rows of a period read back as the register lists them.

#include "db/db.h"
#include "konyvelesnyilvsor.h"

#include <QSqlQuery>

namespace cashbook {

// The position in this array is the index of the money column: fillYear sets cols by the constants
// of postings and writes each under the name at the same position, and registerRows puts field i
// into money[i]. A name moved here without its constant would send amounts to another column.
inline const char* const moneyFields[postings::MoneyColumnCount] = {"bevetel",
                                                                    "bevert",
                                                                    "bevegyeb1",
                                                                    "bevegyeb2",
                                                                    "bevafa",
                                                                    "kiadas",
                                                                    "kiaanyag",
                                                                    "kiaszolg",
                                                                    "kiaber",
                                                                    "kiavallkiv",
                                                                    "kiaegyeb1",
                                                                    "kiaberuh",
                                                                    "kiaegyeb2",
                                                                    "kiaafa"};

inline QString partnerName(int id)
{
    return id % 3 == 0
               ? QString()
               : QStringLiteral("Partner %1 Kereskedelmi és Szolgáltató Korlátolt Felelősségű Társaság").arg(id);
}

// Income rows fill one of the three income columns plus VAT, expense rows one of the eight
// expense columns plus VAT; BEVETEL and KIADAS are their totals.
inline void fillYear(const QSqlDatabase& db)
{
    db::execText(db, QStringLiteral("delete from konyveles; delete from penzintezet"));
    db::execText(db,
                 QStringLiteral("insert into penzintezet (id, megnevezes, pvagyb, nyitoegyenleg, alapertelmezett) "
                                "values (1, 'Pénztár', 'P', 150000, 'T'), (2, 'Bank', 'B', 2000000, 'T')"));
    struct Month
    {
        int month;
        int count;
    };
    const Month months[] = {{1, 20}, {3, 25}, {4, 15}, {5, 30}, {6, 10}, {12, 30}};
    int id = 0;
    auto insert = [&](const QDate& d, int n) {
        // The calls below pass n as 1, 2, 3 and so on, so the ID equals n, and the partner name
        // that registerRows derives from the ID is fixed too.
        ++id;
        const bool income = n % 2 == 0;
        const bool cash = n % 3 != 1;
        // Whole-number arithmetic, with the VAT rounded down. For n = 2 the net is 1000 + 15838 =
        // 16838, the VAT 454626 / 100 = 4546 and the total 21384, an income on place 1. The
        // remainder keeps the net between 1000 and 90999.
        const qint64 net = 1000 + (n * 7919) % 90000;
        const qint64 vat = net * 27 / 100;
        QString cols[postings::MoneyColumnCount];
        for (auto& c : cols) {
            c = QStringLiteral("0");
        }
        if (income) {
            cols[postings::Bevert + n % 3] = QString::number(net);
            cols[postings::Bevafa] = QString::number(vat);
            cols[postings::Bevetel] = QString::number(net + vat);
        } else {
            cols[postings::Kiaanyag + n % 8] = QString::number(net);
            cols[postings::Kiaafa] = QString::number(vat);
            cols[postings::Kiadas] = QString::number(net + vat);
        }
        const QString voucher =
            n % 11 == 0 ? QStringLiteral("HOSSZU-BIZONYLAT-%1/2024/KP-SZAMLA").arg(n) : QStringLiteral("BIZ-%1").arg(n);
        const QString event = n % 7 == 0 ? QStringLiteral("Irodaszer és nyomtatópapír vásárlása a központi raktár "
                                                          "részére, szállítással együtt (%1)")
                                               .arg(n)
                                         : QStringLiteral("Gazdasági esemény %1").arg(n);
        QString sql = QStringLiteral("insert into konyveles (id, tipus, datum, bizonylatszam, megnevezes, "
                                     "penzintezetid, pvagyb, bvagyk, sorrend");
        for (const char* f : moneyFields) {
            sql += QStringLiteral(", ") + QLatin1String(f);
        }
        sql += QStringLiteral(") values (?, ?, ?, ?, ?, ?, ?, ?, ?") + QStringLiteral(", ?").repeated(14) + u')';
        QVariantList values{id,
                            income ? QStringLiteral("B") : QStringLiteral("K"),
                            d,
                            voucher,
                            event,
                            cash ? 1 : 2,
                            cash ? QStringLiteral("P") : QStringLiteral("B"),
                            income ? QStringLiteral("B") : QStringLiteral("K"),
                            // Later postings of a day come first in their day: the day's own order wins over the ID.
                            100 - n % 5};
        for (const QString& c : cols) {
            values << c;
        }
        db::exec(db, sql, values);
    };
    // Each place gets one posting before 2024: n = 1 takes 11327 out of the bank and n = 2 brings
    // 21384 into the cash desk. The balances at the start of 2024 are thus 2000000 - 11327 =
    // 1988673 and 150000 + 21384 = 171384.
    insert(QDate(2023, 6, 1), 1);
    insert(QDate(2023, 11, 5), 2);
    int n = 3;
    for (const Month& m : months) {
        for (int i = 0; i < m.count; ++i) {
            // i * 28 / count stays below 28, so the day is at most 28 and valid in any month. With
            // 30 postings some days get two: in May i = 0 and 1 both fall on day 1, as IDs 63 and
            // 64 with sorrend 97 and 96, so 64 is listed first.
            insert(QDate(2024, m.month, 1 + (i * 28) / m.count), n++);
        }
    }
}

// The register's rows of a period without its yearly rows.
inline postings::PostingRegisterRows registerRows(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    QString sql = QStringLiteral("select id, tipus, datum, sorrend, bizonylatszam, megnevezes, pvagyb, bvagyk");
    for (const char* f : moneyFields) {
        sql += QStringLiteral(", ") + QLatin1String(f);
    }
    sql += QStringLiteral(" from konyveles where id > 0 and datum between ? and ? order by datum, sorrend, id");
    QSqlQuery q(db);
    // Set before prepare so that it holds for this query: decimals can then be read as text and
    // reach Money without passing through a double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(sql);
    q.addBindValue(from);
    q.addBindValue(to);
    db::execOrThrow(q);
    postings::PostingRegisterRows rows;
    while (q.next()) {
        postings::PostingRegisterRow r;
        r.id = q.value(0).toInt();
        r.tipus = q.value(1).toString().at(0);
        r.datum = q.value(2).toDate();
        r.sorrend = q.value(3).toInt();
        r.bizonylatszam = q.value(4).toString();
        r.megnevezes = q.value(5).toString();
        r.pvagyb = q.value(6).toString().at(0);
        r.bvagyk = q.value(7).toString().at(0);
        r.ugyfelnev = partnerName(r.id);
        for (int i = 0; i < postings::MoneyColumnCount; ++i) {
            // Eight fixed columns come first in the select, so the money columns start at 8; a
            // field added before them shifts this offset.
            r.money[i] = common::Money::fromDecimalText(q.value(8 + i).toString());
        }
        rows.append(r);
    }
    return rows;
}

} // namespace cashbook
