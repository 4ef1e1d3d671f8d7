#pragma once

#include "connections.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// The partner's country test and the lookups of towns, postal codes, VAT keys and
// customs tariff numbers. The lookups read the company database (MainConnection unless
// told otherwise), show nothing and let a database error reach the caller (db::DbError).
namespace common {

// Result of AfaKulcsKereses; ID 0 = not found.
struct TAfakulcs
{
    int ID = 0;
    QString ROVIDNEV;
    QString HOSSZUNEV;
    bool ALAPERTELMEZETT = false;
    double KULCS = 0;
};

bool BelfoldiOrszag(const QString& country);
// The same test as an SQL condition over <alias>.szlaorszag (the alias a fixed name of the caller).
QString BelfoldiOrszagFeltetel(const QString& tableAlias);
QString KulfoldiOrszagFeltetel(const QString& tableAlias);

QString VarosIranyitoszambol(const QString& postalCode, const QSqlDatabase& db = dataModule().MainConnection());
QString IranyitoszamVarosbol(const QString& town, const QSqlDatabase& db = dataModule().MainConnection());
double AfaKulcsErtek(int vatKeyId, const QSqlDatabase& db = dataModule().MainConnection());
TAfakulcs AfaKulcsKereses(const QString& text, bool byId, const QSqlDatabase& db = dataModule().MainConnection());

// Reopens query (bound to the company database) on the tariff list; year is the return
// year. A failed query throws db::DbError, as every lookup does, and leaves it inactive.
void VtszListaMegnyitas(QSqlQuery& query, const QString& mode, int year);
QString VtszModAbevSorbol(const QString& returnYear, const QString& rowCode);
QString VtszMertekegyseg(const QString& vtszText);

} // namespace common
