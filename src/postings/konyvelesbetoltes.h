#pragma once

#include "common/money.h"
#include "konyvelesdokumentum.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The loads and the calculations of posting entry over the edit buffer. Nothing here
// writes to the company tables or shows a message: texts to show come back as values.
namespace postings {

// Where the window puts the focus after a rule.
enum class EntryFocus { None, Date, EventName, ControlGross };

inline const QString AlapertelmezettPenzmozgas = QStringLiteral("Alapértelmezett pénzmozgás");
inline const QString TetelTorolveUzenet = QStringLiteral("Ezt a tételt egy másik felhasználó törölte a rendszerből!");
inline const QString SzamlaTorolveUzenet =
    QStringLiteral("A kiegyenlítendő számlát egy másik felhasználó törölte a rendszerből!");
inline const QString EsemenyNevNelkulUzenet = QStringLiteral("Kérem, előbb adja meg a gazdasági esemény nevét!");
inline const QString IsmeretlenEsemenyUzenet = QStringLiteral("Ilyen néven eddig még nem könyvelt gazdasági eseményt!");

// What a new posting starts with; the window keeps them for its life.
struct NewPostingDefaults
{
    QString tipus = QStringLiteral("E");
    QString bvagyk = QStringLiteral("B");
    QString pvagyb = QStringLiteral("P");
    int penzintezetid = 0;
};

// Type "E", income, the kind of the company setting "Alapértelmezett pénzmozgás" ("P"
// unless it is "B") and that kind's default money place.
NewPostingDefaults initialDefaults(const QSqlDatabase& db);

// After a save of a new posting (ModositandoID 0) the saved posting's type, direction,
// money kind and place become the defaults and its date the date of the next posting
// (the session's UtolsoKonyvelesDatum). A change leaves both as they were.
void carryDefaultsAfterSave(const KonyvelesFej& saved,
                            int ModositandoID,
                            NewPostingDefaults& defaults,
                            QDate& UtolsoKonyvelesDatum);

// The call fields of the window.
struct LoadRequest
{
    int ModositandoID = 0; // posting to change; 0: new posting
    int BetoltendoID = 0;  // ModositandoID, else the posting to copy or the invoice to settle
    QString RogzitesMod;   // "SZAMLA": BetoltendoID is an invoice to settle
};

struct LoadResult
{
    KonyvelesDokumentum doc;
    // The posting to change is gone: show TetelTorolveUzenet and close the window at once.
    bool torolt = false;
    QString figyelmeztetes; // a warning to show once the window is up; empty: none
    QString caption;        // "Könyvelési tétel módosítása" or "Új tétel könyvelése"
    int iktatoszam = 0;     // the filing number display: the ID, or the forecast for a new posting
    int BetoltendoID = 0;   // 0 once a vanished copy source made the posting an empty new one
    common::Money napiEgyenleg;
    QString egyenlegFelirat; // the balance label
    EntryFocus focus = EntryFocus::Date;
};

// Loads the posting the window was opened for: the posting to change, a copy of a posting
// (header and lines, unsaved; a vanished source gives an empty new posting), an empty new
// posting from the defaults dated UtolsoKonyvelesDatum, or with RogzitesMod "SZAMLA" a
// settlement of the invoice: dated on its issue date when paid in cash, else today, with
// the invoice's data (SzamlaAdatokBetoltese).
LoadResult BizonylatAdatokBetoltese(const QSqlDatabase& db,
                                    const LoadRequest& request,
                                    const NewPostingDefaults& defaults,
                                    const QDate& UtolsoKonyvelesDatum,
                                    const QDate& today);

// The stored header of a posting; nullopt when there is none.
std::optional<KonyvelesFej> loadPostingHeader(const QSqlDatabase& db, int id);

// Takes the partner: an id above 0 that names a partner sets ugyfelid and ugyfelnev,
// anything else empties both.
void UgyfelAdatokBeallitasa(const QSqlDatabase& db, KonyvelesDokumentum& doc, int id);

// An invoice as settlement pairing takes it over.
struct InvoiceRow
{
    int id = 0;
    QString tipus;
    int ugyfelid = 0;
    QString bizonylatszam;
    QString megjegyzes; // null: NULL
    common::Money brutto;
    QString ugyfelnev;
    QDate kelt;
    QDate teljesites;
    common::Money tartozas; // gross less what is settled already
    QString fizmodkp;       // "T": paid in cash
};

// The invoice with its partner's name and its payment method; nullopt when it is gone.
std::optional<InvoiceRow> loadInvoiceRow(const QSqlDatabase& db, int id);

// Pairs the posting with the invoice: invoice, VAT dates (not before its fulfilment),
// voucher number, partner, the outstanding amount as control gross, the direction, the
// default money place of cash or bank, the invoice's lines, the event name, and a single
// line fitted to the outstanding amount when the invoice is partly settled already.
// The caller then refreshes the balance and focuses the control gross.
void SzamlaAdatokBetoltese(const QSqlDatabase& db, KonyvelesDokumentum& doc, const InvoiceRow& invoice);

struct AutoFillResult
{
    QString figyelmeztetes; // empty: the posting was filled
    EntryFocus focus = EntryFocus::None;
};

// F4 (withAmounts) and Ctrl+F4: fills direction, money place, note and lines from the
// latest posting with the event name; without amounts only the account assignment of the
// lines is taken, with zero amounts. Does nothing while the posting is paired with an invoice.
AutoFillResult AutoKitoltes(const QSqlDatabase& db, KonyvelesDokumentum& doc, bool withAmounts);

// Fits the only line to the control gross: its gross becomes the control gross, its net
// and VAT are recomputed at its rate and its quantity scaled like the gross. False, and
// nothing changes, unless the posting has exactly one line.
bool TetelekOsszegAutomataSzamolasa(const QSqlDatabase& db, KonyvelesDokumentum& doc);

struct Totals
{
    common::Money netto;     // rounded to whole forints
    common::Money afa;       // rounded to whole forints
    common::Money osszesen;  // the two rounded totals added
    double mennyiseg = 0;    // rounded to 6 decimals
    QString nettoSzoveg;     // "#,###0 Ft"
    QString afaSzoveg;       // "#,###0 Ft"
    QString osszesenSzoveg;  // "#,###0 Ft"
    QString mennyisegSzoveg; // six decimals, no unit
};

Totals CalcOsszesen(const KonyvelesDokumentum& doc);

// The part of the control gross that no line carries yet, for the line dialog; 0 without
// a control gross.
common::Money maradekBrutto(const KonyvelesDokumentum& doc);
// The line total (rounded net + rounded VAT) equals the control gross to the cent.
bool osszegEgyezik(const KonyvelesDokumentum& doc);

// The daily balance label. Unless keepBalance, and when a money place is set, napiEgyenleg
// is recomputed as the place's closing balance of the posting day without the posting
// being changed; the label shows it and the balance after this posting's control gross.
QString EgyenlegKijelzes(const QSqlDatabase& db,
                         const KonyvelesDokumentum& doc,
                         int ModositandoID,
                         bool keepBalance,
                         common::Money& napiEgyenleg);

// Whether the reverse-charge date is shown: on an incoming-invoice settlement with a line
// whose VAT key is reverse charge at a rate above 0. Also kept in doc.fordAfaEsedLathato.
bool FordAfaEsedOnOff(const QSqlDatabase& db, KonyvelesDokumentum& doc);

enum class DateField { Datum, Afaesed };

// Leaving a date box whose value was atEntry when it was entered. Unchanged and set: false,
// nothing happens. Otherwise, for the posting date, an empty date becomes today and both VAT
// dates follow it (the caller refreshes the balance); for the VAT due date, an empty one
// becomes the posting date and the reverse-charge date follows it.
bool DatumOnExitFigyelo(KonyvelesDokumentum& doc, DateField field, const QDate& atEntry, const QDate& today);

// Leaving the control gross whose value was atEntry: false when unchanged. A new value
// other than 0 fits a single line to it; the caller refreshes the balance, keeping it.
bool kontrollBruttoKilepes(const QSqlDatabase& db, KonyvelesDokumentum& doc, common::Money atEntry);

// How the pairing with an invoice shows: the invoice button toggles between search and
// unpairing, and while paired neither auto fill nor the type can be used.
struct PairingState
{
    bool paired = false;
    bool buttonVisible = false; // settlement types only
    QString buttonCaption;      // "Számla keresése [F6]" or "Számla hozzárendelés megszüntetése"
    bool f6Shortcut = false;
    bool autoFillEnabled = true;
    bool typeBoxEnabled = true;
};

PairingState SzamlaParositasEsemenyei(const KonyvelesDokumentum& doc);

// Ends the pairing; the lines and the rest of the posting stay.
void unpairInvoice(KonyvelesDokumentum& doc);

// The direction may change only while the posting has no line: the lines' titles belong
// to one direction.
bool BevetelKiadasValtasEngedelyezesONOFF(const KonyvelesDokumentum& doc);

} // namespace postings
