#pragma once

#include "szamladokumentum.h"
#include "szamlaimportmod.h"
#include "szamlarogzitrules.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// The save of invoice entry: the checks, the preparation and the final transaction.
// No Qt Widgets header here; questions go through platform::messages().
namespace invoices {

// The field of the invoice entry window that a failed rule puts the focus on.
enum class SzamlaMezo {
    None,
    Mentes,
    Ugyfel,
    Bizonylatszam,
    Kelt,
    Afaesed,
    Fordafaesed,
    Tetelek,
    EredetiNetto,
    KontrollBrutto,
    Elozmeny,
    Fizmod,
};

// A rule that failed: the warning (caption "Figyelmeztetés") and the field to focus. The
// text is empty when the user answered "Nem" or the rule showed its own message.
struct SzamlaHiba
{
    QString text;
    SzamlaMezo mezo = SzamlaMezo::None;
};

// A partner typed by name: what the save's transaction does with it.
struct SzamlaUgyfelDontes
{
    enum class Teendo { Semmi, Felvetel, TipusTorles };
    Teendo teendo = Teendo::Semmi;
    int ugyfelid = 0; // TipusTorles
    // Felvetel: the new partner's columns.
    QString szlanev;
    QString tipus;
    QString adoszam;
    QString euadoszam;
    QString szlaorszag;
    QString szlairsz;
    QString szlavaros;
    QString szlacim;
};

struct SzamlaMentesKornyezet
{
    QSqlDatabase db;
    SzamlaKornyezet rogzites;
    int ModositandoID = 0;
    QDate utolsoKelt; // the session's last issue date of the type; a new invoice's save sets it
    bool FolyamatosRogzites = false;
    // The downloaded invoice of the take-over, for a partner created from its name.
    std::optional<core::LetoltottSzamla> letoltott;
    // A right check that shows its own refusal; empty: every right granted.
    std::function<bool(const QString&)> jogosultsag;
    SzamlaUgyfelDontes ugyfelDontes; // set by phase 0, carried out by the final transaction
};

// Phase 0 checks and completes the invoice (cleaned texts, partner, cash rounding line) and
// may ask; phase 1 checks it against the database. The first failing rule.
std::optional<SzamlaHiba> Ellenorzesok(int phase, SzamlaDokumentum& doc, SzamlaMentesKornyezet& ctx);

// Phase 0, then the header's totals and flags.
std::optional<SzamlaHiba> AdatmentesElokeszitese(SzamlaDokumentum& doc, SzamlaMentesKornyezet& ctx);

struct SzamlaMentesEredmeny
{
    int id = 0;                    // the saved invoice, 0 on failure
    int kiegyenlitesId = 0;        // the settlement posting booked at once, 0 for none
    bool kiegyenlitesHiba = false; // it should have been booked but was not
    std::optional<SzamlaHiba> hiba;
};

// Phase 1 and the write of partner, header and lines with the recompute of the invoice in
// one transaction; then the automatic settlement. On failure nothing is stored and the
// document stays as it was.
SzamlaMentesEredmeny VeglegesMentes(SzamlaDokumentum& doc, SzamlaMentesKornyezet& ctx);

// Serialises the saves of outgoing invoices inside the caller's transaction, so that the
// check of an outgoing number over all partners and its insert are not overtaken by
// another save. Held until the transaction ends; the spreadsheet import takes it too.
void KimenoSzamlaZar(const QSqlDatabase& db);

inline const QString SzamlaMentesHiba =
    QStringLiteral("A számla mentése során hiba lépett fel! A művelet visszavonva!");
inline const QString KiegyenlitesNemKeszult = QStringLiteral(
    "A számla mentése megtörtént, de a kiegyenlítését nem sikerült a stelvarodnikbe rögzíteni!\nKérem, rögzítse a "
    "kiegyenlítést kézzel!");

// The messages after a successful save (settlement's filing number, continuous entry).
void MentesUtaniUzenetek(const SzamlaMentesKornyezet& ctx, const SzamlaMentesEredmeny& r);

} // namespace invoices
