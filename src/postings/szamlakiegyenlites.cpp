/*
 * Brings the stored settled amount and settlement date of invoices in line with their postings, by
 * three updates that share one selection and build on each other in order.
 */
#include "szamlakiegyenlites.h"

#include "db/db.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace postings {

bool SzamlaKiegyenlitesFrissites(const QSqlDatabase& connection,
                                 const QString& invoiceType,
                                 int invoiceId,
                                 bool ownTransaction)
{
    QString selection;
    QVariantList values;
    if (invoiceId > 0) {
        selection = u" and s.id = ?"_s;
        values << invoiceId;
    } else if (!invoiceType.isEmpty()) {
        selection = u" and s.tipus = ?"_s;
        values << invoiceType;
    }
    try {
        // Stays empty when the caller owns the transaction; after a false return the statements
        // already run are then the caller's to roll back.
        std::optional<db::Transaction> tx;
        if (ownTransaction) {
            tx.emplace(connection);
        }
        // Has to run first, because the two later statements compare the new kiegyenlitve with
        // brutto.
        db::exec(connection,
                 u"update szamla s set kiegyenlitve = coalesce((select sum(k.brutto) from konyveles k "
                 "where k.szamlaid = s.id), 0) where true"_s
                     + selection,
                 values);
        // An invoice without postings that needs none (gross 0) is settled on its issue date.
        db::exec(connection,
                 u"update szamla s set kiegyenlites = coalesce((select max(k.datum) from konyveles k "
                 "where k.szamlaid = s.id), s.kelt) where s.kiegyenlitve = s.brutto"_s
                     + selection,
                 values);
        // With a gross of 10000, postings of 4000 and 6000 leave the later posting's date
        // standing; with the 4000 alone the amounts differ and an earlier date is cleared here.
        db::exec(connection,
                 u"update szamla s set kiegyenlites = null where s.kiegyenlitve <> s.brutto"_s + selection,
                 values);
        if (tx) {
            tx->commit();
        }
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

} // namespace postings
