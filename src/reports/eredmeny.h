#pragma once

// The income statement: for one calendar year, month by month, the income (all receipts
// less the income outside the tax base and the VAT payable), the expense (all payments
// less the expense that is no cost, the VAT deductible and the investments), the monthly
// result and the result since January; a month without postings carries the result of
// the month before it.

#include "common/money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace reports {

struct EredmenySor
{
    int HO = 0; // 1..12
    common::Money BEVETEL;
    common::Money KIADAS;
    common::Money HAVIEREDMENY;
    common::Money EVESEREDMENY;
};

// The twelve months' statement; its values are the year's first day and the next year's.
QString EredmenySql();
// Always twelve rows, in month order.
QList<EredmenySor> EredmenyOlvasas(const QSqlDatabase& db, int ev);

struct EredmenyOsszesen
{
    common::Money SUMBEVETEL;
    common::Money SUMKIADAS;
    common::Money eves() const { return SUMBEVETEL - SUMKIADAS; }
};
EredmenyOsszesen EredmenyOsszesites(const QList<EredmenySor>& sorok);

} // namespace reports
