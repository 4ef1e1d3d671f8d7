/*
 * Lists the partners for a selection box and tells whether a tax number is already in use. Both
 * build their SQL piece by piece, so each optional condition has to be paired with its bound
 * value, in the same order.
 */
#include "partnerek.h"

#include "db/db.h"

using namespace Qt::StringLiterals;

namespace invoices {

void PartnerListaBetoltes(QSqlQuery& query, const QSqlDatabase& company, const QString& tipus)
{
    // Ends the previous result before the caller's query is replaced by one on the company
    // database.
    query.finish();
    query = QSqlQuery(company);
    QString sql = u"select id, szlanev, (szlairsz || ' ' || szlavaros || ' ' || szlacim) as calccim from ugyfel "
                  u"where rejtett is null "_s;
    const QString kind = tipus.trimmed();
    if (!kind.isEmpty()) {
        // Partners without a type are listed under each type; a blank type lists them all.
        sql += u"and (tipus = ? or tipus is null) "_s;
    }
    sql += u"order by szlanev"_s;
    query.prepare(sql);
    if (!kind.isEmpty()) {
        query.addBindValue(kind);
    }
    db::execOrThrow(query);
}

namespace {
// A mask left with hyphens alone counts as empty; otherwise the hyphens stay, as the comparison
// needs them.
QString number(const QString& text)
{
    const QString t = text.trimmed();
    return QString(t).remove(u'-').isEmpty() ? QString() : t;
}
} // namespace

// Returns 1 when the tax number matches, 2 for the EU number, 0 for neither. A positive skipId
// leaves out the partner being edited.
int AdoszamDuplikacio(const QSqlDatabase& company, const QString& adoszam, const QString& euAdoszam, int skipId)
{
    const QString ado = number(adoszam);
    const QString eu = number(euAdoszam);
    if (ado.isEmpty() && eu.isEmpty()) {
        return 0;
    }
    QString sql = u"select id, adoszam, euadoszam from ugyfel where id > 0 "_s;
    QVariantList values;
    if (skipId > 0) {
        sql += u"and id <> ? "_s;
        values << skipId;
    }
    if (!ado.isEmpty() && !eu.isEmpty()) {
        sql += u"and (adoszam = ? or euadoszam = ?) "_s;
        values << ado << eu;
    } else if (!ado.isEmpty()) {
        sql += u"and adoszam = ? "_s;
        values << ado;
    } else {
        sql += u"and euadoszam = ? "_s;
        values << eu;
    }
    sql += u"order by id limit 1"_s;
    QSqlQuery q = db::exec(company, sql, values);
    if (!q.next()) {
        return 0;
    }
    if (!ado.isEmpty() && ado.compare(q.value(1).toString(), Qt::CaseInsensitive) == 0) {
        return 1;
    }
    if (!eu.isEmpty() && eu.compare(q.value(2).toString(), Qt::CaseInsensitive) == 0) {
        return 2;
    }
    return 0;
}

} // namespace invoices
