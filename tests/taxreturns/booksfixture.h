/*
 * Writes rows straight into the bookkeeping tables and, after a run of the engine, reads its
 * result tables back as text. A test calls clear, then creates VAT keys, titles and partners; the
 * ids these return go into postings and invoices, whose ids in turn go into their lines. One
 * counter supplies the ids, from 5000 upwards, so clear can remove the rows made here from tables
 * that also hold other data. The result tables are temporary, so reading them back needs the same
 * database connection the engine ran on.
 */
#pragma once

// Small books for the VAT return tests: VAT keys, titles on return lines of a year,
// postings, invoices and their lines, and the engine's tables read back as text.

#include "abevsorok.h"
#include "common/money.h"
#include "db/db.h"

#include <QDate>
#include <QSqlQuery>
#include <QStringList>

class Books
{
public:
    explicit Books(const QSqlDatabase& db)
        : m_db(db)
    {}

    // Everything a test wrote, and the engine's tables.
    void clear()
    {
        // These tables are emptied whole, whatever the ids. Lines go before their heads, so no
        // line is left pointing to a deleted head in between.
        for (const char* t : {"konyvelestetel", "konyveles", "szamlatetel", "szamla", "bevallasok"}) {
            db::execText(m_db, QStringLiteral("delete from ") + QLatin1String(t));
        }
        // Rows below 5000 stay. The mapping rows of a title go before the title itself, for the
        // same reason as lines before heads.
        db::execText(m_db, QStringLiteral("delete from ugyfel where id >= 5000"));
        db::execText(m_db, QStringLiteral("delete from jogcimekbevallas where jogcimkod >= 5000"));
        db::execText(m_db, QStringLiteral("delete from jogcimek where id >= 5000"));
        db::execText(m_db, QStringLiteral("delete from afakulcs where id >= 5000"));
        // With "if exists" the call also works before the engine's first run, when there is
        // nothing to drop.
        db::execText(m_db, QStringLiteral("drop table if exists tempabevgyujto"));
        db::execText(m_db, QStringLiteral("drop table if exists tempabev"));
        for (const char* t : {"tempa60nyilv", "tempa60seged", "tempa60gyujto"}) {
            db::execText(m_db, QStringLiteral("drop table if exists ") + QLatin1String(t));
        }
        // Restarting the counter makes ids repeat from test to test. That needs the deletes above:
        // a leftover row 5000 would collide with the next insert.
        m_next = 5000;
    }

    // Returns the id that tetel takes as afakod. One name fills both name columns, and a false
    // flag is stored as NULL, not as a letter. On freshly cleared books the first key gets 5000
    // and the title after it 5001.
    int kulcs(const QString& nev, double rate, bool fordafa = false, bool bruttositas = false)
    {
        const int id = m_next++;
        db::exec(m_db,
                 QStringLiteral("insert into afakulcs (id, rovidnev, hosszunev, fordafa, bruttositas, kulcs) "
                                "values (?, ?, ?, ?, ?, ?)"),
                 {id,
                  nev,
                  nev,
                  fordafa ? QVariant(QStringLiteral("T")) : QVariant(),
                  bruttositas ? QVariant(QStringLiteral("T")) : QVariant(),
                  rate});
        return id;
    }

    // A title on the line (and optionally the second line) of the year, by line number.
    int jogcim(const QString& verzio, const QString& sor, const QString& extra = QString(), const QString& nev = {})
    {
        const int id = m_next++;
        db::exec(m_db,
                 QStringLiteral("insert into jogcimek (id, megnevezes, bvagyk, oszlopid) values (?, ?, 'B', 1)"),
                 {id, nev.isEmpty() ? QStringLiteral("Jogcím ") + QString::number(id) : nev});
        // The mapping stores the ids that sorId finds for the year, not the printed line numbers.
        // Without a second line abevsoridextra is 0, not NULL.
        db::exec(m_db,
                 QStringLiteral("insert into jogcimekbevallas (jogcimkod, verzio, abevsorid, abevsoridextra) "
                                "values (?, ?, ?, ?)"),
                 {id, verzio, sorId(verzio, sor), extra.isEmpty() ? 0 : sorId(verzio, extra)});
        return id;
    }
    // A title without any return line of the year.
    int jogcimSorNelkul(const QString& nev)
    {
        // No row goes into jogcimekbevallas, so a posting on this title has no mapping to follow.
        const int id = m_next++;
        db::exec(m_db,
                 QStringLiteral("insert into jogcimek (id, megnevezes, bvagyk, oszlopid) values (?, ?, 'B', 1)"),
                 {id, nev});
        return id;
    }
    int sorId(const QString& verzio, const QString& sor) { return taxreturns::AbevSorIdSorszambol(m_db, verzio, sor); }

    // A partner with its EU tax number.
    int ugyfel(const QString& nev, const QString& euadoszam)
    {
        const int id = m_next++;
        db::exec(
            m_db, QStringLiteral("insert into ugyfel (id, szlanev, euadoszam) values (?, ?, ?)"), {id, nev, euadoszam});
        return id;
    }

    // Returns the id for konyvelesTetel. An invalid afaesed leaves the VAT date NULL, while datum
    // falls back to 1 January 2013. Type "K" gets "B" in bvagyk and other types get "K". Without a
    // voucher number it becomes "P-" and the id, such as P-5003; szamlaid 0 refers to no invoice
    // made here.
    int konyveles(const QString& tipus,
                  const QDate& afaesed,
                  int szamlaid = 0,
                  const QDate& fordafaesed = QDate(),
                  const QString& bizonylatszam = QString(),
                  int ugyfelid = 7)
    {
        const int id = m_next++;
        db::exec(m_db,
                 QStringLiteral("insert into konyveles (id, tipus, datum, afaesed, fordafaesed, bizonylatszam, "
                                "megnevezes, ugyfelid, penzintezetid, pvagyb, bvagyk, szamlaid) "
                                "values (?, ?, ?, ?, ?, ?, 'Teszt', ?, 1, 'P', ?, ?)"),
                 {id,
                  tipus,
                  afaesed.isValid() ? afaesed : QDate(2013, 1, 1),
                  afaesed.isValid() ? QVariant(afaesed) : QVariant(),
                  fordafaesed.isValid() ? QVariant(fordafaesed) : QVariant(),
                  bizonylatszam.isEmpty() ? QStringLiteral("P-") + QString::number(id) : bizonylatszam,
                  ugyfelid,
                  tipus == QStringLiteral("K") ? QStringLiteral("B") : QStringLiteral("K"),
                  szamlaid});
        return id;
    }

    // Belongs to partner 7, which clear leaves alone. One date fills issue, fulfilment and due
    // date: afaesed, or 1 January 2013 if that is invalid. The VAT date itself is then NULL, which
    // gives a test an invoice without one.
    int szamla(const QString& tipus,
               const QDate& afaesed,
               const QDate& fordafaesed = QDate(),
               bool evas = false,
               const QString& bizonylatszam = QString())
    {
        const int id = m_next++;
        const QDate kelt = afaesed.isValid() ? afaesed : QDate(2013, 1, 1);
        db::exec(m_db,
                 QStringLiteral("insert into szamla (id, tipus, ugyfelid, bizonylatszam, kelt, teljesites, "
                                "esedekesseg, afaesed, fordafaesed, fizmodkod, evas) "
                                "values (?, ?, 7, ?, ?, ?, ?, ?, ?, 1, ?)"),
                 {id,
                  tipus,
                  bizonylatszam.isEmpty() ? QStringLiteral("SZ-") + QString::number(id) : bizonylatszam,
                  kelt,
                  kelt,
                  kelt,
                  afaesed.isValid() ? QVariant(afaesed) : QVariant(),
                  fordafaesed.isValid() ? QVariant(fordafaesed) : QVariant(),
                  evas ? QVariant(QStringLiteral("T")) : QVariant()});
        return id;
    }

    // A line of a posting ("konyvelestetel") or an invoice ("szamlatetel").
    void tetel(const char* table, int fejid, int jogcim, int afakod, const QString& netto, const QString& afa)
    {
        // A table name cannot be a bound parameter, so it is put into the text, while the values
        // stay bound. The gross amount is added up in Money from the decimal texts: net 1000 and
        // tax 270 give 1270, with no binary fraction in between.
        db::exec(m_db,
                 QStringLiteral("insert into %1 (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto) "
                                "values (?, ?, 1, ?, ?, ?, ?)")
                     .arg(QLatin1String(table)),
                 {fejid,
                  jogcim,
                  afakod,
                  netto,
                  afa,
                  (common::Money::fromDecimalText(netto) + common::Money::fromDecimalText(afa)).toDecimalText()});
    }
    void konyvelesTetel(int fejid, int jogcim, int afakod, const QString& netto, const QString& afa)
    {
        tetel("konyvelestetel", fejid, jogcim, afakod, netto, afa);
    }
    void szamlaTetel(int fejid, int jogcim, int afakod, const QString& netto, const QString& afa)
    {
        tetel("szamlatetel", fejid, jogcim, afakod, netto, afa);
    }

    // "base|tax" of the line in thousand forints, "NULL" for an empty value.
    QString sor(const QString& bevallsor) const
    {
        QSqlQuery q =
            db::exec(m_db, QStringLiteral("select netto, afa from tempabev where bevallsor = ?"), {bevallsor});
        if (!q.next()) {
            // A missing row gives this text, which differs from "NULL|NULL" for a row whose two
            // amounts are empty.
            return QStringLiteral("no line");
        }
        return text(q.value(0)) + u'|' + text(q.value(1));
    }
    // Finds the row by parancs1 instead of the line number and returns the tax column alone.
    QString zaroSor(const QString& parancs) const
    {
        return text(db::scalar(m_db, QStringLiteral("select afa from tempabev where parancs1 = ?"), {parancs}));
    }
    // "kind line base tax" of every item, in the order collected.
    QStringList tetelek() const
    {
        QStringList out;
        // The left join keeps an item whose line id matches no row of tempabev; it appears with
        // "-" as its line instead of vanishing from the list.
        QSqlQuery q = db::exec(m_db,
                               QStringLiteral("select g.korrekciokell, coalesce(a.bevallsor, '-'), g.netto, g.afa "
                                              "from tempabevgyujto g left join tempabev a on a.id = g.abevsorid "
                                              "order by g.id"));
        while (q.next()) {
            out << q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + text(q.value(2)) + u' '
                       + text(q.value(3));
        }
        return out;
    }
    bool tablakVannak() const
    {
        // to_regclass gives NULL for a missing table where a select from it would fail. One of the
        // two tables is enough for true.
        return db::scalar(m_db, QStringLiteral("select to_regclass('pg_temp.tempabev') is not null")).toBool()
               || db::scalar(m_db, QStringLiteral("select to_regclass('pg_temp.tempabevgyujto') is not null")).toBool();
    }
    // Every row of both tables, for comparing two runs.
    QStringList tablak() const
    {
        QStringList out;
        for (const char* t : {"tempabev", "tempabevgyujto"}) {
            // Casting the whole row to text brings in every column without naming them, so a
            // difference in one of them shows. The order by id is needed, since without it the
            // database may return equal tables in different orders.
            QSqlQuery q = db::exec(m_db, QStringLiteral("select x::text from %1 x order by id").arg(QLatin1String(t)));
            while (q.next()) {
                out << q.value(0).toString();
            }
        }
        return out;
    }

    // A NULL stays recognisable instead of turning into zero. Other values pass through Money, so
    // their form comes from there and not from the column's scale.
    static QString text(const QVariant& v)
    {
        return v.isNull() ? QStringLiteral("NULL") : common::Money::fromDecimalText(v.toString()).toDecimalText();
    }

private:
    QSqlDatabase m_db;
    // Shared by keys, titles, partners, postings and invoices, so an id identifies one row across
    // these tables.
    int m_next = 5000;
};
