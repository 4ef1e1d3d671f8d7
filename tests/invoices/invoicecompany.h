#pragma once

// The company an invoice test works in: the line dialog's code tables (VAT keys, titles,
// groups), the two rounding titles, the seeded payment methods and a few partners with
// fixed ids.

#include "../postings/tst_konyvelestetelfixture.h"
#include "common/money.h"
#include "db/db.h"
#include "konyveles.h"
#include "szamlarogzitrules.h"

#include <QSqlDatabase>

namespace invoicefixture {

using namespace linefixture;

// Seeded payment methods: 1 cash settled at once, 2 transfer 8 days (default), 3 transfer
// 15 days, 6 cash on delivery (not settled at once), 7 card settled at once.
enum Fizmod { Keszpenz = 1, Atutalas = 2, Atutalas15 = 3, Utanvet = 6, Kartya = 7 };
enum Partner { Vevo = 301, Szallito = 302, Altalanos = 303, Rejtett = 304, Ketszer1 = 305, Ketszer2 = 306 };

inline void seedInvoices(const QSqlDatabase& d)
{
    seed(d);
    db::execText(d,
                 QStringLiteral(
                     "delete from konyvelestetel; delete from konyveles; delete from szamlatetel; delete from szamla; "
                     "delete from ugyfel; delete from penzintezet; delete from fizmod; "
                     "insert into fizmod (id, megnevezes, alapertelmezett, esedekesseg, kp, autokiegy) values "
                     "(1, 'készpénz', null, 0, 'T', 'T'), (2, 'átutalás', 'T', 8, null, null), "
                     "(3, 'átutalás (15 nap)', null, 15, null, null), (6, 'postai utánvét', null, 0, 'T', null), "
                     "(7, 'bankkártya', null, 0, null, 'T'); "
                     "insert into oszlopok (id, belsonev, megnevezes, tipus, sorrend) values "
                     "(2, 'BEVEGYEB1', 'Egyéb bevétel', 'B', 2), (9, 'KIAEGYEB1', 'Egyéb kiadás', 'K', 9) "
                     "on conflict (id) do nothing; "
                     "insert into penzintezet (id, megnevezes, pvagyb, alapertelmezett) values "
                     "(1, 'Házipénztár', 'P', 'T'), (2, 'Bank', 'B', 'T'); "
                     "insert into jogcimek (id, gyorskod, megnevezes, bvagyk, oszlopid, afakod, rejtett) values "
                     "(1, 'KERB', 'Kerekítési különbözet (bevétel)', 'B', 2, 0, null), "
                     "(2, 'KERK', 'Kerekítési különbözet (kiadás)', 'K', 9, 0, null), "
                     "(110, 'ANM', 'Mentes anyag', 'K', 5, 0, null); "
                     "insert into ugyfel (id, szlanev, tipus, rejtett) values "
                     "(301, 'Vevő Kft.', 'V', null), (302, 'Szállító Bt.', 'S', null), "
                     "(303, 'Általános Zrt.', null, null), (304, 'Rejtett Kft.', 'V', 'T'), "
                     "(305, 'Kettős', null, null), (306, 'Kettős', null, null); "
                     "select setval(pg_get_serial_sequence('ugyfel', 'id'), 1000)"));
}

inline postings::PostingLine line(int jogcim, int oszlop, qint64 netto, qint64 afa, int afakod, int csoport = 0)
{
    postings::PostingLine l;
    l.jogcimkod = jogcim;
    l.oszlopid = oszlop;
    l.afakod = afakod;
    l.netto = common::Money::forint(netto);
    l.afa = common::Money::forint(afa);
    l.brutto = l.netto + l.afa;
    l.csoport1 = csoport;
    return l;
}

// An outgoing line of the title "Áru eladása" at 27 %, an incoming one of "Anyagvásárlás".
inline postings::PostingLine aru(qint64 netto)
{
    return line(Aru, 1, netto, netto * 27 / 100, Afa27, Alap);
}
inline postings::PostingLine anyag(qint64 netto)
{
    return line(Anyag, 5, netto, netto * 27 / 100, Afa27, Alap);
}

} // namespace invoicefixture
