#pragma once

#include <QSqlDatabase>
#include <QString>

#include <stdexcept>

// The small lookups on the VAT return lines (ABEVAFA) and the row lists of their command
// words. The lookups bind their values and let a database error reach the caller
// (db::DbError); a lookup that finds nothing gives 0.
namespace taxreturns {

// A row list whose range cannot be read (no "-", or ends that are not whole numbers).
class SorlistaHiba : public std::runtime_error
{
public:
    explicit SorlistaHiba(const QString& list);
};

// The id of the year's line with that line number; 0 when there is none.
int AbevSorIdSorszambol(const QSqlDatabase& db, const QString& verzio, const QString& bevallsor);
// The first line of the year whose name contains the text (as written: "%" and "_" are no
// wildcards), among the selectable lines or else among the headings; 0 when none.
int AbevSorIdMegnevezesbol(const QSqlDatabase& db, const QString& text, const QString& verzio, bool valaszthato);
// NAVCASEID of the VAT key when above 0, else 0.
int AfakulcsNavCaseId(const QSqlDatabase& db, int afakulcsId);

// "SUM01-35,110" -> "01,02,...,35,110". Throws SorlistaHiba.
QString AbevSorlistaKifejtes(const QString& text);
// "37,46a" -> "'37','46a'"; blank -> empty.
QString ListaElemIdezes(const QString& text);

} // namespace taxreturns
