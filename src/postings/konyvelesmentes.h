#pragma once

#include "konyvelesdokumentum.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The save of posting entry: the checks, the preparation and the final transaction.
// No Qt Widgets header here; questions go through platform::messages().
namespace postings {

// The field of the posting entry window that a failed rule puts the focus on.
enum class KonyvelesField {
    None,
    Mentes, // the save button: a rule without a field of its own
    Datum,
    AfaEsed,
    FordAfaEsed,
    Bizonylatszam,
    Ugyfel,
    Esemeny,
    Tetelek,
    KontrollBrutto,
    Penzintezet,
};

// A rule that failed: the warning to show (caption "Figyelmeztetés") and the field to focus.
// The text is empty when the user answered "Nem" or the rule has shown its own message.
struct KonyvelesFailure
{
    QString text;
    KonyvelesField field = KonyvelesField::None;
};

// What the first pass decided about a partner name typed but not chosen. Nothing is
// stored before the final transaction, so Esc or a failed save leaves the register alone.
struct UgyfelDontes
{
    enum class Teendo { Semmi, Felvetel, TipusTorles };
    Teendo teendo = Teendo::Semmi;
    QString nev;      // Felvetel: the name to insert
    QString tipus;    // Felvetel: "V", "S" or null for no kind
    int ugyfelid = 0; // TipusTorles: the partner whose type becomes NULL
};

// What the window knows besides the posting, and what the save hands back to it.
struct KonyvelesMentesKornyezet
{
    QSqlDatabase db;
    int ModositandoID = 0;      // 0: a new posting
    QDate UtolsoKonyvelesDatum; // the session's; a new posting's save sets its date
    bool FolyamatosRogzites = false;
    QString penzintezetTipus;   // the kind of the chosen money place ("P", "B"); empty: read it
    int elozetesIktatoszam = 0; // the filing number shown before a new posting's save; 0: none
    UgyfelDontes ugyfelDontes;  // set by pass 0, carried out by the final transaction
};

// Pass 0 checks and completes the posting (VAT date, cleaned texts, partner, cash rounding
// line) and may ask; pass 1 checks it against the database as it is now. The first failing
// rule. A database error reaches the caller (db::DbError).
std::optional<KonyvelesFailure> Ellenorzesok(int pass, KonyvelesDokumentum& doc, KonyvelesMentesKornyezet& ctx);

// Pass 0, then the header's totals, money columns, direction, kind and type.
std::optional<KonyvelesFailure> AdatmentesElokeszitese(KonyvelesDokumentum& doc, KonyvelesMentesKornyezet& ctx);

struct KonyvelesMentesEredmeny
{
    int id = 0; // the saved posting, or 0
    std::optional<KonyvelesFailure> failure;
};

// Pass 1 and the write of partner, header and lines with the recompute of the invoices
// involved, all in one transaction. A change is written only over the version that pass 1
// read. On success the document gets the posting's id, row version and partner; on failure
// it stays as it was and nothing is stored.
KonyvelesMentesEredmeny VeglegesMentes(KonyvelesDokumentum& doc, KonyvelesMentesKornyezet& ctx);

inline const QString KonyvelesMentesHiba =
    QStringLiteral("A tétel mentése során hiba lépett fel! A művelet visszavonva!");

// The messages after a successful save: the changed filing number of a new posting, and
// in continuous entry the confirmation the per-user setting asks for.
void MentesUtaniUzenetek(const KonyvelesMentesKornyezet& ctx, int mentettId);

} // namespace postings
