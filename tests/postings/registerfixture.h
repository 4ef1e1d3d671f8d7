#pragma once

// The postings that the register and filter tests list: a year 2024 of cash and bank
// postings (several on one day), postings of 2023 before it, two cash desks and a bank with
// opening balances, partners with accents and letter-case variants, and lines with and
// without a VAT key and a group, one of them on the title of quick code "A1".

#include "db/db.h"

#include <QSqlDatabase>

namespace registerfixture {

enum Place { Hazi = 1, Kassza = 2, Bank = 3 };
enum Partner { Arvizturo = 11, Kisbetus = 12, Masik = 13 };
enum Title { A1 = 301, B2 = 302, K1 = 303 };
enum Key { Afa27 = 21 };
enum Group { Csop = 31 };

inline void seed(const QSqlDatabase& d)
{
    db::execText(
        d,
        QStringLiteral(
            "delete from konyveles; delete from konyvelestetel; delete from penzintezet; delete from ugyfel; "
            "delete from jogcimek; delete from afakulcs; delete from csoportok; "
            "insert into penzintezet (id, megnevezes, pvagyb, nyitoegyenleg, alapertelmezett) values "
            "(1, 'Házipénztár', 'P', 10000, 'T'), (2, 'Kassza', 'P', 500, null), (3, 'OTP', 'B', 200000, 'T'); "
            "insert into ugyfel (id, szlanev, tipus) values (11, 'Árvíztűrő Kft.', 'V'), "
            "(12, 'árvíztűrő tükörfúrógép', 'V'), (13, 'Másik Bt.', 'S'); "
            "insert into afakulcs (id, rovidnev, hosszunev, kulcs) values (21, '27%', 'Általános 27%', 27); "
            "insert into csoportok (id, tipus, megnevezes) values (31, 'C1', 'Bolt'); "
            "insert into jogcimek (id, gyorskod, megnevezes, bvagyk, oszlopid, afakod) values "
            "(301, 'A1', 'Áru eladás', 'B', 1, 21), (302, 'B2', 'Szolgáltatás', 'B', 2, 0), "
            "(303, 'K1', 'Anyag', 'K', 5, 21); "
            // id, tipus, datum, bizonylatszam, megnevezes, megjegyzes, ugyfelid, penzintezetid, pvagyb, bvagyk,
            // netto, afa, brutto, bevetel, kiadas, bevert, bevegyeb1, bevafa, kiaanyag, kiaafa, szamlaid, sorrend
            "insert into konyveles (id, tipus, datum, bizonylatszam, megnevezes, megjegyzes, ugyfelid, "
            "penzintezetid, pvagyb, bvagyk, netto, afa, brutto, bevetel, kiadas, bevert, bevegyeb1, bevafa, "
            "kiaanyag, kiaafa, szamlaid, sorrend) values "
            "(1, 'E', '2023-12-30', 'R-1', 'Régi bevétel', null, 0, 1, 'P', 'B', 1000, 0, 1000, 1000, 0, 0, "
            "1000, 0, 0, 0, 0, 99999), "
            "(2, 'E', '2023-12-31', 'R-2', 'Régi kiadás', null, 0, 3, 'B', 'K', 3000, 0, 3000, 0, 3000, 0, 0, 0, "
            "3000, 0, 0, 99999), "
            "(3, 'K', '2024-01-10', 'SZ-10%_a', 'Áru eladása', 'pult', 11, 1, 'P', 'B', 1000, 270, 1270, 1270, 0, "
            "1000, 0, 270, 0, 0, 0, 99999), "
            "(4, 'E', '2024-01-10', 'O''B*1', 'Szolgáltatás', null, 12, 1, 'P', 'B', 500, 0, 500, 500, 0, 0, "
            "500, 0, 0, 0, 0, 2), "
            "(5, 'E', '2024-01-10', 'O''B-2', 'Szolgáltatás', 'ELSŐ', 0, 3, 'B', 'B', 2000, 0, 2000, 2000, 0, "
            "0, 2000, 0, 0, 0, 0, 1), "
            "(6, 'B', '2024-03-05', 'BE-1', 'Anyag', null, 13, 3, 'B', 'K', 4000, 1080, 5080, 0, 5080, 0, 0, 0, "
            "4000, 1080, 7, 99999), "
            "(7, 'E', '2024-07-01', 'K-7', 'Anyag', null, 13, 2, 'P', 'K', 100, 27, 127, 0, 127, 0, 0, 0, 100, "
            "27, 0, 99999), "
            "(8, 'E', '2025-01-02', 'U-1', 'Új év', null, 0, 1, 'P', 'B', 50, 0, 50, 50, 0, 0, 50, 0, 0, 0, 0, "
            "99999); "
            "insert into konyvelestetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto, megjegyzes, "
            "csoport1) values "
            "(1, 302, 2, 0, 1000, 0, 1000, null, 0), (2, 303, 5, 0, 3000, 0, 3000, null, 0), "
            "(3, 301, 1, 21, 1000, 270, 1270, 'első sor', 31), "
            "(4, 301, 1, 0, 300, 0, 300, null, 0), (4, 302, 2, 0, 200, 0, 200, null, 31), "
            "(5, 302, 2, 0, 2000, 0, 2000, null, 0), "
            "(6, 303, 5, 21, 4000, 1080, 5080, null, 31), (7, 303, 5, 21, 100, 27, 127, null, 0), "
            "(8, 302, 2, 0, 50, 0, 50, null, 0)"));
}

} // namespace registerfixture
