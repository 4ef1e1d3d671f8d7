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
QString cegnevTisztitas(const QString& name);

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
CompanySaveResult CegAdatmentes(const QSqlDatabase& sys, const CompanyEdit& e, int actingUserId);

// The rest of a new company (after its row is stored): its database is created and
// brought to the program's build, then the ticked groups are taken over. Every step shows
// its own failure and the later steps are skipped; the row stays in every case, so a
// company whose database could not be made is completed at its first entry. The
// connections are opened under connectionPrefix and closed at the end.
void UjCegLetrehozas(Session& s,
                     const QSqlDatabase& sys,
                     const CompanyEdit& e,
                     const QString& adatbazis,
                     platform::StatusLine* label,
                     const QString& connectionPrefix);

// Copies one table of the source company into the new one. With a key column every row
// keeps its identifier and the identity counter moves past the largest one; without one
// an identity column gets new values. False after a failure (shown), the target then empty.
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

inline const QString CegHasznalatban = QStringLiteral("Ez a cég nem törölhető, mert jelenleg is használatban van!");

} // namespace core
