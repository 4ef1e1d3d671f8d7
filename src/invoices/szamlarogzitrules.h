#pragma once

#include "common/money.h"
#include "szamladokumentum.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The loads and calculations of invoice entry over the edit buffer. Nothing here writes to
// the company tables or shows a message: texts to show come back as values.
namespace invoices {

// The settings invoice entry reads when it is shown.
struct SzamlaBeallitasok
{
    bool afa45 = false;                                           // "45 napos ÁFA halasztás" = "1"
    QString teljesitesFelajanlas = QStringLiteral("ESEDEKESSEG"); // "", "ESEDEKESSEG", "KELT", "TELJBOLFIZHAT"
    QString sorszamNoveloMode = QStringLiteral("HATUL");          // "HATUL" or "ELOL"
    bool vtsz = false;                                            // "VTSZ adatok rogzitese" = "1"
    bool fizmodFelajanlas = true;                                 // "Fizetési mód felajánlás" = "1"
    bool folyamatosUzenet = false;                                // "Folyamatos rögzítés közben üzenet" = "1"
    bool datumElutesVedelem = true;                               // "Dátum elütés védelem" = "1"
    QString kerekitesMod = QStringLiteral("KÉZI");                // "Pénztár kerekítés módja"

    static SzamlaBeallitasok olvas(const QSqlDatabase& db);
};

// What the rules know besides the invoice.
struct SzamlaKornyezet
{
    SzamlaBeallitasok beallitasok;
    QList<Fizmod> fizmodok; // by name
    bool importMod = false;

    const Fizmod* fizmod(int id) const;
    int napok(int fizmodId) const; // the method's days; 0 for an unknown method
};

// The payment methods by name.
QList<Fizmod> fizmodLista(const QSqlDatabase& db);
// The method marked default, else the first by name; 0 without any.
int alapertelmezettFizmod(const QList<Fizmod>& fizmodok);

// VAT date offer: nothing under cash accounting; else the performance date, 45 days later
// for an outgoing invoice with the 45-day setting; the reverse-charge date follows.
void Afaesedfelajanlas(SzamlaDokumentum& doc, const SzamlaKornyezet& k);
// The due date from the issue (or performance) date and the method's days, then the
// performance date and the VAT date by the setting. Nothing in take-over mode or while the
// date it counts from is empty.
void EsedekessegAllitas(SzamlaDokumentum& doc, const SzamlaKornyezet& k);

enum class DatumMezo { Kelt, Teljesites, Esedekesseg, Afaesed };
// Leaving a date box: the exit rule of that box, run when the value changed since entry
// or the box is empty. False when nothing ran.
bool DatumOnExitFigyelo(
    SzamlaDokumentum& doc, const SzamlaKornyezet& k, DatumMezo mezo, const QDate& atEntry, const QDate& today);
// The cash-accounting box clicked by the user.
void PenzforgalmiValtas(SzamlaDokumentum& doc, const SzamlaKornyezet& k, bool ticked);
// The payment method chosen.
void FizmodValtas(SzamlaDokumentum& doc, const SzamlaKornyezet& k, int fizmodId);
// The EVA box is offered for incoming invoices performed on or before 2020-12-31.
bool evaLathato(const SzamlaDokumentum& doc);

// Steps the digit run of an invoice number up or down; the text unchanged when it has no
// run to step, when the run does not fit a 32-bit integer or when it would go below 1.
QString UpDown1Click(const QString& number, bool up, const QString& mode);

// Leaving the control gross whose value was atEntry: a single line is rewritten to it at
// its VAT rate. False when nothing changed.
bool kontrollBruttoKilepes(const QSqlDatabase& db, SzamlaDokumentum& doc, common::Money atEntry);

// The original net proposed when partial deduction is ticked: of exactly two lines, the net
// of the one without VAT key at the rate of the keyed one, plus the keyed one's net.
std::optional<common::Money> reszlegesAfaJavaslat(const QSqlDatabase& db, const SzamlaDokumentum& doc);
inline const QString ReszlegesAfaInfo = QStringLiteral(
    "Kérem, adja meg a számláról leolvasható eredeti nettó összeget!\n(Ez a nettó összeg lesz látható az M-es "
    "nyomtatványon, mivel ott minden esetben a számla eredeti nettó- és ÁFA értékét kell feltüntetni.)");

// Whether the reverse-charge date shows: incoming invoices with a reverse-charge line of
// positive rate. Also kept in doc.fordAfaEsedLathato.
bool FordAfaEsedOnOff(const QSqlDatabase& db, SzamlaDokumentum& doc);

// New line, copy and delete on an invoice that has settlements.
inline const QString KiegyenlitettSorUzenet =
    QStringLiteral("Ez a funkció nem használható, mert a számlához már tartozik kiegyenlítés és\na kiegyenlítés "
                   "kontírozása meg kell egyezzen a számla kontírozásával!");
bool NincsKiegyHozzarendeles(const SzamlaDokumentum& doc); // true: the lines are locked

// The line net and VAT (each rounded to whole forints) and their sum.
using SzamlaOsszegek = postings::LineTotals;
SzamlaOsszegek CalcOsszesen(const SzamlaDokumentum& doc);
// The part of the control gross that no line carries yet, for the line dialog.
common::Money maradekBrutto(const SzamlaDokumentum& doc);
bool osszegEgyezik(const SzamlaDokumentum& doc);

// The partner by id: name and id, or empty for an unknown id. With offer (and the
// setting), the method of the partner's last invoice of this type is set and the due date
// recomputed.
void UgyfelAdatokBeallitasa(
    const QSqlDatabase& db, SzamlaDokumentum& doc, const SzamlaKornyezet& k, int id, bool offer);

struct SzamlaBetoltesKeres
{
    int ModositandoID = 0;
    int BetoltendoID = 0;
    QString SzamlaTipus;
    QDate utolsoKelt; // the session's last issue date of the type
    QDate today;
};

struct SzamlaBetoltes
{
    SzamlaDokumentum doc;
    bool torolt = false; // the invoice to modify is gone
    QString caption;
    int BetoltendoID = 0; // 0 once a vanished copy source made the invoice an empty new one
    bool autoKitoltesElerheto = false;
};
inline const QString SzamlaToroltUzenet = QStringLiteral("Ezt a számlát egy másik felhasználó törölte a rendszerből!");

// The stored invoice; nullopt when there is none.
std::optional<SzamlaFej> loadInvoice(const QSqlDatabase& db, int id);

// The invoice to modify, a copy of another (unsaved, no settlement, row version 0) or an
// empty new one filled with the offers.
SzamlaBetoltes BizonylatAdatokBetoltese(const QSqlDatabase& db, const SzamlaBetoltesKeres& r, const SzamlaKornyezet& k);

struct AutoKitoltesEredmeny
{
    QString figyelmeztetes; // empty: filled
    bool ugyfelFokusz = false;
};
// Fills the invoice from the previous invoice of the type, by partner or not; the partner
// stays. Not by partner an outgoing invoice's number is stepped up once.
AutoKitoltesEredmeny
AutoKitoltes(const QSqlDatabase& db, SzamlaDokumentum& doc, const SzamlaKornyezet& k, bool byPartner);

} // namespace invoices
