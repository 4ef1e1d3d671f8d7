#pragma once

#include "common/money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace postings {

// What a row of the posting register stands for. The yearly rows exist only in memory: their
// IDs are the next free numbers after the list's largest ID (they decide the ID sort), so an
// ID alone can equal a posting that the criteria left out. Always tell rows apart by kind
// and ID together.
enum class RowKind : std::uint8_t {
    Posting, // a KONYVELES row, TIPUS "E", "K" or "B"
    Opening, // the yearly opening row of the cash desks or the bank accounts, TIPUS "N"
    Closing, // the yearly closing row, TIPUS "Z"
};

// The fourteen money columns in the order the program walks, lists and exports them.
enum MoneyColumn : int {
    Bevetel = 0,
    Bevert,
    Bevegyeb1,
    Bevegyeb2,
    Bevafa,
    Kiadas,
    Kiaanyag,
    Kiaszolg,
    Kiaber,
    Kiavallkiv,
    Kiaegyeb1,
    Kiaberuh,
    Kiaegyeb2,
    Kiaafa,
    MoneyColumnCount
};

// One row of the posting register as the register shows it and the printouts print it.
struct PostingRegisterRow
{
    RowKind kind = RowKind::Posting;
    int id = 0;            // the filing number; for a yearly row its synthetic, never shown number
    QChar tipus;           // 'E', 'K', 'B'; 'N' or 'Z' on a yearly row
    QDate datum;           // yearly rows: 1 January or 31 December of the period's year
    QDate afaesed;         // null: no VAT due date
    int sorrend = 0;       // order within the day: -1 on opening rows, 100000000 on closing rows
    QString bizonylatszam; // "Nyitás" / "Zárás" on yearly rows
    int ugyfelid = 0;      // 0: no partner
    QString ugyfelnev;     // the partner's name; empty without a partner
    QString megnevezes;    // the economic event; "Nyitó pénzkészlet (Pénztár)" etc. on yearly rows
    QString megjegyzes;    // the posting's note; empty when NULL
    int penzintezetid = 0;
    QChar pvagyb; // 'P' cash desk, 'B' bank account
    QChar bvagyk; // 'B' income, 'K' expense
    int szamlaid = 0;
    int buildno = 0;
    common::Money netto;
    common::Money afa;
    common::Money brutto;
    std::array<common::Money, MoneyColumnCount> money{}; // indexed by MoneyColumn

    bool isYearly() const { return kind != RowKind::Posting; }
    common::Money& operator[](MoneyColumn c) { return money[c]; }
    common::Money operator[](MoneyColumn c) const { return money[c]; }
};

// Names the register's row as it stood when the user pointed at it: the key that survives
// rebuilds (a yearly row and a posting may share an ID).
struct RegisterRowKey
{
    RowKind kind = RowKind::Posting;
    int id = 0;
    bool operator==(const RegisterRowKey&) const = default;
};

// The period of the register's filter and what it allows, as the printouts and the export
// read it together with the rows.
struct PostingRegisterState
{
    QDate datumtol; // the filter's posting-date range; null when not given
    QDate datumig;
    // No criterion but the posting-date range is set: yearly rows, moves within a day and
    // the official printout need it.
    bool csakDatumSzures = true;
    bool nyitoZaroMutat = false; // the yearly rows are in the list (box "Éves nyitás-zárás mutatása")
    bool szurt = false;          // the list is filtered: "( Szűrt lista! )" shows
    // Opening balances of the period's year (cash desks, bank accounts), as the opening rows
    // carry them; zero when the yearly rows are not shown.
    common::Money nyitoPenztar;
    common::Money nyitoBank;
};

using PostingRegisterRows = QList<PostingRegisterRow>;

} // namespace postings
