/*
 * Keeps the set of editor functions denied to one user in one company, one stored row per denied
 * function. Loading filters the rows by the editor's codes, and saving deletes and inserts over
 * that same table of codes, so rows with other codes survive a load and save. Two plain queries
 * supply companies and users to choose from.
 */
#include "jogosultsagokrules.h"

#include "db/db.h"
#include "rights.h"

namespace core {

QSet<QString> Adatbetoltes(const QSqlDatabase& sys, int companyId, int userId)
{
    QSet<QString> denied;
    QSqlQuery q =
        db::exec(sys,
                 QStringLiteral("select letiltottfunkcio from jogosultsagok where cegid = ? and felhasznaloid = ?"),
                 {companyId, userId});
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (szerkesztettKod(code)) {
            denied.insert(code);
        }
    }
    return denied;
}

QString Adatmentes(const QSqlDatabase& sys, int companyId, int userId, const QSet<QString>& denied, int actingUserId)
{
    if (!isAdministrator(actingUserId)) {
        return CsakRendszergazda;
    }
    // Ids of 0 or less are refused before the database is touched, which also keeps the rows of
    // company 0 out of the delete's reach.
    if (companyId <= 0 || userId <= 0) {
        return JogosultsagMentesHiba;
    }
    try {
        db::Transaction tx(sys);
        QStringList marks;
        QVariantList values{companyId, userId};
        // One placeholder per editor code, so the bound values are the two ids followed by the
        // codes in table order.
        for (const JogosultsagKod& k : JogosultsagKodok()) {
            marks << QStringLiteral("?");
            values << k.kod;
        }
        db::exec(
            sys,
            QStringLiteral("delete from jogosultsagok where cegid = ? and felhasznaloid = ? and letiltottfunkcio in (")
                + marks.join(u',') + u')',
            values);
        QSqlQuery insert(sys);
        insert.prepare(
            QStringLiteral("insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (?, ?, ?)"));
        // Walks the editor's table rather than the passed set: a code the editor lacks is never
        // inserted, and whatever is inserted was covered by the delete above.
        for (const JogosultsagKod& k : JogosultsagKodok()) {
            if (!denied.contains(k.kod)) {
                continue;
            }
            insert.addBindValue(companyId);
            insert.addBindValue(userId);
            insert.addBindValue(k.kod);
            db::execOrThrow(insert);
        }
        tx.commit();
        return QString();
    } catch (const db::DbError&) {
        return JogosultsagMentesHiba;
    }
}

QList<Valasztek> jogosultsagCegek(const QSqlDatabase& sys)
{
    QList<Valasztek> out;
    QSqlQuery q = db::exec(sys, QStringLiteral("select id, cegnev from cegek order by cegnev"));
    while (q.next()) {
        out.append({q.value(0).toInt(), q.value(1).toString()});
    }
    return out;
}

QList<Valasztek> jogosultsagForrasFelhasznalok(const QSqlDatabase& sys)
{
    QList<Valasztek> out;
    QSqlQuery q = db::exec(sys,
                           QStringLiteral("select id, fullname from felhasznalok where loginname <> 'Rendszergazda' "
                                          "and loginname not like '%-DELETED-%' order by fullname"));
    while (q.next()) {
        out.append({q.value(0).toInt(), q.value(1).toString()});
    }
    return out;
}

} // namespace core
