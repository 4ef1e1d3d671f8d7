#pragma once

#include "konyvelesnyilvsor.h"
#include "konyvelesszures.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <array>
#include <optional>

namespace postings {

// The key under which the register tells its rows apart (a yearly row and a posting may
// share an ID).
inline qint64 rowKey(RowKind kind, int id)
{
    return (qint64(kind) << 32) | quint32(id);
}
inline qint64 rowKey(const PostingRegisterRow& r)
{
    return rowKey(r.kind, r.id);
}

// The register's fields that a sort may name, in grid order; anything else is refused.
const QStringList& registerSortFields();
// The ORDER BY of a sort over the register's statement: the field (whitelisted; DATUM when
// unknown), then DATUM unless it is the field, SORREND and ID unless the field is ID, all
// in the main direction; reversed reads the list from its end.
QString registerOrderBy(const QString& field, const QString& direction, bool reversed);
// The register's statement of its rows, in that order (the reader's; benchmarks run it bare).
QString
registerRowsSql(const PostingSelection& s, const QString& sortField, const QString& sortDirection, bool reversed);

// What one aggregate over the criteria gives before any row is read.
struct RegisterSummary
{
    int count = 0;
    std::array<common::Money, MoneyColumnCount> sums{};
    common::Money netPenztar; // income minus expense of the cash-desk postings
    common::Money netBank;
    int maxId = 0;
};

// A rebuild's head: the summary, and the yearly rows when they are shown.
struct RegisterHead
{
    RegisterSummary summary;
    QList<PostingRegisterRow> opening; // cash desks, then banks
    QList<PostingRegisterRow> closing;
    int rowCount() const { return summary.count + int(opening.size() + closing.size()); }
    // The footer: the sums with the yearly rows counted in.
    std::array<common::Money, MoneyColumnCount> footer() const;
};

// The yearly rows need a whole calendar year and nothing but the posting-date range. False
// when not; unless silent the warning says why.
bool NyitoZaroMutathato(const PostingCriteria& c, bool csakDatumSzures, bool silent);
// The official printout needs nothing but the posting-date range, both dates in one year.
bool StelvarodnikNyomtathato(const PostingCriteria& c, bool csakDatumSzures);

// The four yearly rows of year: opening rows (SORREND -1, 1 January, "Nyitás") of the cash
// desks and the banks with the given opening balances, then the closing rows (SORREND
// 100000000, 31 December, "Zárás"), numbered from firstId. The place word is plural when the
// company has two places of the kind.
void evesSorok(const QSqlDatabase& db,
               int year,
               common::Money nyitoPenztar,
               common::Money nyitoBank,
               common::Money zaroPenztar,
               common::Money zaroBank,
               int firstId,
               QList<PostingRegisterRow>& opening,
               QList<PostingRegisterRow>& closing);

// One row of the register's statement (registerRowsSql).
PostingRegisterRow readRegisterRow(const QSqlQuery& q);

// What the register shows of its whole list: the count and the sums of the postings that
// pass, and with yearly the four yearly rows. The register reads it beside its rows, in
// their snapshot, on a connection of its own (possibly in a worker thread): it uses d alone.
RegisterHead registerHead(const QSqlDatabase& d, const PostingCriteria& c, const PostingSelection& s, bool yearly);

// The refusals of the register's actions on the current row; none when it may go on.
std::optional<QString> modositasTiltas(const QSqlDatabase& db, const PostingRegisterRow& row);
std::optional<QString> masolasTiltas(const PostingRegisterRow& row);
std::optional<QString> torlesTiltas(const PostingRegisterRow& row);
std::optional<QString> atrendezesTiltas(bool csakDatumSzures, const PostingRegisterRow& row);

inline const QString MasKriteriumTiltas = QStringLiteral(
    "A funkció használatához törölje a szűrő ablakban a dátumon kívül megadott egyéb szűrőfeltételeket!");

} // namespace postings
