#pragma once

#include "konyveles.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace postings {

// The columns of an invoice (SZAMLA) that a settlement posting is made from.
struct InvoiceHeader
{
    int id = 0;
    QString tipus;
    QDate teljesites;
    QDate afaesed; // invalid: NULL
    QString bizonylatszam;
    int ugyfelid = 0;
    common::Money netto;
    common::Money afa;
    common::Money brutto;
    QString megjegyzes;
};

std::optional<InvoiceHeader> loadInvoiceHeader(const QSqlDatabase& db, int id);

enum class AssignmentMatch { Equal, Different, TariffDifferent, NoInvoiceLines };

// Line by line, in list order: title, column and VAT key equal, and the tariff numbers equal
// once trimmed (NULL and blank alike). Amounts, notes, groups and quantities may differ.
AssignmentMatch matchAssignment(const QList<PostingLine>& invoiceLines, const QList<PostingLine>& settlementLines);

// Whether a settlement keeps the account assignment of its invoice. invoiceLines empty
// (nullopt): the stored lines of the invoice, as posting validation checks an edited
// settlement; settlementLines nullopt: the lines of the invoice's first stored settlement,
// as invoice validation checks an edited invoice. A failure shows its warning.
bool SzamlaKontirozasEgyezes(const QSqlDatabase& db,
                             int invoiceId,
                             const std::optional<QList<PostingLine>>& invoiceLines,
                             const std::optional<QList<PostingLine>>& settlementLines);

inline const QString EsemenyNeveSzamlaKipontozaskor = QStringLiteral("Esemény neve számla kipontozáskor");

// The economic-event text of a settlement posting by the company setting "Esemény neve
// számla kipontozáskor": the invoice note, the line titles (each once, in order of first
// use) or the first title, with or without the note; at most 50 characters.
QString KiegyenlitesEsemenyNev(const QSqlDatabase& db, const InvoiceHeader& invoice, const QList<PostingLine>& lines);
// The same over the stored lines of one posting or invoice.
QString KiegyenlitesEsemenyNev(const QSqlDatabase& db, const InvoiceHeader& invoice, LineTable table, int fejid);

// Stores the posting that settles the invoice at once (type, dates, partner, default money
// place of the cash or bank kind, the invoice's lines and totals) and recomputes the
// invoice. With ownTransaction all in a transaction of its own, otherwise inside the
// caller's open transaction, to a savepoint. The new filing number, or 0 when nothing was
// stored. Shows nothing.
int SzamlaKiegyenlitesRogzites(const QSqlDatabase& db,
                               bool ownTransaction,
                               const InvoiceHeader& invoice,
                               const QList<PostingLine>& lines,
                               const QString& invoiceType,
                               int invoiceId,
                               bool reverseChargeDate,
                               bool cash);
// The same from the invoice's stored lines (the spreadsheet import).
int SzamlaKiegyenlitesRogzites(const QSqlDatabase& db,
                               bool ownTransaction,
                               const InvoiceHeader& invoice,
                               const QString& invoiceType,
                               int invoiceId,
                               bool reverseChargeDate,
                               bool cash);

} // namespace postings
