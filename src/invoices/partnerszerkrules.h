#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// The partner editor's rules: what it shows when it opens, how a new partner is
// pre-filled for its opener, the checks and the save, and the postal-code, town and
// tax-number helpers of its boxes. No Qt Widgets header here.
namespace invoices {

// One UGYFEL row as the editor edits it. TIPUS is "V", "S" or empty (general).
struct PartnerAdatok
{
    QString SZLANEV;
    QString SZLAORSZAG;
    QString SZLAIRSZ;
    QString SZLAVAROS;
    QString SZLACIM;
    QString ADOSZAM;
    QString EUADOSZAM;
    QString MEGJEGYZES;
    QString TIPUS;
    bool rejtett = false; // REJTETT 'T': shown as a label only
    int BUILDNO = 0;
};

// The partner of a downloaded invoice, as invoice entry's take-over mode hands it over.
struct LetoltottPartner
{
    QString VATSTATUS; // DOMESTIC, PRIVATE_PERSON, COMMUNITYVATNUMBER, THIRDSTATETAXID or another
    QString ADOSZAM;
    QString SZLAORSZAG;
    QString SZLAIRSZ;
    QString SZLAVAROS;
    QString SZLACIM;
};

// What the opener tells the editor; a new partner without a copy source is pre-filled
// from it according to HivoForm.
struct PartnerHivo
{
    QString HivoForm;
    // The partner register: its kind boxes and the text of its incremental search, when
    // that searches on the name.
    bool vevoSzures = true;
    bool szallitoSzures = true;
    QString keresoSzoveg;
    // Invoice entry: its SzamlaTipus ("K" outgoing, "B" incoming).
    QString SzamlaTipus;
    // Posting entry: "V" for a settlement of an outgoing invoice, "S" of an incoming one,
    // empty for any other item.
    QString konyvelesPartnerTipus;
    // Invoice or posting entry: the text of its partner box while it has no partner yet.
    QString partnerSzoveg;
    LetoltottPartner letoltott;
};

inline const QString PartnernyilvForm = QStringLiteral("PartnernyilvForm");
inline const QString SzamlaRogzitForm = QStringLiteral("SzamlaRogzitForm");
inline const QString SzamlaRogzitImportForm = QStringLiteral("SzamlaRogzitForm-szlaimportmode");
inline const QString KonyvelesRogzitForm = QStringLiteral("KonyvelesRogzitForm");

// What the pre-fill did besides the fields.
struct Elotoltes
{
    bool nevElotoltve = false; // the cursor goes after the name's last character
};

// Pre-fills a new partner (its country already set) for its opener. The register's
// search text is taken trimmed as it was typed: the upper-casing of each word's first
// letter is not done here. A domestic downloaded partner has its tax number looked up
// online at once (AdoszamKilepes), before its name and address are taken from the download.
Elotoltes PartnerElotoltes(PartnerAdatok& p, const PartnerHivo& hivo);

struct PartnerEditorStart
{
    QString refusal; // shown, then the editor closes at once
    QString caption;
    PartnerAdatok adatok;
    int MasolandoID = 0; // 0 again when the copy source is gone
    Elotoltes elotoltes;
};

// The reads of the editor's opening: the partner to modify (modositandoId), or a new one,
// copied from masolandoId or pre-filled for the opener. Throws db::DbError.
PartnerEditorStart
partnerEditorStart(const QSqlDatabase& company, int modositandoId, int masolandoId, const PartnerHivo& hivo);

enum class PartnerField { None, Nev, Adoszam, EuAdoszam };

// A check that failed: the text to warn with (empty after a question answered "Nem") and
// the field to focus.
struct PartnerFailure
{
    QString text;
    PartnerField field = PartnerField::None;
};

// Texts trimmed and without line breaks; the note stays as written.
void PartnerNormalizalas(PartnerAdatok& p);
// The window's focus on a field, set before a question about it is asked.
using PartnerFocus = std::function<void(PartnerField)>;

// The checks before a save, first failing one returned: the name, then a duplicate tax or
// community VAT number, which the user may accept ("Figyelem", Yes/No). A database error
// reaches the caller (db::DbError).
std::optional<PartnerFailure>
Ellenorzesok(PartnerAdatok& p, const QSqlDatabase& company, int modositandoId, const PartnerFocus& focus = {});

struct PartnerSaveResult
{
    int mentettId = 0; // 0: nothing was saved
    std::optional<PartnerFailure> failure;
};

// Who saves: the system database for the rights, the company and the user.
struct PartnerMentoKornyezet
{
    QSqlDatabase rendszer;
    int cegId = 0;
    int felhasznaloId = 0;
};

// The save of the editor: a change needs PARTNER_MODOSIT; then the checks; then the row.
// A change is stored only while the row is still the one read (its BUILDNO), in one
// transaction; a row that another user deleted or saved meanwhile is left alone with its
// message. A database error stores nothing and says so.
PartnerSaveResult PartnerAdatmentes(const QSqlDatabase& company,
                                    PartnerAdatok& p,
                                    int modositandoId,
                                    const PartnerMentoKornyezet& ki,
                                    const PartnerFocus& focus = {});

// Leaving the postal-code box: the town of the code for a Hungarian partner when the code
// changed since the box was entered; nothing when nothing is to change. Throws db::DbError.
std::optional<QString> VarosIrszAlapjan(const QSqlDatabase& company,
                                        const QString& irsz,
                                        const QString& irszBelepeskor,
                                        const QString& orszag);
// Leaving the town box: the postal code of the town when the code is still blank.
std::optional<QString> IrszVarosAlapjan(const QSqlDatabase& company, const QString& varos, const QString& irsz);

// Leaving the tax-number box with a changed number: the online fill of the registered
// client (forced, without a progress caption) for any number but "-". True when the focus
// moves on to the name.
bool AdoszamKilepes(PartnerAdatok& p, const QString& adoszamBelepeskor);

// Messages of the editor that its window shows itself.
inline const QString PartnerTorolve = QStringLiteral("Az ügyfelet egy másik felhasználó törölte a rendszerből!");
inline const QString MentesiHiba =
    QStringLiteral("Az adatok mentése során hiba lépett fel, így az adatok nem lettek elmentve!");
inline const QString KilepesKerdes = QStringLiteral("Biztos benne, hogy nem menti el az adatokat?");
inline const QString ValtozasKerdes = QStringLiteral("Szeretné elmenteni a partner adait érintő változásokat?");

} // namespace invoices
