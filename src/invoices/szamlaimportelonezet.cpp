/*
 * Turns import rows into the texts of a preview table. The ids in a row are resolved through
 * id-to-name maps built before the loop, so the number of queries does not grow with the number of
 * rows.
 */
#include "szamlaimportelonezet.h"

#include "common/amounts.h"
#include "db/db.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace invoices {

namespace {

// The statement must select the id first and the name second. If an id comes twice, the later name
// replaces the earlier one.
QHash<int, QString> names(const QSqlDatabase& db, const QString& sql)
{
    QHash<int, QString> out;
    QSqlQuery q = db::exec(db, sql);
    while (q.next()) {
        out.insert(q.value(0).toInt(), q.value(1).toString());
    }
    return out;
}

// A null date gives an empty text.
QString date(const QDate& d)
{
    return d.toString(u"yyyy.MM.dd."_s);
}

} // namespace

const QStringList& SzamlaImportElonezetFejlec()
{
    static const QStringList headers{u"Bizonylatszám"_s,
                                     u"Partner neve"_s,
                                     u"Fizetési mód"_s,
                                     u"Kelt"_s,
                                     u"Teljesítés"_s,
                                     u"Fiz. határidő"_s,
                                     u"ÁFA%"_s,
                                     u"Nettó"_s,
                                     u"ÁFA"_s,
                                     u"Bruttó"_s,
                                     u"Jogcím"_s,
                                     u"Stelvarodnik oszlopa"_s,
                                     u"Pénzforg. elszám."_s};
    return headers;
}

QList<QStringList>
SzamlaImportElonezet(const QSqlDatabase& db, const QList<ImportSzamla>& sorok, const QList<KulcsBontas>& bontas)
{
    const QHash<int, QString> oszlopok = names(db, u"select id, megnevezes from oszlopok"_s);
    const QHash<int, QString> afakulcsok = names(db, u"select id, rovidnev from afakulcs"_s);
    // Title names come from the breakdown passed in, not from the database. Several entries may
    // share a title code; the last name stays.
    QHash<int, QString> jogcimek;
    for (const KulcsBontas& k : bontas) {
        jogcimek.insert(k.jogcimkod, k.jogcimNev);
    }
    QList<QStringList> out;
    out.reserve(sorok.size());
    for (const ImportSzamla& s : sorok) {
        // The cells must keep the order of SzamlaImportElonezetFejlec, because only the position
        // ties a text to its header. An id that its map lacks gives an empty cell, not an error.
        out.append({s.bizonylatszam,
                    s.szlanev,
                    s.fizmodNev,
                    date(s.kelt),
                    date(s.teljesites),
                    date(s.esedekesseg),
                    afakulcsok.value(s.afakod),
                    common::ForintFormazas(s.netto),
                    common::ForintFormazas(s.afa),
                    common::ForintFormazas(s.brutto),
                    jogcimek.value(s.jogcimkod),
                    oszlopok.value(s.oszlopid),
                    s.penzforgalmi ? u"Igen"_s : QString()});
    }
    return out;
}

// Money counts in ten-thousandths, hence the factor 100: 500 becomes 50000 units, which is 5.0000.
// The cast comes before the multiplication so that it runs in 64 bits.
QString SzamlaImportKulcsSzoveg(int afaszazalek)
{
    // An exact decimal: 2700 hundredths of a percent are 27.0000.
    return common::OsszegFormazas(2, common::Money::fromUnits(qint64(afaszazalek) * 100)) + u"%"_s;
}

} // namespace invoices
