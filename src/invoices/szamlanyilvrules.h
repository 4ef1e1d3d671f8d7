#pragma once

#include "common/filters.h"
#include "common/money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The invoice register's rules: the criteria of the invoice filter, the statement built
// from them, the rows, their settlement states and totals, the delete, and the label of
// the settlements window. No Qt Widgets header here.
namespace invoices {

// The criteria the invoice filter window holds; the register rebuilds from them.
struct SzamlaSzuresKriteriumok
{
    QString SzamlaTipus = QStringLiteral("K");
    bool init = false; // the main window's opener set the captions by type

    int bizonylatszamMod = common::Kezdodik;
    QString bizonylatszam;
    int ugyfelnevMod = common::Kezdodik; // 3: "törzsből:"
    QString ugyfelnev;
    int KivalasztottPartnerID = 0;
    QDate kelttol, keltig;
    QDate teljesitestol, teljesitesig;
    QDate esedekessegtol, esedekessegig;
    QDate kiegyenlitestol, kiegyenlitesig;
    QDate afaesedtol, afaesedig;
    common::Money nettoTol, nettoIg;
    common::Money afaTol, afaIg;
    common::Money bruttoTol, bruttoIg;
    common::Money tartozasTol, tartozasIg;
    int megjegyzesMod = common::Tartalmazza;
    QString megjegyzes;
    common::TSzuresCsopArray FizmodCsop;
    bool kiegyenlitett = true;
    bool keskiegyenlitett = true;
    bool kintlevoseg = true;
    bool lejartKintlevoseg = true;
    bool tulfizetes = true;
    int penzforgalmi = 2; // 0 only cash accounting, 1 only not, 2 all
    int elozmenyMod = 2;  // 0 "van:", 1 "nincs", 2 "mindegy"
    QString elozmenyszla;

    int gyorskodMod = common::Pontosan;
    QString gyorskod;
    int jogcimneveMod = common::Kezdodik;
    QString jogcimneve;
    int tetelMegjegyzesMod = common::Tartalmazza;
    QString tetelMegjegyzes;
    int vtszMod = common::Kezdodik;
    QString vtsz;
    common::TSzuresCsopArray AfakulcsCsop;
    common::TSzuresCsopArray Csoport1Csop;

    // Every criterion back to its default (the type and the captions stay).
    void SzuresTorlese();
    // "Kintlévőség" for outgoing invoices of the main window's opener, else "Tartozás".
    QString tartozasFelirat() const;
};

inline constexpr int TorzsbolMod = 3;
inline const QString SzuresMezoHiba =
    QStringLiteral("Kérem, határozza meg a kiegyenlítés jellegét legalább 1 szempont szerint!");
// At least one settlement state must be asked for.
bool kiegyenlitesJellegMegadva(const SzamlaSzuresKriteriumok& k);

// The settlement states a list of invoices may be restricted to; all five: no restriction.
struct KiegyenlitesAllapotok
{
    bool kiegyenlitett = true;
    bool keskiegyenlitett = true;
    bool kintlevoseg = true;
    bool lejartKintlevoseg = true;
    bool tulfizetes = true;
};
// "kiegyenlítés szerint:" over the invoices as sz: the states asked for, those still open
// within or past their due date by today; label names what is open ("kintlévőség",
// "tartozás"). False, and nothing added, when every state is asked for.
bool SzuresKiegyenlites(common::FilterConditions& f,
                        const KiegyenlitesAllapotok& a,
                        const QDate& today,
                        const QString& label);

// The statement of the register: every invoice of the type that passes the criteria, with
// partner name, payment method and open amount; values bound in order; the description.
struct SzamlaLekerdezes
{
    QString sql; // without its order
    QVariantList values;
    QStringList leiras;
    bool szurt = false;
};
SzamlaLekerdezes GenerateQuery(const SzamlaSzuresKriteriumok& k, const QDate& today);

// The order of the register's statement: the column with the tie-breaks KELT and
// BIZONYLATSZAM in the same direction (not repeating the column). Unknown columns sort by
// TELJESITES.
QString rendezes(const QString& mezo, const QString& irany);

// One row of the register.
struct SzamlaSor
{
    int id = 0;
    QString tipus;
    QString bizonylatszam;
    int ugyfelid = 0;
    QString ugyfelnev;
    QDate kelt;
    QDate teljesites;
    QDate esedekesseg;
    QDate kiegyenlites;
    QDate afaesed;
    common::Money netto;
    common::Money afa;
    common::Money brutto;
    common::Money tartozas;
    int buildno = 0;
    QString megjegyzes;
    bool penzforgalmiafas = false;
    int fizmodkod = 0;
    QString elozmenyszla;
    QString fizetesimod;
    bool fizmodkp = false;
};
QList<SzamlaSor> szamlaLista(const QSqlDatabase& db, const SzamlaLekerdezes& q, const QString& order = QString());
// One row of the statement (GenerateQuery's columns).
SzamlaSor szamlaSorOlvasas(const QSqlQuery& s);

struct SzamlaOsszesen
{
    int count = 0;
    common::Money netto;
    common::Money afa;
    common::Money brutto;
    common::Money tartozas;
};
SzamlaOsszesen CalcOsszesen(const QList<SzamlaSor>& rows);
// The same read by one aggregate over the statement; the register reads it beside its rows,
// possibly in a worker thread: it uses d alone.
SzamlaOsszesen szamlaOsszesites(const QSqlDatabase& d, const SzamlaLekerdezes& q);

// The colour of a row: overdue and unsettled, unsettled, settled late, or normal. Due today
// is not overdue.
enum class SzamlaAllapot { Normal, Kintlevoseg, LejartKintlevoseg, Kesedelmes };
SzamlaAllapot sorAllapot(const SzamlaSor& row, const QDate& today);

// The delete of an invoice with its lines, in one transaction that first takes the
// invoice and then counts the settling postings, so that one arriving meanwhile is seen.
enum class SzamlaTorlesEredmeny { Torolve, VanKiegyenlites, Nincs, Hiba };
SzamlaTorlesEredmeny SzamlaTorles(const QSqlDatabase& db, int id);
inline const QString SzamlaTorlesKiegyenlitesUzenet =
    QStringLiteral("A számla nem törölhető, mert egy vagy több kiegyenlítés tartozik hozzá!\nA számla törlése előtt "
                   "távolítsa el a kiegyenlítéseket a Kiegyenlítés kezelése ablakból!");
inline const QString SzamlaTorlesHiba = QStringLiteral("A számla törlése nem sikerült! Próbálja újra!");

// The third amount of the settlements window.
struct KiegyenlitesFelirat
{
    enum class Szin { Kek, Piros, Zold };
    QString felirat;
    Szin szin = Szin::Zold;
    bool ertekLathato = false;
    common::Money ertek; // |gross - settled|
};
KiegyenlitesFelirat kiegyenlitesFelirat(const QString& tipus, common::Money brutto, common::Money kiegyenlitve);

} // namespace invoices
