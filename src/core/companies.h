#pragma once

#include <QSqlDatabase>
#include <QString>

namespace platform {
class StatusLine;
}
struct Session;

namespace core {

// The groups of code tables a new company can take over from another one.
struct AtvetelCsoportok
{
    bool bankok = false;
    bool penztarak = false;
    bool afaKulcsok = false;
    bool csoportok = false;
    bool fizetesiModok = false;
    bool iranyitoszamok = false;
    bool partnerek = false;
    bool jogcimek = false;
    bool beallitasok = false;
};

// The company editor's values.
struct CompanyEdit
{
    int id = 0; // 0 = new company
    QString name;
    int buildNo = 0;
    bool atvet = false; // "Adatok átvétele másik cégből"
    int forrasCegId = 0;
    AtvetelCsoportok csoportok;
};

enum class CompanyField { None, Name, Groups };

struct CompanyRule
{
    QString text;
    CompanyField field = CompanyField::None;
    explicit operator bool() const { return !text.isEmpty(); }
};

// The name as it is stored: without leading and trailing blanks and control characters.
QString cleanCompanyName(const QString& name);

inline const QString CegnevVezerlokarakter = QStringLiteral("A cég neve nem megengedett vezérlőkaraktert tartalmaz!");

// EllenorzesOK of the company editor; the first failing rule. On success the new row
// version comes back through newBuildNo.
CompanyRule CegEllenorzes(const QSqlDatabase& sys, const CompanyEdit& e, int* newBuildNo = nullptr);

struct CompanySaveResult
{
    int mentettId = 0; // 0 = nothing stored
    QString message;
    CompanyField field = CompanyField::None;
    QString adatbazis; // the company's database name
};
// Adatmentes: validates and stores the CEGEK row; a new company gets its database name.
// A new company that takes over another's data gets its database too, made before the row
// with the mark of an unfinished take-over in it, and named in the row's transaction.
CompanySaveResult CegAdatmentes(const QSqlDatabase& sys, const CompanyEdit& e, int actingUserId);

// The rest of a new company (after its row is stored): its database is created and
// brought to the program's build, then the ticked groups are taken over. Every step shows
// its own failure and the later steps are skipped.
// Without a take-over the row stays in every case: a company whose database could not be
// made is completed at its first entry. With one, the company ends filled as asked or not
// at all: a step that fails before the copy takes the row (and the database it made) back
// and says so; the copy runs in one transaction on the new database, a savepoint per
// table, and until it commits the database carries the AtvetelFolyamatban mark, which
// its entry warns of (a program stopped half-way). A table whose copy failed stays empty,
// the later groups still copy. The settings are copied without the source's secrets and
// identity. The connections are opened under connectionPrefix and closed at the end.
// True while the company stays, false when it was taken back.
bool UjCegLetrehozas(Session& s,
                     const QSqlDatabase& sys,
                     const CompanyEdit& e,
                     const QString& adatbazis,
                     platform::StatusLine* label,
                     const QString& connectionPrefix);

// Copies one table of the source company into the new one, in a transaction of its own.
// With a key column every row keeps its identifier and the identity counter moves past
// the largest one; without one an identity column gets new values. Table and column names
// must be plain names. False after a failure (shown), the target then empty.
bool CopySQLTable(const QSqlDatabase& source,
                  const QSqlDatabase& target,
                  const QString& KulcsMezo,
                  const QString& TablaNev,
                  const QString& Megnevezes,
                  platform::StatusLine* label = nullptr);

// Deletes a company: its rows and its database. The rows are deleted in a transaction
// that stays open while the database is dropped, and is committed only after the drop;
// a drop that fails (the database in use) rolls the rows back, so no company row is ever
// left pointing at a missing database that its next entry would create empty. Returns
// the message of a refusal or failure (already worded for the user), empty on success.
QString CegTorles(const Session& s, const QSqlDatabase& sys, int id, int actingUserId);

// The BEALLITASOK key of a new company whose take-over has not committed yet (its value:
// the source's database), and what its entry says of it.
inline const QString AtvetelFolyamatban = QStringLiteral("Adatatvetel folyamatban");
inline const QString FelbeszakadtAtvetel = QStringLiteral(
    "FIGYELEM! Ennek a cégnek a létrehozása a másik cégből való adatátvétel közben megszakadt, ezért az átvenni "
    "kívánt adatok (bankok, pénztárak, ÁFA kulcsok, partnerek, jogcímek, beállítások stb.) hiányoznak, vagy "
    "helyettük az alapértelmezett adatok szerepelnek!\rJavasoljuk, hogy törölje ezt a céget, és hozza létre újra!");
// Shown when a take-over that could not start took its new company back.
inline const QString CegNemJottLetre =
    QStringLiteral("Az új cég létrehozása nem sikerült, ezért a cég nem került be a nyilvántartásba!");

inline const QString CegHasznalatban = QStringLiteral("Ez a cég nem törölhető, mert jelenleg is használatban van!");

} // namespace core
