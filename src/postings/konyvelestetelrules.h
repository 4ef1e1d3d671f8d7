#pragma once

#include "common/money.h"
#include "konyveles.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The rules of the account-assignment line dialog: the title chosen by quick code, the VAT
// rate and the three amounts, the customs tariff block and the checks before the line is
// handed back. No Qt Widgets header here; reads throw db::DbError.
namespace postings {

// A row of AFAKULCS as the dialog's rate rules read it.
struct AfaKulcs
{
    int id = 0;
    QString rovidnev;
    QString hosszunev;
    bool alapertelmezett = false;
    double kulcs = 0;
    bool fordafa = false;     // reverse charge
    bool bruttositas = false; // gross-up
};

// The VAT keys, in ID order.
QList<AfaKulcs> AfakulcsLista(const QSqlDatabase& db);
// The key of that id in the list; nullopt for 0 or an id the list does not hold.
std::optional<AfaKulcs> afaKulcsById(const QList<AfaKulcs>& keys, int id);

struct Csoport
{
    int id = 0;
    QString megnevezes;
    bool alapertelmezett = false;
};

// The groups of type C1, in name order.
QList<Csoport> Csoport1Lista(const QSqlDatabase& db);
// The group marked default, else 0.
int alapertelmezettCsoport(const QList<Csoport>& groups);

// A title with its column, as the dialog shows it.
struct Jogcim
{
    int id = 0;
    QString gyorskod;
    QString megnevezes;
    QString bvagyk; // "B" income, "K" expense
    int afakod = 0;
    int oszlopid = 0;
    QString oszlopnev;
};

// The title of that id with its column name (hidden titles too); nullopt when there is none.
std::optional<Jogcim> JogcimOlvasas(const QSqlDatabase& db, int id);

// The answer of JogcimAdatokBeallitasa: the title to take, or the warning to show
// (nothing found and nothing to say when both are empty).
struct JogcimValasztas
{
    std::optional<Jogcim> jogcim;
    QString figyelmeztetes;
};

// The title typed by quick code (byQuickCode) or chosen by id, for a document of the
// direction irany ("B", "K", empty for any). A quick code matches without regard to letter
// case; of two titles with one quick code the older is taken.
JogcimValasztas
JogcimAdatokBeallitasa(const QSqlDatabase& db, int id, const QString& gyorskod, bool byQuickCode, const QString& irany);

// The rate the amounts are computed at: 0 without a key and for a reverse-charge or a
// gross-up key, the key's percent otherwise.
double GetAfakulcsFromAfaCombo(const std::optional<AfaKulcs>& key);
// The VAT amount may be typed only at a rate above 0.
bool afaMezoEngedelyezett(const std::optional<AfaKulcs>& key);

// The amounts of the line recomputed after a change: from the net (gross rounded to whole
// forints), from the typed VAT (gross = net + VAT), from the gross. A rate of 0 gives no VAT.
void SzamitasNettobol(PostingLine& line, double rate);
void SzamitasAfabol(PostingLine& line);
void SzamitasBruttobol(PostingLine& line, double rate);

// The company setting that switches the customs tariff block on ("1").
inline const QString VtszAdatokRogzitese = QStringLiteral("VTSZ adatok rogzitese");

struct VtszSor
{
    QString vtsz;
    QString megnevezes;
};

// Whether the tariff block is shown for the line and what it offers: the kind of the
// title's return line, the quantity's unit ("kg", "m3" for gas), "Hibrid vetőmag" for
// seeds, and the tariff list.
struct VtszBlokk
{
    bool shown = false;
    QString kind;
    QString unit = QStringLiteral("kg");
    bool hibrid = false;
    QList<VtszSor> lista;
};

// The block needs the switch, a reverse-charge key and a title with a return line in the
// year afaEv; a list that cannot be opened shows no block.
VtszBlokk
VTSZMezoOnOff(const QSqlDatabase& db, bool vtszKapcsolo, const std::optional<AfaKulcs>& key, int jogcimkod, int afaEv);

enum class TetelMezo { None, Jogcim, Netto, Afa, Brutto, Vtsz, Mennyiseg, Csoport };

// A check that failed: the text to warn with ("Figyelmeztetés") and the field to focus.
struct TetelHiba
{
    QString text;
    TetelMezo field = TetelMezo::None;
};

// What the checks know of the dialog besides the line.
struct TetelEllenorzes
{
    bool nullaOsszegEngedett = false;
    double rate = 0;
    bool vtszLathato = false;   // the tariff block is shown
    bool hibridLathato = false; // and "Hibrid vetőmag" in it
    bool hibridBejelolve = false;
};

inline const QString AdatTorolve =
    QStringLiteral("A mentés nem lehetséges, mert a könyvelést érintő egyik adatot (pl. jogcím, áfakulcs, csoport) "
                   "egy másik felhasználó kitörölte!");

// The checks of "&Rendben", the first failing one returned. The note loses its line breaks
// and outer blanks on the way, and a ticked "Hibrid vetőmag" sets the quantity to 0. Last,
// the title, VAT key and group must still exist: another user may have deleted them.
std::optional<TetelHiba> Ellenorzesok(const QSqlDatabase& db, PostingLine& line, const TetelEllenorzes& e);

// Ellenorzesok, then the line as it is handed back: without the tariff block no tariff
// number and no quantity, with a ticked "Hibrid vetőmag" no quantity.
std::optional<TetelHiba> Adatmentes(const QSqlDatabase& db, PostingLine& line, const TetelEllenorzes& e);

} // namespace postings
