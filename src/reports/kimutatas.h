#pragma once

// What the reports share below their windows: the setting that puts the filter first, the
// partner criterion of their filters, the year list, the ORDER BY of a rebuild and the
// checks of the typed numbers. Every report is a statement builder over its criteria
// value (criteria, place or year, sort -> SQL with placeholders, its values, the
// description lines and whether the list counts as filtered), a row type with its reader,
// and its totals; the windows (reports_widgets, kimutatasablak.h) stand on them.

#include "common/filters.h"
#include "common/money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace reports {

// Per-user "Beállítások"/"Kimutatások előtt mindig legyen szűrés" (default "0"): any other
// value shows a report's filter before its list.
inline const QString SzuresElobbKulcs = QStringLiteral("Kimutatások előtt mindig legyen szűrés");
bool SzuresElobb();

// The partner name's fourth mode, "törzsből:" (the partner picked from the register).
inline constexpr int TorzsbolMod = 3;
// The text modes of the report filters and the partner's four.
const QStringList& szovegModok();
const QStringList& partnerModok();

// The partner criterion: a picked partner ("törzsből:" with an id) adds "AND (<idExpr>=?) "
// and "partner kódja: <id>,"; "törzsből:" without one adds nothing (a partner that was
// never picked restricts nothing); any other mode is a text criterion on nameExpr.
bool SzuresPartner(common::FilterConditions& f,
                   const QString& name,
                   int mode,
                   int partnerId,
                   const QString& idExpr,
                   const QString& nameExpr,
                   const QString& label = QStringLiteral("a partner neve"));

// The ORDER BY of a rebuild: the sort field when it is one of fields (the list's own fixed
// names, compared without letter case), else fallback, in its direction ("ASC"/"DESC"),
// then the tie-breaks that are not the sort field, each in the same direction. column maps
// a field to its expression in the statement (the field itself when it gives nothing).
struct Rendezes
{
    QStringList fields;
    QString fallback;
    QStringList tieBreaks;
    std::function<QString(const QString& field)> column;
    QString orderBy(const QString& field, const QString& direction) const;
    // The sort field as the list keeps it: one of fields, else fallback.
    QString field(const QString& field) const;
};

// The years that have postings, in ascending order; the year of today alone when there is
// none. One index probe per year.
QList<int> EvLista(const QSqlDatabase& db, const QDate& today = QDate::currentDate());

// A filing number typed or pasted into a filter: digits only, at most twelve. The refusal
// of anything else (none for an empty text).
inline const QString IktatoszamHiba = QStringLiteral("Az iktatószám csak számjegyeket tartalmazhat (legfeljebb 12-t)!");
std::optional<QString> iktatoszamEllenorzes(const QString& text);
// The refusal of a pasted amount that is no whole number of forints.
inline const QString OsszegHiba = QStringLiteral("Az összeg mezőbe csak egész forint összeg írható!");
bool egeszForint(const QString& pasted);

// "Figyelmeztetés" checks of the posting filters: at least one posting type and one direction.
std::optional<QString> TipusIranyEllenorzes(bool k, bool b, bool e, bool bevetel, bool kiadas);

// The closing values of a money column as the lists show them: "1 234 Ft".
QString Ft(common::Money m);

} // namespace reports
