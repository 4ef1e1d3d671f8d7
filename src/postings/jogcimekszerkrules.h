#pragma once

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The posting-title editor's rules: what it shows when it opens, its lookup lists, the
// checks before a save, and the save of the title with its return lines and the move of
// its lines to a new column, all in one transaction. Also the register's delete-or-hide.
// No Qt Widgets header here; questions go through the message service.
namespace postings {

// The return years a title has a line for, 2013 to 2026.
const QStringList& BevallasEvek();

struct JogcimLink
{
    int ABEVSORID = 0;
    int ABEVSORIDEXTRA = 0;
    bool operator==(const JogcimLink&) const = default;
};
// The title's return lines by year ("2013"), the editor's working copy.
using JogcimLinkek = QMap<QString, JogcimLink>;

struct JogcimAdatok
{
    QString GYORSKOD;
    QString MEGNEVEZES;
    QString BVAGYK = QStringLiteral("B");
    int OSZLOPID = 0;
    int AFAKOD = 0;
    bool rejtett = false; // shown only, never written here
    int BUILDNO = 0;
};

struct JogcimOszlop
{
    int ID = 0;
    QString MEGNEVEZES;
};
struct JogcimAfakulcs
{
    int ID = 0;
    QString HOSSZUNEV;
    double KULCS = 0;
};

// The columns of a direction (no VAT column), by SORREND.
QList<JogcimOszlop> JogcimOszlopLista(const QSqlDatabase& db, const QString& irany);
// Every VAT key, highest rate first.
QList<JogcimAfakulcs> JogcimAfakulcsLista(const QSqlDatabase& db);

inline const QString NincsMegadva = QStringLiteral("<Nincs megadva>");
// What a year's box shows: the second line when there is one, else the line, as
// "BEVALLSOR. MEGNEVEZES"; "<Nincs megadva>" without a link.
QString AbevSorSzoveg(const QSqlDatabase& db, const std::optional<JogcimLink>& link);

inline const QString JogcimekForm = QStringLiteral("JogcimekForm");
inline const QString KonyvelesTetelForm = QStringLiteral("KonyvelesTetelForm");

struct JogcimSzerkStart
{
    QString refusal; // the title is gone: shown, then the editor closes
    QString caption;
    JogcimAdatok adatok;
    JogcimLinkek linkek;
    int MasolandoID = 0; // 0 again when the copy source is gone
};

// The reads of the editor's opening: the title to change, or a new one, copied or blank;
// a blank new one opened from an expense line takes the expense direction and the first
// column of its direction. Throws db::DbError.
JogcimSzerkStart jogcimSzerkStart(
    const QSqlDatabase& db, int modositandoId, int masolandoId, const QString& hivoForm, const QString& hivoIrany);

enum class JogcimMezo { None, Megnevezes, Gyorskod, Afakulcs, Oszlop };

struct JogcimFailure
{
    QString text; // empty after a question answered "Nem"
    JogcimMezo field = JogcimMezo::None;
};

// What the editor knows beside the edited values.
struct JogcimSzerkAllapot
{
    int ModositandoID = 0;
    int betoltottAfakod = 0;   // as loaded
    int betoltottOszlopid = 0; // as loaded
    // The rates of the window's VAT-key list, read at its opening: a rate changed since
    // then blocks the save.
    QList<JogcimAfakulcs> afakulcsok;
    QString ujOszlopNev;     // the chosen column's name, for the move question
    bool athelyezes = false; // set by the checks: the lines follow the new column
};

// The checks before a save, first failing one returned; cleans name and quick code.
// Throws db::DbError.
std::optional<JogcimFailure>
Ellenorzesok(const QSqlDatabase& db, JogcimAdatok& a, const JogcimLinkek& linkek, JogcimSzerkAllapot& allapot);

// Progress of the column move: postings done, postings in all.
using Folyamat = std::function<void(int done, int total)>;

struct JogcimMentesEredmeny
{
    int mentettId = 0; // 0: nothing was saved
    std::optional<JogcimFailure> failure;
};

// The checks, then the title row (a change only while its BUILDNO is still the one read,
// REJTETT left alone), its return lines and, when the checks decided it, the move, in one
// transaction: a failure stores nothing and says which step failed.
JogcimMentesEredmeny JogcimAdatmentes(const QSqlDatabase& db,
                                      JogcimAdatok& a,
                                      const JogcimLinkek& linkek,
                                      JogcimSzerkAllapot& allapot,
                                      const Folyamat& folyamat = {});

// Moves every line of the title to the column, raises the row version of every invoice
// it touches and recomputes the detail columns of every posting it touches from the
// posting's lines. Runs inside the caller's transaction; throws db::DbError.
void OszlopAthelyezes(const QSqlDatabase& db, int jogcimId, int oszlopId, const Folyamat& folyamat = {});

enum class JogcimTorlesEredmeny { Torolve, Rejtve, Nincs };

// Deletes the title with its return lines, or hides it when a posting or invoice line
// uses it, under the title's row lock in one transaction. Throws db::DbError.
JogcimTorlesEredmeny JogcimTorlesVagyRejtes(const QSqlDatabase& db, int id);
void JogcimRejtettVisszavonas(const QSqlDatabase& db, int id);

// Texts of the editor and the register.
inline const QString JogcimTorolve = QStringLiteral("A jogcímet egy másik felhasználó törölte a rendszerből!");
inline const QString JogcimKilepesKerdes = QStringLiteral("Biztos benne, hogy nem menti el az adatokat?");
inline const QString JogcimValtozasKerdes = QStringLiteral("Szeretné elmenteni a jogcím adait érintő változásokat?");

} // namespace postings
