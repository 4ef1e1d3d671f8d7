#include "schema/schemaupgrade.h"

#include "common/sql.h"
#include "common/text.h"
#include "db/db.h"
#include "dbservices.h"
#include "hooks.h"
#include "messages/messages.h"
#include "schema/companyschema.h"
#include "schema/postalcodes.h"
#include "schema/returnlines.h"
#include "session.h"

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace schema {
namespace {

void warn(const QString& text)
{
    platform::messages().warning(text);
}

class Upgrade
{
public:
    Upgrade(const QSqlDatabase& db, platform::StatusLine* label, bool alapadat, const Session& s)
        : m_db(db)
        , m_label(label)
        , m_alapadat(alapadat)
        , m_session(s)
    {}

    bool run();

private:
    void setLabel(const QString& text)
    {
        if (m_label) {
            m_label->setText(text);
        }
    }

    bool createTable(const QString& table);
    bool isEmpty(const QString& table);
    bool hasRows(const QString& sqlCondition, const QString& table, const QVariantList& values = {});
    // Runs the statements, each on its own or all in one transaction; shows the message on failure.
    bool statements(const QStringList& sql, bool inTransaction, const QString& failure);
    // Runs work in one transaction; shows the message on failure.
    bool transaction(const std::function<void()>& work, const QString& failure);
    bool widen(const QString& table, const QStringList& sql, const QString& failure);
    int readBuild();

    bool konyveles();
    bool tetelTabla(const QString& table);
    bool szamla();
    bool abevSeeds();
    bool afakulcs();
    bool abevYears(int from, int to);

    QSqlDatabase m_db;
    platform::StatusLine* m_label;
    bool m_alapadat;
    const Session& m_session;
    int m_dbBuild = -1;
    int m_programBuild = 0;
};

bool Upgrade::createTable(const QString& table)
{
    if (core::TablaLetezik(m_db, table)) {
        return true;
    }
    return core::TablaLetrehozas(m_db, table, schema::CreateTableScript(table));
}

bool Upgrade::isEmpty(const QString& table)
{
    return common::RekordSzam(m_db, u"ID"_s, table) == 0;
}

bool Upgrade::hasRows(const QString& condition, const QString& table, const QVariantList& values)
{
    return common::RekordSzam(m_db, u"ID"_s, table, condition, values) > 0;
}

bool Upgrade::statements(const QStringList& sql, bool inTransaction, const QString& failure)
{
    const auto work = [&] {
        for (const QString& s : sql) {
            db::execText(m_db, s);
        }
    };
    if (inTransaction) {
        return transaction(work, failure);
    }
    try {
        work();
        return true;
    } catch (const db::DbError&) {
        warn(failure);
        return false;
    }
}

bool Upgrade::transaction(const std::function<void()>& work, const QString& failure)
{
    try {
        db::Transaction tx(m_db);
        work();
        tx.commit();
        return true;
    } catch (const db::DbError&) {
        if (!failure.isEmpty()) {
            warn(failure);
        }
        return false;
    }
}

int Upgrade::readBuild()
{
    return common::BuildSzamOlvas(m_db, 0, u"BEALLITASOK"_s);
}

bool Upgrade::konyveles()
{
    const QString t = u"KONYVELES"_s;
    if (!core::TablaLetezik(m_db, t)) {
        return createTable(t);
    }
    if (!core::MezoLetezik(m_db, t, u"PENZINTEZETID"_s)) {
        setLabel(u"KONYVELES tábla frissítése"_s);
        if (!statements({u"ALTER TABLE konyveles ADD penzintezetid integer NOT NULL DEFAULT 0"_s,
                         u"UPDATE konyveles SET penzintezetid = 1 WHERE pvagyb = 'P'"_s,
                         u"UPDATE konyveles SET penzintezetid = 2 WHERE pvagyb = 'B'"_s,
                         u"ALTER TABLE konyveles ALTER COLUMN penzintezetid DROP DEFAULT"_s},
                        true,
                        u"A KONYVELES tábla frissítése (PENZINTEZETID mező hozzáadása) nem sikerült!"_s)) {
            return false;
        }
    }
    return widen(t,
                 {u"ALTER TABLE konyveles ALTER COLUMN bizonylatszam TYPE citext"_s},
                 u"A KONYVELES tábla frissítése (BIZONYLATSZAM mező hosszának változtatása) nem sikerült!"_s);
}

// A voucher number column of a fixed width narrower than 26 is made the unbounded text
// of the current schema (a column already of that type has no declared width).
bool Upgrade::widen(const QString& table, const QStringList& sql, const QString& failure)
{
    const int hossz = core::MezoHossz(m_db, table, u"BIZONYLATSZAM"_s);
    if (hossz < 0 || hossz >= 26) {
        return true;
    }
    setLabel(table + u" tábla frissítése"_s);
    return statements(sql, true, failure);
}

bool Upgrade::tetelTabla(const QString& table)
{
    if (!core::TablaLetezik(m_db, table)) {
        return createTable(table);
    }
    if (core::MezoLetezik(m_db, table, u"VTSZ"_s)) {
        return true;
    }
    setLabel(table + u" tábla frissítése"_s);
    const QString t = table.toLower();
    return statements({u"ALTER TABLE %1 ADD vtsz citext NULL"_s.arg(t),
                       u"ALTER TABLE %1 ADD mennyiseg double precision NULL"_s.arg(t)},
                      true,
                      u"A "_s + table + u" tábla frissítése (VTSZ és MENNYISEG mezők hozzáadása) nem sikerült!"_s);
}

bool Upgrade::szamla()
{
    const QString t = u"SZAMLA"_s;
    if (!core::TablaLetezik(m_db, t)) {
        return createTable(t);
    }
    if (!core::MezoLetezik(m_db, t, u"ELOZMENYSZLA"_s)) {
        setLabel(u"SZAMLA tábla frissítése"_s);
        // Added at the width of the voucher number it refers to.
        if (!statements({u"ALTER TABLE szamla ADD elozmenyszla citext NULL"_s},
                        false,
                        u"A SZAMLA tábla frissítése (ELOZMENYSZLA mező hozzáadása) nem sikerült!"_s)) {
            return false;
        }
    }
    if (!core::MezoLetezik(m_db, t, u"MNETTO"_s)) {
        setLabel(u"SZAMLA tábla frissítése"_s);
        // Column and values together: a column left at 0 would never be filled again.
        if (!statements({u"ALTER TABLE szamla ADD mnetto numeric(19,4) NOT NULL DEFAULT 0"_s,
                         u"UPDATE szamla SET mnetto = netto"_s},
                        true,
                        u"A SZAMLA tábla frissítése (MNETTO mező hozzáadása) nem sikerült!"_s)) {
            return false;
        }
    }
    return widen(t,
                 {u"ALTER TABLE szamla ALTER COLUMN bizonylatszam TYPE citext"_s,
                  u"ALTER TABLE szamla ALTER COLUMN elozmenyszla TYPE citext"_s},
                 u"A SZAMLA tábla frissítése (BIZONYLATSZAM mező hosszának változtatása) nem sikerült!"_s);
}

bool Upgrade::abevSeeds()
{
    // Each seeded year is tested by its own rows, so a year whose set failed is written
    // at the next entry even when the other one is there.
    const struct
    {
        const char16_t* verzio;
        QList<schema::AbevSor> (*rows)();
    } seeds[] = {{u"2013", &schema::FeltoltesAbevafa1365}, {u"2014", &schema::FeltoltesAbevafa1465}};
    for (const auto& seed : seeds) {
        const QString verzio = QString::fromUtf16(seed.verzio);
        if (hasRows(u"verzio = ?"_s, u"ABEVAFA"_s, {verzio})) {
            continue;
        }
        setLabel(u"ABEV sorok feltöltése"_s);
        if (!transaction([&] { schema::writeAbevRows(m_db, seed.rows()); },
                         u"Az ABEV sorok feltöltése nem sikerült!"_s)) {
            return false;
        }
    }
    return true;
}

bool Upgrade::afakulcs()
{
    const QString t = u"AFAKULCS"_s;
    if (!core::TablaLetezik(m_db, t)) {
        return createTable(t);
    }
    if (!core::MezoLetezik(m_db, t, u"BRUTTOSITAS"_s)) {
        setLabel(u"AFAKULCS tábla frissítése"_s);
        if (!statements({u"ALTER TABLE afakulcs ADD bruttositas char(1) NULL"_s},
                        false,
                        u"Az AFAKULCS tábla frissítése (BRUTTOSITAS mező hozzáadása) nem sikerült!"_s)) {
            return false;
        }
    }
    if (core::MezoLetezik(m_db, t, u"NAVCASEID"_s)) {
        return true;
    }
    setLabel(u"AFAKULCS tábla frissítése"_s);
    const struct
    {
        const char16_t* kod;
        const char16_t* feltetel;
    } cases[] = {
        {u"AAM", u" where KULCS=0 and ROVIDNEV='AAM' "},
        {u"TAM", u" where KULCS=0 and (ROVIDNEV='TAM' or ROVIDNEV='MA' or ROVIDNEV='MAA') "},
        {u"EUA", u" where KULCS=0 and ROVIDNEV='EUA' "},
        {u"EAM", u" where KULCS=0 and ROVIDNEV='EAM' "},
        {u"NAM", u" where KULCS=0 and ROVIDNEV='NAM' "},
        {u"ATK", u" where KULCS=0 and (ROVIDNEV='ÁKK' or ROVIDNEV='AKK' or ROVIDNEV='ÁTK' or ROVIDNEV='ATK') "},
        {u"HO", u" where KULCS=0 and ROVIDNEV='HO' "},
        {u"FAD", u" where FORDAFA='T' "},
    };
    // The column and the cases of the existing keys together, so that a failure leaves
    // the column to be added (and filled) again at the next entry.
    return transaction(
        [&] {
            db::execText(m_db, u"ALTER TABLE afakulcs ADD navcaseid integer NULL"_s);
            const auto& caseId = core::getAfaCaseReasonID();
            if (!caseId) {
                throw db::DbError(u"GetAfaCaseReasonID is not registered"_s, QString());
            }
            for (const auto& c : cases) {
                db::exec(m_db,
                         u"UPDATE afakulcs SET navcaseid = ?"_s + QString::fromUtf16(c.feltetel),
                         {caseId(QString(), QString::fromUtf16(c.kod))});
            }
        },
        u"A AFAKULCS tábla frissítése (NAVCASEID mezo hozzáadása) nem sikerült!"_s);
}

bool Upgrade::abevYears(int from, int to)
{
    for (int year = from; year <= to; ++year) {
        const QString verzio = QString::number(year);
        if (hasRows(u"verzio = ?"_s, u"ABEVAFA"_s, {verzio})) {
            continue;
        }
        const QString kod = verzio.right(2) + u"65A"_s;
        setLabel(u"ABEV ("_s + kod + u") sorok feltöltése"_s);
        try {
            schema::generateAndWriteYear(m_db, year); // one transaction of its own
        } catch (const db::DbError&) {
            warn(u"Az ABEV ("_s + kod + u") sorok feltöltése nem sikerült!"_s);
            return false;
        }
    }
    return true;
}

bool Upgrade::run()
{
    setLabel(u"Céges adatbázis tábláinak ellenőrzése"_s);
    try {
        // Held for the whole run; the lock is the session's, so a rolled-back step keeps it
        // and a lost connection frees it.
        const db::AdvisoryLock lock(m_db, schema::upgradeLock);
        if (!db::scalar(m_db, u"SELECT EXISTS (SELECT 1 FROM pg_extension WHERE extname = 'citext')"_s).toBool()) {
            try {
                db::execText(m_db, u"CREATE EXTENSION IF NOT EXISTS citext"_s);
            } catch (const db::DbError&) {
                // The first table that needs it reports the failure.
            }
        }

        // 1-2
        if (!createTable(u"BEALLITASOK"_s)) {
            return false;
        }
        m_dbBuild = readBuild();
        m_programBuild = common::VerzioBuildSzam(m_session.ProgramVerzio);
        const bool older = m_dbBuild < m_programBuild;
        if (m_programBuild < m_dbBuild) {
            warn(
                u"Az adatbázis verziója frissebb, mint a program verziója, ezért a belépés nem lehetséges!\rEzt az "
                u"üzenetet azért kapja, mert már elindította egyszer a friss verziót, de most egy régebbi verzióval ("_s
                + m_session.ProgramVerzio + u") próbál belépni!"_s + u"\r"_s
                + u"Frissítse a programot az új verzióra ezen a gépen és ügyeljen arra, hogy a programot arról az "
                  u"útvonalról indítsa, ahová a frissítést telepítette!"_s);
            return false;
        }
        // 3-8
        for (const QString& t : {u"BEVALLASOK"_s, u"CSOPORTOK"_s, u"JOGCIMEKBEVALLAS"_s}) {
            if (!createTable(t)) {
                return false;
            }
        }
        if (!konyveles() || !tetelTabla(u"KONYVELESTETEL"_s) || !szamla() || !tetelTabla(u"SZAMLATETEL"_s)
            || !createTable(u"UGYFEL"_s) || !createTable(u"ABEVAFA"_s)) {
            return false;
        }
        // 9
        if (!abevSeeds()) {
            return false;
        }
        // 10-11
        if (!afakulcs()) {
            return false;
        }
        if (m_alapadat && isEmpty(u"AFAKULCS"_s)) {
            setLabel(u"ÁFA kulcsok feltöltése"_s);
            if (!transaction([&] { schema::FeltoltesAfakulcs(m_db); }, u"Az ÁFA kulcsok feltöltése nem sikerült!"_s)) {
                return false;
            }
        }
        // 12
        if (!createTable(u"FIZMOD"_s)) {
            return false;
        }
        if (m_alapadat && isEmpty(u"FIZMOD"_s)) {
            setLabel(u"Fizetési módok feltöltése"_s);
            if (!transaction([&] { schema::FeltoltesFizmod(m_db); }, u"A fizetési módok feltöltése nem sikerült!"_s)) {
                return false;
            }
        }
        // 13-15
        if (!createTable(u"IRSZ"_s)) {
            return false;
        }
        if (m_alapadat && m_dbBuild < 26) {
            setLabel(u"Irányítószámok frissítése"_s);
            if (!statements({u"TRUNCATE TABLE irsz RESTART IDENTITY"_s},
                            false,
                            u"Az irányítószámok frissítése jelenleg nem lehetséges! Próbálja újra!"_s)) {
                return false;
            }
        }
        if (m_alapadat && isEmpty(u"IRSZ"_s)) {
            setLabel(u"Irányítószámok feltöltése"_s);
            if (!IranyitoszamBetoltes(m_db, u"irsz.dat"_s, m_session.ProgramUtvonal)) {
                warn(u"Az irányítószámok feltöltése nem sikerült!"_s);
            }
        }
        // 16
        if (!createTable(u"PENZINTEZET"_s)) {
            return false;
        }
        if (m_alapadat && isEmpty(u"PENZINTEZET"_s)) {
            setLabel(u"Pénztár/bank feltöltése"_s);
            if (!transaction([&] { schema::FeltoltesPenzintezet(m_db); },
                             u"A pénztár/bank állomány feltöltése nem sikerült!"_s)) {
                return false;
            }
        }
        // 17
        if (!createTable(u"OSZLOPOK"_s)) {
            return false;
        }
        if (isEmpty(u"OSZLOPOK"_s)) {
            setLabel(u"Oszlopok feltöltése"_s);
            if (!transaction([&] { schema::FeltoltesOszlopok(m_db); }, u"Az oszlopok feltöltése nem sikerült!"_s)) {
                return false;
            }
        }
        // 18
        if (!createTable(u"JOGCIMEK"_s)) {
            return false;
        }
        if (m_alapadat && isEmpty(u"JOGCIMEK"_s)) {
            setLabel(u"Jogcímek feltöltése"_s);
            if (!transaction([&] { schema::FeltoltesJogcimek(m_db); }, u"A jogcímek feltöltése nem sikerült!"_s)) {
                return false;
            }
        }
        // 19-20
        if (!createTable(u"VTSZJEGYZEK"_s)) {
            return false;
        }
        if (!isEmpty(u"VTSZJEGYZEK"_s) && !hasRows(u"mode = 'G'"_s, u"VTSZJEGYZEK"_s)) {
            setLabel(u"Vámtarifaszámok 2025. évi frissítése"_s);
            if (!statements({u"TRUNCATE TABLE vtszjegyzek RESTART IDENTITY"_s},
                            false,
                            u"A vámtarifaszámok 2025. évi frissítése nem sikerült! Próbálja újra!"_s)) {
                return false;
            }
        }
        if (isEmpty(u"VTSZJEGYZEK"_s)) {
            setLabel(u"Vámtarifaszámok (VTSZJEGYZEK) feltöltése"_s);
            if (!transaction([&] { schema::FeltoltesVTSZjegyzek(m_db); },
                             u"A vámtarifaszámok (VTSZJEGYZEK) feltöltése nem sikerült!"_s)) {
                return false;
            }
        }
        // 21
        if (!abevYears(2015, 2015)) {
            return false;
        }
        // 22-23
        const QString abevFrissites = u"Az ABEV sorok frissítése nem sikerült!"_s;
        if (m_dbBuild < 12) {
            setLabel(u"ABEV sorok frissítése"_s);
            if (!statements({u"update abevafa set fordafalevon='T' where (verzio='2013' or verzio='2014' or "
                             u"verzio='2015') and (bevallsor='12' or bevallsor='13' or bevallsor='14' or "
                             u"bevallsor='15' or bevallsor='16')"_s},
                            false,
                            abevFrissites)) {
                return false;
            }
        }
        if (m_dbBuild < 15) {
            setLabel(u"ABEV sorok frissítése"_s);
            if (!statements({u"update abevafa set fordafalevon='T' where (verzio='2013' or verzio='2014' or "
                             u"verzio='2015') and (bevallsor='18' or bevallsor='19')"_s},
                            false,
                            abevFrissites)) {
                return false;
            }
        }
        // 24
        if (!abevYears(2016, schema::utolsoEv)) {
            return false;
        }
        // 25: its result does not affect the check.
        if (m_dbBuild < 17) {
            if (const auto& frissites = core::szamlaKiegyenlitesFrissites()) {
                frissites(m_db, QString(), 0, true);
            }
        }
        // 26
        if (m_dbBuild >= 1 && m_dbBuild <= 22) {
            if (!statements({u"update szamla set fordafaesed=NULL where extract(year from fordafaesed)=1899"_s,
                             u"update konyveles set fordafaesed=NULL where extract(year from fordafaesed)=1899"_s},
                            false,
                            u"A FORDAFAESED mező adattartalmának frissítése nem sikerült!"_s)) {
                return false;
            }
        }
        // 27-28
        if (m_dbBuild < 33) {
            setLabel(u"ABEV sorok frissítése"_s);
            if (!statements({u"update abevafa set fordafalevon='T' where (verzio='2013' or verzio='2014' or "
                             u"verzio='2015' or verzio='2016' or verzio='2017' or verzio='2018' or verzio='2019' or "
                             u"verzio='2020') and (bevallsor='27')"_s},
                            false,
                            abevFrissites)) {
                return false;
            }
        }
        if (m_dbBuild < 68) {
            setLabel(u"ABEV sorok frissítése"_s);
            if (!statements({u"update abevafa set alsorok='49,50' where (bevallsor='09') and alsorok='49,5'"_s,
                             u"update abevafa set afakulcsok='0,5,18,27' where (bevallsor='38') and "
                             u"afakulcsok='5,18,27'"_s},
                            true,
                            abevFrissites)) {
                return false;
            }
        }
        // 29: its result does not affect the check.
        setLabel(u"Indexállományok ellenőrzése"_s);
        db::ScriptFuttatas(m_db, schema::IndexekUpgrade(), false);
        // 30
        if (older) {
            if (!transaction(
                    [&] {
                        db::execText(m_db, u"DELETE FROM beallitasok WHERE cim = 'Build'"_s);
                        db::exec(m_db,
                                 u"INSERT INTO beallitasok (cim, ertek) VALUES ('Build', ?)"_s,
                                 {QString::number(m_programBuild)});
                    },
                    u"Az adatbázis verziószámának elmentése nem sikerült!"_s)) {
                return false;
            }
        }
        return true;
    } catch (const db::DbError& e) {
        // A test query of the check itself failed (the connection is gone, most likely).
        warn(u"Céges adatbázis tábláinak ellenőrzése nem sikerült!\r"_s + e.text());
        return false;
    }
}

} // namespace

bool CegesAdatbazisEllenorzes(const QSqlDatabase& connection,
                              platform::StatusLine* label,
                              bool AlapadatFeltoltes,
                              const Session& s)
{
    Upgrade upgrade(connection, label, AlapadatFeltoltes, s);
    return upgrade.run();
}

} // namespace schema
