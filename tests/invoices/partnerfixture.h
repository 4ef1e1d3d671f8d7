/*
 * Sets up a company database, runs the seed check over it and gives tests its connection, with
 * short helpers that insert, count and read back partners in ugyfel. The system database is made
 * on the first call of rendszer(), so a test that does not touch rights never builds it; deny()
 * goes through rendszer() and creates it when needed. A failed check does not stop the
 * constructor, so a test has to ask checked() before it relies on the tables.
 */
#pragma once

// A company database with its seed (postal codes included) and a system database with
// the rights table, for the partner rules and the partner editor.

#include "companyfixture.h"
#include "db/db.h"
#include "schema/systemschema.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QTest>

#include <memory>

class PartnerFixture
{
public:
    PartnerFixture()
    {
        m_company = std::make_unique<TestDatabase>(QStringLiteral("ceg"));
        m_db = m_company->connect(QStringLiteral("partner_ceg"));
        ScriptedMessages msgs;
        m_checked = companyfixture::check(m_db);
    }
    ~PartnerFixture()
    {
        // The handle goes first: a copy left in m_db would keep the connection in use while its
        // database object is torn down.
        m_db = QSqlDatabase();
        m_company.reset();
        m_rendszer.reset();
    }
    bool checked() const { return m_checked; }
    const QSqlDatabase& db() const { return m_db; }
    TestDatabase& database() { return *m_company; }

    // A system database with its tables: the rights are read there.
    QSqlDatabase rendszer()
    {
        if (!m_rendszer) {
            m_rendszer = std::make_unique<TestDatabase>(QStringLiteral("rendszer"));
            const QSqlDatabase r = m_rendszer->connect(QStringLiteral("partner_rendszer"));
            db::execText(r, QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
            for (const schema::SystemTable& t : schema::systemTables()) {
                // qFatal ends the whole run, because later tests would otherwise fail on a missing
                // table and hide the real cause.
                if (!db::ScriptFuttatas(r, t.script, true)) {
                    qFatal("the system table %s could not be made", qPrintable(t.name));
                }
            }
        }
        return m_rendszer->connect(QStringLiteral("partner_rendszer"));
    }
    void deny(int cegId, int userId, const QString& function)
    {
        db::exec(rendszer(),
                 QStringLiteral("insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (?, ?, ?)"),
                 {cegId, userId, function});
    }

    // The address is the same for every partner made here, so a test can tell changed columns from
    // kept ones. The default tipus and rejtett are invalid variants and are stored as NULL.
    int addPartner(const QString& name,
                   const QString& adoszam = QString(),
                   const QString& euAdoszam = QString(),
                   const QVariant& tipus = QVariant(),
                   const QVariant& rejtett = QVariant())
    {
        return db::scalar(m_db,
                          QStringLiteral("insert into ugyfel (szlanev, szlairsz, szlavaros, szlacim, adoszam, "
                                         "euadoszam, tipus, rejtett) values (?, '1011', 'Budapest', 'Fő utca 1.', "
                                         "?, ?, ?, ?) returning id"),
                          {name, adoszam, euAdoszam, tipus, rejtett})
            .toInt();
    }
    // The condition is pasted into the SQL as it stands; values fill its ? marks by position.
    int count(const QString& where = QStringLiteral("true"), const QVariantList& values = {})
    {
        return db::scalar(m_db, QStringLiteral("select count(*) from ugyfel where ") + where, values).toInt();
    }
    QString row(int id)
    {
        const QStringList l = companyfixture::lines(
            m_db,
            QStringLiteral("select szlanev, szlaorszag, szlairsz, szlavaros, szlacim, adoszam, euadoszam, "
                           "megjegyzes, tipus, buildno from ugyfel where id = ")
                + QString::number(id));
        // An id without a row gives a null string, as value(0) does not fail on an empty list.
        // buildno stands last and shows how often the row was updated.
        return l.value(0);
    }

private:
    std::unique_ptr<TestDatabase> m_company;
    std::unique_ptr<TestDatabase> m_rendszer;
    QSqlDatabase m_db;
    bool m_checked = false;
};
