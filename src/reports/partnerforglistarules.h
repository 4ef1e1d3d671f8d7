#pragma once

#include "common/filters.h"
#include "common/money.h"
#include "kimutatas.h"
#include "szamlanyilvrules.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The partner turnover: per partner the sums of the invoices of one type that the criteria
// select, and the partner's open amount; partners further chosen by ranges of those sums.
// No Qt Widgets header here.
namespace reports {

// The criteria of the partner turnover filter "Számlák szűrése". Modes are the indices of
// the mode boxes (the partner also has 3 "törzsből:"). Amounts in whole forints, 0 = no bound.
struct PartnerForgKriteriumok
{
    QString SzamlaTipus = QStringLiteral("K"); // "K" outgoing, "B" incoming

    int bizonylatszamszurmod = common::Kezdodik;
    QString bizonylatszam;
    int ugyfelnevszurmod = common::Kezdodik;
    QString ugyfelnev;
    int KivalasztottPartnerID = 0;
    QDate kelttol, keltig;
    QDate teljesitestol, teljesitesig;
    QDate esedekessegtol, esedekessegig;
    QDate kiegyenlitestol, kiegyenlitesig;
    QDate afaesedtol, afaesedig;
    int megjegyzesszurmod = common::Tartalmazza;
    QString megjegyzes;
    common::TSzuresCsopArray FizmodCsop;
    int PenzforgalmiCombo = 2; // 0 only cash accounting, 1 only not, 2 every invoice
    bool CBKiegyenlitett = true;
    bool CBKeskiegyenlitett = true;
    bool CBKintlevoseg = true;
    bool CBLejartKintlevoseg = true;
    bool CBTulfizetes = true;
    common::Money nettoartol, nettoarig;
    common::Money afatol, afaig;
    common::Money bruttoartol, bruttoarig;
    common::Money tartozastol, tartozasig;

    // Every criterion to its default; the type stays, the payment methods keep their
    // entries, unticked.
    void SzuresTorlese();
};

// The word for the open amount: "Kintlévőség" for outgoing invoices, else "Tartozás" (the
// caption of the first open-state box, which the list takes as its own).
QString tartozasFelirat(const QString& szamlaTipus);
// "Kimenő számlák szűrése" / "Bejövő számlák szűrése".
QString partnerForgSzuresFejlec(const QString& szamlaTipus);
// "Lejárt kintlévőség" / "Lejárt tartozás".
QString lejartFelirat(const QString& szamlaTipus);
// "Partnerforgalom - kimenő számlák" / "Partnerforgalom - bejövő számlák".
QString partnerForgCim(const QString& szamlaTipus);
// The export's proposed name: "Partnerforgalom - Kimenő számlák" / "... - Bejövő számlák".
QString partnerForgFajlnev(const QString& szamlaTipus);

// At least one settlement state.
inline const QString KiegyenlitesJellegHiba =
    QStringLiteral("Kérem, határozza meg a kiegyenlítés jellegét legalább 1 szempont szerint!");
std::optional<QString> partnerForgEllenorzes(const PartnerForgKriteriumok& k);
// The payment methods, filled while still empty.
void partnerForgListakFeltoltese(const QSqlDatabase& db, PartnerForgKriteriumok& k);

struct PartnerForgLekerdezes
{
    QString tipus;
    QString sql; // the rows, without their order
    QVariantList values;
    QStringList leiras; // closed
    bool szurt = false;
};
// The settlement states compare with today, which the caller gives (the clock).
PartnerForgLekerdezes partnerForgLekerdezes(const PartnerForgKriteriumok& k, const QDate& today);

const QStringList& partnerForgRendezoMezok();
// The field (BRUTTO when unknown), then the name and the partner's code in its direction.
QString partnerForgRendezes(const QString& mezo, const QString& irany);
QString partnerForgSql(const PartnerForgLekerdezes& l, const QString& mezo, const QString& irany);

struct PartnerForgSor
{
    int ugyfelid = 0;
    QString ugyfelnev;
    common::Money netto;
    common::Money afa;
    common::Money brutto;
    common::Money tartozas;
};
PartnerForgSor partnerForgSorOlvasas(const QSqlQuery& q);

struct PartnerForgOsszesen
{
    common::Money netto;
    common::Money afa;
    common::Money brutto;
    common::Money tartozas;
};
PartnerForgOsszesen partnerForgOsszesites(const QList<PartnerForgSor>& rows);

// "Partnerforgalom - kimenő számlák (3 partner)".
QString partnerForgFejlec(const QString& szamlaTipus, int count);

// The invoice filter of a partner's invoices: the partner from the register, the build's
// invoice criteria carried over; the ranges of the sums are not.
void partnerForgLebontas(const PartnerForgKriteriumok& k,
                         const PartnerForgSor& row,
                         invoices::SzamlaSzuresKriteriumok& target);

} // namespace reports
