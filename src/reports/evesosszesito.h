#pragma once

// The annual summary by months: the fourteen money columns of the postings of one year,
// one row per month (months without postings included), and, for an unfiltered list on
// request, the yearly opening row before them and the closing row after them, so that the
// totals of income and expense are equal.

#include "common/filters.h"
#include "common/money.h"
#include "konyvelesnyilvsor.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <optional>

namespace reports {

struct EvesListaKriteriumok
{
    int ugyfelnevszurmod = common::Kezdodik;
    QString ugyfelnev;
    int KivalasztottPartnerID = 0;
    int esemenyszurmod = common::Pontosan;
    QString esemeny;
    int megjegyzesszurmod = common::Tartalmazza;
    QString megjegyzes;
    bool CBBevetel = true;
    bool CBKiadas = true;
    bool CBFotipusK = true;
    bool CBFotipusB = true;
    bool CBFotipusE = true;
    common::TSzuresCsopArray PenzintezetCsop;

    void SzuresTorlese();
};

std::optional<QString> EllenorzesOk(const EvesListaKriteriumok& c);
// The money places of the check list, by kind and name, without "(Üres)"; filled once.
void csoportListakFeltoltese(const QSqlDatabase& db, EvesListaKriteriumok& c);

// The opening row's and the closing row's month numbers.
inline constexpr int NyitoHo = 0;
inline constexpr int ZaroHo = 13;

using Osszegek = std::array<common::Money, postings::MoneyColumnCount>; // by postings::MoneyColumn

struct EvesSor
{
    int HO = 0; // 1..12, NyitoHo, ZaroHo
    Osszegek osszeg{};
};

// "ÉVES NYITÁS", "ÉVES ZÁRÁS", or "<year>. <month name>".
QString HonapFelirat(int ho, int ev);

// The criteria as one condition; the partner's table is joined only when a criterion reads it.
struct EvesEpites
{
    QString where; // after the year's range
    QVariantList values;
    QStringList leiras;
    bool szurt = false;
    bool partnerTabla = false;
};
EvesEpites EvesListaFeltetel(const EvesListaKriteriumok& c);

// The year's twelve months in month order, and with nyitoZaro (ignored when the list is
// filtered) the opening row first and the closing row last, in one snapshot.
struct EvesLista
{
    QList<EvesSor> sorok;
    bool nyitoZaro = false;
    Osszegek osszesen{}; // of every row, the opening and closing rows included
};
// The months' statement (its values: the year's first day and the next year's, then the criteria's).
QString EvesHonapokSql(const EvesEpites& e);
EvesLista EvesListaOlvasas(const QSqlDatabase& db, const EvesEpites& e, int ev, bool nyitoZaro);

inline const QString NyitoZaroSzuresTiltas = QStringLiteral("A funkció eléréséhez kapcsolja ki a szűrést!");
inline const QString NyitoZaroKulcs = QStringLiteral("Éves össz. lista nyito-zaro mutat");

} // namespace reports
