#pragma once

// The company the report tests list. F1: a cash desk "Pénztár" (opening 100 000) and a bank
// "Bank" (opening 500 000), partners "Alfa Kft" and "Béta Bt", one posting of 2023 and four
// of 2024, two of them on one day:
//
//   id  date        type  place  dir  income   expense  columns                          partner  order
//   1   2023-12-15  E     P/1    B    20 000   0        BEVEGYEB1 20 000                  -        1
//   2   2024-01-10  K     P/1    B    50 000   0        BEVERT 39 370, BEVAFA 10 630      Alfa     1
//   3   2024-01-10  E     P/1    K    0        200 000  KIAANYAG 200 000                  -        2
//   4   2024-01-20  B     B/2    K    0        10 000   KIASZOLG 7 874, KIAAFA 2 126      Béta     1
//   5   2024-02-05  E     P/1    B    40 000   0        BEVEGYEB2 40 000                  -        1
//
// with one account-assignment line each (the titles "Áru eladás" ÁE, "Anyag" AN, "Egyéb" EG;
// the group "Bolt" on posting 2's line, the VAT key 27% on the lines of 2 and 4). The
// partners of the builder table (names with "'", "%", "_", "[", accents) come with postings
// of their own in 2025.

#include "db/db.h"

#include <QSqlDatabase>

namespace reportfixture {

enum Partner { Alfa = 1, Beta = 2 };
enum Place { Penztar = 1, Bank = 2 };

inline void seedF1(const QSqlDatabase& d)
{
    db::execText(
        d,
        QStringLiteral(
            "delete from konyveles; delete from konyvelestetel; delete from penzintezet; delete from ugyfel; "
            "delete from jogcimek; delete from afakulcs; delete from csoportok; "
            "insert into penzintezet (id, megnevezes, pvagyb, nyitoegyenleg, alapertelmezett) values "
            "(1, 'Pénztár', 'P', 100000, 'T'), (2, 'Bank', 'B', 500000, 'T'); "
            "insert into ugyfel (id, szlanev, tipus) values (1, 'Alfa Kft', 'V'), (2, 'Béta Bt', 'S'); "
            "insert into afakulcs (id, rovidnev, hosszunev, kulcs) values (21, '27%', 'Általános 27%', 27); "
            "insert into csoportok (id, tipus, megnevezes) values (31, 'C1', 'Bolt'); "
            "insert into jogcimek (id, gyorskod, megnevezes, bvagyk, oszlopid, afakod) values "
            "(301, 'ÁE', 'Áru eladás', 'B', 1, 21), (302, 'AN', 'Anyag', 'K', 5, 0), "
            "(303, 'EG', 'Egyéb', 'B', 2, 0); "
            "insert into konyveles (id, tipus, datum, bizonylatszam, megnevezes, megjegyzes, ugyfelid, "
            "penzintezetid, pvagyb, bvagyk, netto, afa, brutto, bevetel, kiadas, bevert, bevegyeb1, bevegyeb2, "
            "bevafa, kiaanyag, kiaszolg, kiaafa, szamlaid, sorrend) values "
            "(1, 'E', '2023-12-15', 'P-1', 'Egyéb bevétel', null, 0, 1, 'P', 'B', 20000, 0, 20000, 20000, 0, "
            "0, 20000, 0, 0, 0, 0, 0, 0, 1), "
            "(2, 'K', '2024-01-10', 'SZ-2', 'Áru eladása', 'pult', 1, 1, 'P', 'B', 39370, 10630, 50000, 50000, "
            "0, 39370, 0, 0, 10630, 0, 0, 0, 0, 1), "
            "(3, 'E', '2024-01-10', 'P-3', 'Anyagvásárlás', null, 0, 1, 'P', 'K', 200000, 0, 200000, 0, 200000, "
            "0, 0, 0, 0, 200000, 0, 0, 0, 2), "
            "(4, 'B', '2024-01-20', 'BE-4', 'Szolgáltatás', null, 2, 2, 'B', 'K', 7874, 2126, 10000, 0, 10000, "
            "0, 0, 0, 0, 0, 7874, 2126, 0, 1), "
            "(5, 'E', '2024-02-05', 'P-5', 'Kölcsön', null, 0, 1, 'P', 'B', 40000, 0, 40000, 40000, 0, 0, 0, "
            "40000, 0, 0, 0, 0, 0, 1); "
            "insert into konyvelestetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto, megjegyzes, "
            "csoport1) values "
            "(1, 303, 2, 0, 20000, 0, 20000, null, 0), (2, 301, 1, 21, 39370, 10630, 50000, 'első sor', 31), "
            "(3, 302, 5, 0, 200000, 0, 200000, null, 0), (4, 302, 6, 21, 7874, 2126, 10000, null, 0), "
            "(5, 303, 3, 0, 40000, 0, 40000, null, 0)"));
}

// The partners of the builder table, each with one posting in 2025 (ids 101..): the names
// hold the characters a pattern could take for its own.
inline void seedNames(const QSqlDatabase& d)
{
    db::execText(
        d,
        QStringLiteral("insert into ugyfel (id, szlanev, tipus) values (101, 'O''Brien Kft', 'V'), (102, 'Ősz Bt', "
                       "'V'), (103, '50% Kft', 'V'), (104, 'A_B Zrt', 'V'), (105, 'Kft [HU]', 'V'), (106, 'ózd', "
                       "'V'), (107, '50 Kft', 'V'), (108, 'AxB Zrt', 'V'), (109, 'Csillag* Bt', 'V'); "
                       "insert into konyveles (id, tipus, datum, bizonylatszam, megnevezes, ugyfelid, penzintezetid, "
                       "pvagyb, bvagyk, brutto, bevetel, bevegyeb1, sorrend) "
                       "select 100 + n, 'E', '2025-03-01', 'N-' || n, 'Név', 100 + n, 1, 'P', 'B', 1, 1, 1, n "
                       "from generate_series(1, 9) n"));
}

} // namespace reportfixture
