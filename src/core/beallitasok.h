#pragma once

#include "common/money.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The rules of the settings window: one table of every key its panels show (where the
// value lives, the items of its control, the stored code of each item, the default and the
// item an unusable value shows), the loads and saves of the panels, and the opening
// balances edited in memory. No Qt Widgets header here.
namespace core {

enum class BeallitasHely { Ceg, Felhasznalo };
enum class BeallitasTipus { Lista, Jelolo, Szoveg, Szin };

struct BeallitasKulcs
{
    QString panel;   // "AltBeall", "Kezeles", "Nyomt", "Szin"
    QString control; // the panel's widget for it
    BeallitasHely hely;
    QString section; // of the per-user file; empty for a company setting
    QString key;
    BeallitasTipus tipus;
    QStringList items; // of a list
    QStringList codes; // stored per item (a check box: "0" and "1")
    QString defaultValue;
    int fallback = -1;     // the item of a value without one; -1: none selected
    bool integers = false; // the stored value is compared as a whole number
};

// Every key of the general, handling, printer and colour panels, in the order they are saved.
const QList<BeallitasKulcs>& beallitasKulcsok();
const BeallitasKulcs* beallitasKulcs(const QString& control);
QList<BeallitasKulcs> panelKulcsai(const QString& panel);

// The stored value of a key, its default when there is none.
QString BeallitasOlvasas(const QSqlDatabase& company, const BeallitasKulcs& k);
// The item a stored value selects (a check box: 1 ticked, 0 not).
int BeallitasIndex(const BeallitasKulcs& k, const QString& stored);
// The code an item stores.
QString BeallitasKod(const BeallitasKulcs& k, int index);

// Writes the company settings of one panel in one transaction; a failure stores none of
// them and shows "A beállítást (<key>) nem sikerült elmenteni!" once, for the key that failed.
bool CegBeallitasokIrasa(const QSqlDatabase& company, const QList<QPair<QString, QString>>& values);
// Writes the per-user values (section, name, value) of one panel; the first that cannot be
// written stops the save with one message naming the file.
struct FelhasznaloiErtek
{
    QString section;
    QString key;
    QString value;
};
bool FelhasznaloiBeallitasokIrasa(const QList<FelhasznaloiErtek>& values);

// The address panel.
struct CimAdatok
{
    QString CEGNEV;
    QString CEGTIPUS = QStringLiteral("EGYEB"); // "EV", "MAGAN" or "EGYEB"
    QString CEG_ADOSZAM;
    QString CEG_EUADOSZAM;
    QString CEG_ADOAZONOSITO;
    QString CEG_VAMAZONOSITO;
    QString CEG_VEZETEKNEV;
    QString CEG_KERESZTNEV;
    QStringList szekhely; // the ten seat keys, CEG_ORSZAG ... CEG_AJTO
    bool levelezesiAzonos = true;
    QStringList levelezesi; // the ten mailing keys, CEG_POSORSZAG ... CEG_POSAJTO
    QString lista1;
    QString lista2;
};
// The ten address keys of the seat, then of the mailing address.
const QStringList& szekhelyKulcsok();
const QStringList& levelezesiKulcsok();
// The street types of the type lists.
const QStringList& kozteruletJellegek();
inline const QStringList cegTipusok = {QStringLiteral("EV"), QStringLiteral("MAGAN"), QStringLiteral("EGYEB")};

CimAdatok CimAdatokOlvasas(const QSqlDatabase& company, const QString& cegNev);

enum class CimMezo { None, Adoszam, Adoazonosito, Vamazonosito };
struct CimFailure
{
    QString text; // empty when the online check has shown its own message
    CimMezo field = CimMezo::None;
};
// The checks, then the keys in one transaction. mentettAdoszam is the tax number the panel
// opened with; the online check runs only for a changed number of a company with a
// technical user, through the Online Invoice client's hook (without it the service counts
// as unreachable, so the number is accepted).
std::optional<CimFailure> CimadatokMentes(const QSqlDatabase& company, CimAdatok a, const QString& mentettAdoszam);

// The opening balances of the cash desks and bank accounts, edited in memory.
struct NyitoSor
{
    int id = 0;
    QString megnevezes;
    QString pvagyb;
    common::Money bevetel;
    int buildno = 0;
};
// Bank accounts before cash desks, each by name. Throws db::DbError.
QList<NyitoSor> NyitoEgyenlegOlvasas(const QSqlDatabase& company);
// A typed balance: empty is 0; 12 or more characters, or 10^11 and more, are refused.
std::optional<common::Money> NyitoEgyenlegErtek(const QString& text, QString* refusal = nullptr);
common::Money NyitoEgyenlegOsszeg(const QList<NyitoSor>& rows);

struct NyitoMentesResult
{
    bool saved = false;
    // The rows as they stand afterwards: rows another user deleted meanwhile are gone and
    // the others carry the current row version, so that the next save may store them.
    QList<NyitoSor> rows;
    int focusRow = -1; // the cash desk whose rounding question was answered No
};
// The checks and questions, then every balance in one transaction, each row only in the
// version that was read.
NyitoMentesResult NyitoEgyenlegMentes(const QSqlDatabase& company, const QList<NyitoSor>& rows);

inline const QString NyitoValtozott =
    QStringLiteral("A Pénztár/Bank törzsadatot egy másik felhasználó időközben megváltoztatta!");

} // namespace core
