#pragma once

#include "common/filters.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// The partner register without its window: the criteria of its filter, the list, and
// delete, hide and unhide over listed partners.
namespace invoices {

// The filter window's criteria; after SzuresTorlese every partner shows.
struct PartnerSzures
{
    enum Statusz { CsakAktiv = 0, CsakInaktiv = 1, Mind = 2 };

    QString kodtol, kodig;
    QString nev, orszag, irsz, varos, cim, adoszam, euadoszam, megjegyzes;
    int nevMod = common::Kezdodik, orszagMod = common::Kezdodik, irszMod = common::Kezdodik,
        varosMod = common::Kezdodik, cimMod = common::Kezdodik, adoszamMod = common::Kezdodik,
        euadoszamMod = common::Kezdodik;
    int megjegyzesMod = 1; // begins with (0) or contains (1)
    int statusz = Mind;
    bool vevo = true, szallito = true, altalanos = true;

    void SzuresTorlese() { *this = PartnerSzures{}; }
};

inline const QString PartnerTipusHiany =
    QStringLiteral("Kérem, határozza meg a partner típusát legalább 1 szempont szerint!");

// The filter's check: at least one type; the warning otherwise.
inline bool PartnerSzuresEllenorzesOk(const PartnerSzures& s)
{
    return s.vevo || s.szallito || s.altalanos;
}

// The conditions on "u" (UGYFEL) with bound values and the description lines, in the
// register's order; the last description line ends in ".".
common::FilterConditions PartnerSzuresFeltetel(const PartnerSzures& s);

struct PartnerSor
{
    int id = 0;
    QString szlanev, adoszam, euadoszam, orszag, irsz, varos, cim, tipus, megjegyzes;
    bool rejtett = false;
    int buildno = 0;
};

// "Vevő", "Szállító" or "Általános".
QString PartnerSorTipus(const PartnerSor& p);

// The listed partners by name; the note only when asked for (the export with notes).
QList<PartnerSor> PartnerNyilvantartas(const QSqlDatabase& db, const PartnerSzures& s, bool megjegyzessel);

// The register's statement in the grid's order: the field (a column of the grid; the name
// when unknown), then the code, both in the direction given.
struct PartnerLekerdezes
{
    QString sql;
    QVariantList values;
};
PartnerLekerdezes partnerLekerdezes(const PartnerSzures& s,
                                    bool megjegyzessel,
                                    const QString& field = QStringLiteral("SZLANEV"),
                                    const QString& direction = QStringLiteral("ASC"));
// One row of the statement.
PartnerSor partnerSorOlvasas(const QSqlQuery& q);
// How many partners pass; the register reads it beside its rows (it uses db alone).
int partnerDarab(const QSqlDatabase& db, const PartnerSzures& s);

// The administrator, who alone may delete and unhide in bulk, is the user with identifier 1.
inline bool PartnerAdminisztrator(int userId)
{
    return userId == 1;
}

enum class PartnerTorlesEredmeny { Torolve, Elrejtve, Nincs };

// Under the partner's row lock, in one transaction: deleted when no posting or invoice
// names it, else hidden, so a posting saved meanwhile never loses its partner.
PartnerTorlesEredmeny PartnerTorles(const QSqlDatabase& db, int id);

struct TomegesEredmeny
{
    int torolve = 0;
    int elrejtve = 0;
};

// Every listed partner under its row lock, in one transaction: the unreferenced ones
// deleted, the referenced ones hidden.
TomegesEredmeny PartnerTomegesTorles(const QSqlDatabase& db, const QList<int>& ids);
// Unhides the partners; the number changed.
int PartnerFelfedes(const QSqlDatabase& db, const QList<int>& ids);

} // namespace invoices
