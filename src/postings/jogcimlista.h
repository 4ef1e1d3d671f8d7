#pragma once

#include "common/filters.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The criteria of the title list and the list itself: the filter window edits a criteria
// value its opener keeps, and the register builds its statement from it. No Qt Widgets
// header here.
namespace postings {

struct JogcimSzuresFeltetelek
{
    QString gyorskod;
    int gyorskodszurmod = common::Pontosan;
    QString megnevezes;
    int megnevezesszurmod = common::Kezdodik;
    // 0 "csak bevételek", 1 "csak kiadások", 2 "minden jogcím megjelenítése"
    int penzmozgas = 2;
    // 0 "csak aktív (nem rejtett) jogcímek", 1 "csak inaktív (rejtett) jogcímek", 2 all
    int statusz = 2;
    common::TSzuresCsopArray OszlopokCsop;
    common::TSzuresCsopArray AfakulcsCsop;
    double AfaSzazalekSzures = -1; // -1: no restriction

    // SzuresTorlese: every criterion back to its default (the check lists unticked).
    void SzuresTorlese();
};

inline const QStringList PenzmozgasElemek = {
    QStringLiteral("csak bevételek"), QStringLiteral("csak kiadások"), QStringLiteral("minden jogcím megjelenítése")};
inline const QStringList StatuszElemek = {QStringLiteral("csak aktív (nem rejtett) jogcímek"),
                                          QStringLiteral("csak inaktív (rejtett) jogcímek"),
                                          QStringLiteral("minden jogcím megjelenítése")};

// The check lists of the filter window: the columns (no VAT column) by type and order,
// the VAT keys highest rate first with "(Üres)" last.
common::TSzuresCsopArray JogcimOszlopCsoport(const QSqlDatabase& db);
common::TSzuresCsopArray JogcimAfakulcsCsoport(const QSqlDatabase& db);

// The conditions on the title alias "j", in the order of the window's fields, with their
// description lines (not yet closed). The VAT percent compares the key's rate rounded to
// two decimals, so 27 finds every key of 27 %.
common::FilterConditions JogcimSzures(const JogcimSzuresFeltetelek& c);

// One listed title.
struct JogcimListaSor
{
    int ID = 0;
    QString GYORSKOD;
    QString MEGNEVEZES;
    QString BVAGYK;
    int OSZLOPID = 0;
    int AFAKOD = 0;
    QString OSZLOPNEV;
    bool REJTETT = false;
    QString CALCBVAGYK;
    QString CALCAFAKULCSNEV;
};

struct JogcimLista
{
    QList<JogcimListaSor> sorok;
    QStringList leiras; // closed; empty when the list is not filtered
};

// The titles the criteria let through, in the order of the sort field. Throws db::DbError.
JogcimLista JogcimListaOlvasas(const QSqlDatabase& db,
                               const JogcimSzuresFeltetelek& c,
                               const QString& rendezesMezo = QStringLiteral("MEGNEVEZES"),
                               const QString& rendezesIrany = QStringLiteral("ASC"));

// One row of the list's statement (JogcimListaAlap's columns).
JogcimListaSor jogcimListaSorOlvasas(const QSqlQuery& q);
// How many titles the criteria let through; the register reads it beside its rows (it uses
// db alone).
int jogcimDarab(const QSqlDatabase& db, const JogcimSzuresFeltetelek& c);

// The register's base statement: every title joined to its column, with the direction
// and VAT key names; the filter's lines follow it, then the order.
const QString& JogcimListaAlap();
// The order of the list for a sort field of the grid (any other field: the name).
QString JogcimListaRendezes(const QString& field, const QString& irany);

} // namespace postings
