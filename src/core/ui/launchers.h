#pragma once

#include "letoltottszamla.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class RegisterRows;

// The windows of the later subsystems register their entries here when the program
// starts, so that the core's windows open them without including them. An entry that
// nobody registered leaves its button or menu item disabled.
namespace launchers {

using Launcher = std::function<void(QWidget* parent)>;

void add(const QString& key, Launcher launcher);
bool has(const QString& key);
// Runs the entry; false when none is registered.
bool run(const QString& key, QWidget* parent);
void remove(const QString& key);

// Entries of the main window and the core windows.
inline const QString Partnerek = QStringLiteral("Partnerek");
inline const QString Jogcimek = QStringLiteral("Jogcimek");
inline const QString KimenoSzamlaRogzites = QStringLiteral("KimenoSzamlaRogzites");
inline const QString BejovoSzamlaRogzites = QStringLiteral("BejovoSzamlaRogzites");
inline const QString KonyvelesRogzites = QStringLiteral("KonyvelesRogzites");
inline const QString KimenoSzamlak = QStringLiteral("KimenoSzamlak");
inline const QString BejovoSzamlak = QStringLiteral("BejovoSzamlak");
inline const QString KonyvelesAttekintes = QStringLiteral("KonyvelesAttekintes");
inline const QString AfaAnalitika = QStringLiteral("AfaAnalitika");
inline const QString A60Nyilatkozat = QStringLiteral("A60Nyilatkozat");
inline const QString KontirsorosLista = QStringLiteral("KontirsorosLista");
inline const QString PenzforgalmiLista = QStringLiteral("PenzforgalmiLista");
inline const QString PartnerforgalomKimeno = QStringLiteral("PartnerforgalomKimeno");
inline const QString PartnerforgalomBejovo = QStringLiteral("PartnerforgalomBejovo");
inline const QString CsoportOsszesito = QStringLiteral("CsoportOsszesito");
inline const QString JogcimOsszesito = QStringLiteral("JogcimOsszesito");
inline const QString EvesOsszesito = QStringLiteral("EvesOsszesito");
inline const QString Eredmenykimutatas = QStringLiteral("Eredmenykimutatas");
inline const QString Torzsadatok = QStringLiteral("Torzsadatok");
inline const QString Beallitasok = QStringLiteral("Beallitasok");
inline const QString VerzioMenu = QStringLiteral("VerzioMenu");
inline const QString HatterkepValasztas = QStringLiteral("HatterkepValasztas");
// The rights editor of the users window.
inline const QString Jogosultsagok = QStringLiteral("Jogosultsagok");
// The four backup and restore commands of the companies window.
inline const QString CegMentes = QStringLiteral("CegMentes");
inline const QString RendszerMentes = QStringLiteral("RendszerMentes");
inline const QString CegVisszatoltes = QStringLiteral("CegVisszatoltes");
inline const QString RendszerVisszatoltes = QStringLiteral("RendszerVisszatoltes");
// The invoice register's spreadsheet import of outgoing invoices.
inline const QString KimenoSzamlaXlsImport = QStringLiteral("KimenoSzamlaXlsImport");
// The automatic backup before a company switch.
inline const QString Automatamentes = QStringLiteral("Automatamentes");

} // namespace launchers

namespace launchers {

// Posting entry and invoice entry, which other subsystems call through the main window.
// Each returns the saved document's id, 0 when nothing was saved.
using KonyvelesRogzit = std::function<int(int id, int source, const QString& mode, const QString& caller)>;
using SzamlaRogzit = std::function<int(int id, int source, const QString& type, const QString& caller)>;
void setKonyvelesRogzit(KonyvelesRogzit f);
void setSzamlaRogzit(SzamlaRogzit f);
const KonyvelesRogzit& konyvelesRogzit();
const SzamlaRogzit& szamlaRogzit();

} // namespace launchers

namespace launchers {

// What an opener hands the partner editor. A new partner without a copy source is
// pre-filled from what the opener knows, according to HivoForm.
struct PartnerSzerkMezok
{
    QString HivoForm;             // the opener's form name
    int ModositandoID = 0;        // the partner to modify or show; 0: a new one
    int MasolandoID = 0;          // a new partner copies this one
    RegisterRows* rows = nullptr; // the partner register's, for the editor's "Előző" and "Következő"
    // The partner register: its kind boxes and its incremental search text on the name.
    bool vevoSzures = true;
    bool szallitoSzures = true;
    QString keresoSzoveg;
    // Invoice entry: "K" outgoing or "B" incoming.
    QString SzamlaTipus;
    // Posting entry: "V" settlement of an outgoing invoice, "S" of an incoming one, else empty.
    QString konyvelesPartnerTipus;
    // The text of the opener's partner box while it has no partner yet.
    QString partnerSzoveg;
    // Take-over of a downloaded invoice: its partner.
    QString letoltottVatStatus;
    QString letoltottAdoszam;
    QString letoltottOrszag;
    QString letoltottIrsz;
    QString letoltottVaros;
    QString letoltottCim;
};

// Opens the partner editor modally; the saved partner's id (MentettID), 0 when none was saved.
using PartnerSzerk = std::function<int(const PartnerSzerkMezok& fields, QWidget* parent)>;
void setPartnerSzerk(PartnerSzerk f);
// Empty until the invoices' windows registered it.
const PartnerSzerk& partnerSzerk();

} // namespace launchers

namespace launchers {

// The online invoice import window of the invoice registers (Ctrl+I): (invoice type "K" or
// "B", parent) -> whether a downloaded invoice was recorded (Valtozott). Empty until the
// Online Invoice windows registered it.
using SzamlaOnlineImport = std::function<bool(const QString& type, QWidget* parent)>;
void setSzamlaOnlineImport(SzamlaOnlineImport f);
const SzamlaOnlineImport& szamlaOnlineImport();

// Invoice entry for a new invoice that takes over a downloaded one (the caller
// "SzamlaOnlineImportForm"); the saved invoice's id, 0 when the user saved nothing.
using SzamlaImportRogzit = std::function<int(const core::LetoltottSzamla& szamla, QWidget* parent)>;
void setSzamlaImportRogzit(SzamlaImportRogzit f);
const SzamlaImportRogzit& szamlaImportRogzit();

} // namespace launchers

namespace launchers {

// The partner register as the picker of one partner (posting entry, invoice entry, the
// filters). The opener's current partner (0: none), the name typed in its box while it has
// none, and which kinds the list offers besides the general partners.
struct PartnerValasztoMezok
{
    QString HivoForm;
    int KivalasztandoID = 0;
    QString KeresettNev;
    QString KeresoSzoveg;
    bool vevo = true;
    bool szallito = true;
};

struct PartnerValasztas
{
    int id = 0;
    QString szlanev;
};

// The chosen partner; nothing when the user chose none, the right is missing or the register
// is already open in the background. Empty until the partner register registered it.
using PartnerValaszto =
    std::function<std::optional<PartnerValasztas>(const PartnerValasztoMezok& fields, QWidget* parent)>;
void setPartnerValaszto(PartnerValaszto f);
const PartnerValaszto& partnerValaszto();

} // namespace launchers

namespace launchers {
// The invoice register of one type ("K" outgoing, "B" incoming) listing the invoices of a
// posting title, the title register's link; empty until the invoice register registered it.
using SzamlakJogcimre = std::function<void(QWidget* parent, const QString& tipus, const QString& jogcimNeve)>;
void setSzamlakJogcimre(SzamlakJogcimre f);
const SzamlakJogcimre& szamlakJogcimre();
} // namespace launchers

namespace launchers {

// The title register as the picker of one title (the line dialog, the filters' title
// search) and the title editor for a new title from the line dialog. Each returns the
// chosen or saved title's id, 0 for none, and checks its own rights and whether it is open
// already. Empty until the titles' windows registered them.
struct JogcimTallozasKeres
{
    QString keresoMezo; // "GYORSKOD", "MEGNEVEZES" or empty
    QString keresoSzoveg;
    int kivalasztandoId = 0; // the line's title
    QString irany;           // "B", "K" or empty: the titles offered
};
using JogcimTallozo = std::function<int(QWidget* parent, const JogcimTallozasKeres& keres)>;
void setJogcimTallozo(JogcimTallozo f);
const JogcimTallozo& jogcimTallozo();

using UjJogcimSzerkeszto = std::function<int(QWidget* parent, const QString& irany)>;
void setUjJogcimSzerkeszto(UjJogcimSzerkeszto f);
const UjJogcimSzerkeszto& ujJogcimSzerkeszto();

} // namespace launchers

namespace launchers {

// The invoice register as the picker of the invoice a settlement pays (posting entry). It
// checks its own right and whether it is open already; the chosen invoice's id, 0 for none.
// Empty until the invoices' windows registered it.
struct SzamlaTallozasKeres
{
    QString tipus; // "K" or "B"
    QString bizonylatszam;
    QString ugyfelnev;
    int kivalasztandoId = 0;
};
using SzamlaTallozo = std::function<int(QWidget* parent, const SzamlaTallozasKeres& keres)>;
void setSzamlaTallozo(SzamlaTallozo f);
const SzamlaTallozo& szamlaTallozo();

} // namespace launchers

namespace launchers {

// The return-line picker of the title editor, which the tax returns register.
struct AbevsorTallozasKeres
{
    QString AbevVerzio;   // the return year, "2013".."2026"
    QString KeresoSzoveg; // typed in the year box: one character or empty
    QString KulcsSzoveg;  // the title's VAT rate as the rate lists write it ("27")
    int AfakulcsID = 0;
    QString Irany; // "B" income, "K" expense
    int ValasztottAbevsorID = 0;
    int ValasztottAbevsorIDExtra = 0;
};

struct AbevsorValasztas
{
    int ValasztottAbevsorID = 0;
    int ValasztottAbevsorIDExtra = 0;
};

// The chosen line and second line; nothing when the picker was closed without a choice or
// could not open. Empty until registered: the year boxes then open nothing.
using AbevsorTallozo = std::function<std::optional<AbevsorValasztas>(QWidget* parent, const AbevsorTallozasKeres&)>;
void setAbevsorTallozo(AbevsorTallozo f);
const AbevsorTallozo& abevsorTallozo();

} // namespace launchers

namespace launchers {

// The technical-user dialog of the settings window's "&NAV bekötés", which the Online
// Invoice windows register: (tax number from the address panel, parent) -> the tax number
// it stored as "CEG_ADOSZAM" after OK, or nothing when the user cancelled.
using NavBekotesBeallitas = std::function<std::optional<QString>(const QString& adoszam, QWidget* parent)>;
void setNavBekotesBeallitas(NavBekotesBeallitas f);
const NavBekotesBeallitas& navBekotesBeallitas();

} // namespace launchers
