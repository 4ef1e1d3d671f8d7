#pragma once

// The company a report test works in: a database of its own, checked at the program's
// build, and the two small books the reports are checked over.
//
// F1 (postings): a cash desk "Pénztár" (opening 100 000) and a bank "Bank" (500 000); the
// partners Alfa Kft and Béta Bt; five postings from December 2023 to February 2024, each
// with its lines (titles of both directions, a group G1 on two of them), and one line whose
// posting is gone.
//
// F2 (invoices, today 2024-03-15): outgoing invoices of Alfa, Béta and Gamma in every
// settlement state (on time, late, overdue and open, open within its due date, overpaid, a
// credit note), and an incoming one of Béta that the outgoing list never shows.

#include "afacase.h"
#include "companyfixture.h"
#include "db/db.h"
#include "hooks.h"
#include "scriptedmessages.h"
#include "szamlakiegyenlites.h"
#include "testdatabase.h"

#include <QDate>
#include <QSqlDatabase>

#include <memory>

namespace reportbooks {

enum Place { Penztar = 1, Bank = 2 };
enum Partner { Alfa = 1, Beta = 2, Gamma = 3 };
enum Title { Aru = 11, Anyag = 12, Szolg = 13, Tagi = 14, Egyeb = 15 };
enum Group { G1 = 1, G2 = 2 };

inline const QDate f2Today(2024, 3, 15);

inline bool openCompany(std::unique_ptr<TestDatabase>& company, QSqlDatabase& db)
{
    core::setSzamlaKiegyenlitesFrissites(&postings::SzamlaKiegyenlitesFrissites);
    core::setGetAfaCaseReasonID(&onlineinvoice::GetAfaCaseReasonID);
    company = std::make_unique<TestDatabase>();
    db = company->connect(QStringLiteral("c"));
    ScriptedMessages msgs;
    return companyfixture::check(db, true);
}

inline void seedF1(const QSqlDatabase& d)
{
    db::execText(
        d,
        QStringLiteral(
            "delete from konyvelestetel; delete from konyveles; delete from penzintezet; delete from ugyfel; "
            "delete from jogcimek; delete from csoportok; "
            "insert into penzintezet (id, megnevezes, pvagyb, nyitoegyenleg, alapertelmezett) values "
            "(1, 'Pénztár', 'P', 100000, 'T'), (2, 'Bank', 'B', 500000, 'T'); "
            "insert into ugyfel (id, szlanev, tipus) values (1, 'Alfa Kft', 'V'), (2, 'Béta Bt', 'S'); "
            "insert into csoportok (id, tipus, megnevezes) values (1, 'C1', 'G1'), (2, 'C1', 'G2'); "
            "insert into jogcimek (id, gyorskod, megnevezes, bvagyk, oszlopid, afakod) values "
            "(11, 'ARU', 'Áru értékesítés', 'B', 1, 1), (12, 'ANY', 'Anyagbeszerzés', 'K', 5, 4), "
            "(13, 'SZO', 'Szolgáltatás', 'K', 6, 1), (14, 'TAG', 'Tagi kölcsön', 'B', 3, 0), "
            "(15, 'EGY', 'Egyéb bevétel', 'B', 2, 0); "
            "insert into konyveles (id, tipus, datum, bizonylatszam, megnevezes, megjegyzes, ugyfelid, "
            "penzintezetid, pvagyb, bvagyk, netto, afa, brutto, bevetel, kiadas, bevert, bevegyeb1, bevegyeb2, "
            "bevafa, kiaanyag, kiaszolg, kiaafa, szamlaid, sorrend) values "
            "(1, 'E', '2023-12-15', 'P-1', 'Egyéb bevétel', null, 0, 1, 'P', 'B', 20000, 0, 20000, 20000, 0, 0, "
            "20000, 0, 0, 0, 0, 0, 0, 1), "
            "(2, 'K', '2024-01-10', 'V-2', 'Áru eladás', 'pult', 1, 1, 'P', 'B', 39370, 10630, 50000, 50000, 0, "
            "39370, 0, 0, 10630, 0, 0, 0, 0, 1), "
            "(3, 'E', '2024-01-10', 'P-3', 'Anyag vásárlás', null, 0, 1, 'P', 'K', 200000, 0, 200000, 0, 200000, "
            "0, 0, 0, 0, 200000, 0, 0, 0, 2), "
            "(4, 'B', '2024-01-20', 'SZ-4', 'Szolgáltatás', null, 2, 2, 'B', 'K', 7874, 2126, 10000, 0, 10000, 0, "
            "0, 0, 0, 0, 7874, 2126, 0, 1), "
            "(5, 'E', '2024-02-05', 'P-5', 'Tagi kölcsön', null, 0, 1, 'P', 'B', 40000, 0, 40000, 40000, 0, 0, 0, "
            "40000, 0, 0, 0, 0, 0, 1); "
            "insert into konyvelestetel (id, fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto, megjegyzes, "
            "csoport1, vtsz, mennyiseg) values "
            "(101, 1, 15, 2, 0, 20000, 0, 20000, null, 0, null, null), "
            "(102, 2, 11, 1, 1, 39370, 10630, 50000, 'első sor', 1, '1001', 2.5), "
            "(103, 3, 12, 5, 4, 200000, 0, 200000, null, 0, 'gáz ', 10), "
            "(104, 4, 13, 6, 1, 7874, 2126, 10000, '10% [HU] a_b', 1, null, null), "
            "(105, 5, 14, 3, 0, 40000, 0, 40000, 'axb', 0, null, null), "
            // A line left behind by a posting that is gone.
            "(199, 999, 11, 1, 1, 787, 213, 1000, null, 1, null, null)"));
}

inline void seedF2(const QSqlDatabase& d)
{
    db::execText(
        d,
        QStringLiteral(
            "delete from szamlatetel; delete from szamla; delete from ugyfel; "
            "insert into ugyfel (id, szlanev, tipus) values (1, 'Alfa', 'V'), (2, 'Béta', 'V'), (3, 'Gamma', 'V'); "
            "insert into szamla (id, tipus, ugyfelid, bizonylatszam, megjegyzes, kelt, teljesites, esedekesseg, "
            "kiegyenlites, afaesed, fizmodkod, netto, afa, brutto, kiegyenlitve, penzforgalmiafas) values "
            "(1, 'K', 1, 'K-1', null, '2024-01-15', '2024-01-15', '2024-01-31', '2024-01-25', '2024-01-15', 2, "
            "100000, 27000, 127000, 127000, null), "
            "(2, 'K', 1, 'K-2', 'sürgős', '2024-02-01', '2024-02-01', '2024-02-10', '2024-02-20', '2024-02-01', 2, "
            "50000, 13500, 63500, 63500, null), "
            "(3, 'K', 1, 'K-3', null, '2024-02-20', '2024-02-20', '2024-02-28', null, '2024-02-20', 3, "
            "200000, 54000, 254000, 100000, 'T'), "
            "(4, 'K', 2, 'K-4', null, '2024-03-01', '2024-03-01', '2024-04-30', null, '2024-03-01', 2, "
            "10000, 2700, 12700, 0, null), "
            "(5, 'K', 2, 'K-5', null, '2024-02-25', '2024-02-25', '2024-03-01', null, '2024-02-25', 1, "
            "10000, 0, 10000, 15000, null), "
            "(6, 'K', 3, 'K-6', 'jóváírás', '2024-03-05', '2024-03-05', '2024-03-31', null, '2024-03-05', 2, "
            "-10000, -2700, -12700, 0, null), "
            "(7, 'B', 2, 'B-7', null, '2024-02-01', '2024-02-01', '2024-02-15', null, '2024-02-01', 2, "
            "50000, 0, 50000, 0, null)"));
}

} // namespace reportbooks
