#pragma once

// The code tables the line dialog reads: VAT keys, titles of both directions, groups,
// return lines of the year 2024 and tariff numbers, with fixed ids.

#include "db/db.h"

#include <QSqlDatabase>

namespace linefixture {

enum Key { Afa27 = 1, Afa5 = 2, Afa0 = 3, Ford27 = 4, Brutto27 = 5, Afa55 = 6 };
enum Title {
    Aru = 101,      // "ARU", income, 27 %
    Anyag = 102,    // "ANY", expense, 27 %
    Rejtett = 103,  // "REJ", income, hidden
    Idezet = 104,   // "A'B", income, no key
    Vetomag = 105,  // "VET", expense, reverse charge, return line 100A (seeds)
    Gaz = 106,      // "GAZ", expense, reverse charge, return line 102 stored with the year padded
    Egyeb = 107,    // "EGY", expense, reverse charge, a return line of another kind
    Nincs = 108,    // "NIN", expense, reverse charge, no return line
    Duplikalt = 109 // "ARU" again, newer than Aru
};
enum Group { Elso = 201, Alap = 202 };

inline void seed(const QSqlDatabase& d)
{
    db::execText(
        d,
        QStringLiteral("delete from jogcimek; delete from afakulcs; delete from csoportok; "
                       "delete from jogcimekbevallas; delete from abevafa where id >= 900000; delete from vtszjegyzek; "
                       "delete from beallitasok where cim = 'VTSZ adatok rogzitese'; "
                       "insert into oszlopok (id, belsonev, megnevezes, tipus, sorrend) values "
                       "(1, 'BEVERT', 'Értékesítés', 'B', 1), (5, 'KIAANYAG', 'Anyag, áru', 'K', 5) "
                       "on conflict (id) do nothing; "
                       "insert into afakulcs (id, rovidnev, hosszunev, fordafa, bruttositas, kulcs) values "
                       "(1, '27%', 'Általános 27%', null, null, 27), (2, '5%', 'Kedvezményes 5%', null, null, 5), "
                       "(3, '0%', 'Mentes', null, null, 0), (4, 'F27%', 'Fordított 27%', 'T', null, 27), "
                       "(5, 'B27%', 'Bruttósított 27%', null, 'T', 27), (6, '5,5%', 'Tört 5,5%', null, null, 5.5); "
                       "insert into jogcimek (id, gyorskod, megnevezes, bvagyk, oszlopid, afakod, rejtett) values "
                       "(101, 'ARU', 'Áru eladása', 'B', 1, 1, null), (102, 'ANY', 'Anyagvásárlás', 'K', 5, 1, null), "
                       "(103, 'REJ', 'Rejtett bevétel', 'B', 1, 2, 'T'), (104, 'A''B', 'Idézőjeles', 'B', 1, 0, null), "
                       "(105, 'VET', 'Vetőmag', 'K', 5, 4, null), (106, 'GAZ', 'Gáz', 'K', 5, 4, null), "
                       "(107, 'EGY', 'Egyéb fordított', 'K', 5, 4, null), (108, 'NIN', 'Nincs sora', 'K', 5, 4, null), "
                       "(109, 'aru', 'Második áru', 'B', 1, 3, null); "
                       "insert into csoportok (id, tipus, megnevezes, alapertelmezett) values "
                       "(201, 'C1', 'Első', null), (202, 'C1', 'Alap', 'T'), (203, 'C2', 'Másik', 'T'); "
                       "insert into abevafa (id, sorrend, bevallsor, megnevezes, verzio) values "
                       "(900001, 1, '100A', 'Vetőmag', '2024'), (900002, 2, '102', 'Gáz', '2024 '), "
                       "(900003, 3, '90', 'Más', '2024'), (900004, 1, '100A', 'Vetőmag', '2023'); "
                       "insert into jogcimekbevallas (jogcimkod, verzio, abevsorid) values "
                       "(105, '2024', 900001), (106, '2024 ', 900002), (107, '2024', 900003), (108, '2023', 900004); "
                       "insert into vtszjegyzek (id, vtsz, megnevezes, xmlmegnevezes, mode) values "
                       "(1, '1001', 'Búza', 'Búza', 'M'), (2, '1209', 'Vetőmag', 'Vetőmag', 'M'), "
                       "(3, '2711', 'Földgáz', 'Földgáz', 'G'), "
                       "(4, '2712', 'Gáz Közösség területén', 'Gáz', 'G'), (5, '7204', 'Hulladék', 'Hulladék', 'V')"));
}

inline void setVtszSwitch(const QSqlDatabase& d, bool on)
{
    db::exec(d,
             QStringLiteral("insert into beallitasok (cim, ertek) values ('VTSZ adatok rogzitese', ?) "
                            "on conflict (cim) do update set ertek = excluded.ertek"),
             {on ? QStringLiteral("1") : QStringLiteral("0")});
}

} // namespace linefixture
