#pragma once

#include "importszamla.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The texts of the outgoing-invoice import's preview, apart from its window.
namespace invoices {

// The preview's columns, the cash-accounting one last.
const QStringList& SzamlaImportElonezetFejlec();

// One line of texts per row, in the columns above: dates as "2024.03.15.", amounts as
// "#,###0 Ft", the VAT key's short name, the title's and the column's names.
QList<QStringList>
SzamlaImportElonezet(const QSqlDatabase& db, const QList<ImportSzamla>& sorok, const QList<KulcsBontas>& bontas);

// A rate of page 4 in hundredths of a percent as "#,###0.00%": 2700 gives "27,00%".
QString SzamlaImportKulcsSzoveg(int afaszazalek);

} // namespace invoices
