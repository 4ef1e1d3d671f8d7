#pragma once

#include "common/money.h"
#include "konyvelesszures.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The list of account-assignment lines: one row per line of the postings that the posting
// filter lets through, with its posting's data and the names of its title, cash-book column,
// VAT key and group; the totals signed by the posting's direction. No Qt Widgets header here.
namespace reports {

// The statement of one build, with everything the window, its print and its export need to
// know about the criteria it was built from (a filter edited and left with "Mégse" later does
// not change what the list shows).
struct KontirsorLekerdezes
{
    QString sql; // the rows, without their order
    QVariantList values;
    QStringList leiras; // closed
    bool szurt = false;
    bool csakDatumSzures = true;
    // The directions of the build: the totals' signs and the print's label follow them.
    bool bevetel = true;
    bool kiadas = true;
};
KontirsorLekerdezes kontirsorLekerdezes(const postings::PostingCriteria& c);

// The fields a sort may name, as the grid names them; anything else sorts by DATUM.
const QStringList& kontirsorRendezoMezok();
// The order of a rebuild: the field, then DATUM (unless it is the field), SORREND, FEJID
// (unless it is the field) and ID, all in the field's direction; nothing after ID.
QString kontirsorRendezes(const QString& mezo, const QString& irany);
// The statement with its order, as the list reads it.
QString kontirsorSql(const KontirsorLekerdezes& l, const QString& mezo, const QString& irany);

struct KontirSor
{
    QDate datum;
    QString bizonylatszam;
    int ugyfelid = 0;
    int sorrend = 0;
    QString bvagyk;
    QString ugyfelnev;
    int fejid = 0;
    int id = 0;
    common::Money netto;
    common::Money afa;
    common::Money brutto;
    QString megjegyzes;
    QString vtsz;
    std::optional<double> mennyiseg;
    QString jogcim;
    QString oszlop;
    QString afanev;
    QString csoport;
};
// One row of kontirsorSql (the query reads numbers with high precision).
KontirSor kontirSorOlvasas(const QSqlQuery& q);

// The footer's four totals: income added; expense subtracted, unless the list holds
// expenses alone (then added, so the sums show as positive).
struct KontirOsszesen
{
    int count = 0;
    common::Money netto;
    common::Money afa;
    common::Money brutto;
    double mennyiseg = 0;
};
// Read by one aggregate over the statement (possibly in a worker thread: it uses d alone).
KontirOsszesen kontirOsszesites(const QSqlDatabase& d, const KontirsorLekerdezes& l);
// The same over rows already read.
KontirOsszesen kontirOsszesites(const QList<KontirSor>& rows, bool bevetel, bool kiadas);
// Whether a line of the given direction is added (true) or subtracted.
bool kontirHozzaadando(const QString& bvagyk, bool bevetel, bool kiadas);

// The summary label of the print: "Összesen (bevétel-kiadás):" for both directions.
QString kontirOsszesenFelirat(bool bevetel, bool kiadas);

// "Kontírsorok listája (12 sor)".
QString kontirsorFejlec(int count);

} // namespace reports
