/*
 * Checks a company database and brings it up to the running program's build.
 * CegesAdatbazisEllenorzes makes an Upgrade, whose run() takes a lock, creates the settings table,
 * reads the recorded build and then walks the steps table from top to bottom until a step returns
 * false. Steps decide what to do from what they find (a missing table, column or row) or are
 * limited to older builds by the table, so an interrupted check can be repeated. The build is
 * recorded by the last step, and progress goes to an optional status line.
 */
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

#include <climits>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace schema {
namespace {

void warn(const QString& text)
{
    platform::messages().warning(text);
}

// Holds the state of one check. run() fills m_dbBuild and m_programBuild before the first step,
// and recordBuild relies on both.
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
        // The status line may be null; the check then runs without showing progress.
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
    // Adds a column an older database lacks; the statements run when the column is missing.
    bool addColumn(const QString& table,
                   const QString& column,
                   const QStringList& sql,
                   bool inTransaction,
                   const QString& failure);
    int readBuild();

    bool tetelTabla(const QString& table);
    bool updateAbevRows(const QStringList& sql, bool inTransaction);
    bool seedWhenEmpty(const QString& table,
                       const QString& caption,
                       void (*seed)(const QSqlDatabase&),
                       const QString& failure);
    bool abevYears(int from, int to);

    bool citext();
    // The steps, in the order they must run: tables before the seeds that fill them,
    // each return year after the one it is made from, the build recorded last.
    bool returnTables();
    bool konyveles();
    bool konyvelesTetel();
    bool szamla();
    bool szamlaTetel();
    bool ugyfel();
    bool abevafa();
    bool abevSeeds();
    bool afakulcs();
    bool afakulcsSeed();
    bool fizmod();
    bool irsz();
    bool irszReload();
    bool irszSeed();
    bool penzintezet();
    bool oszlopok();
    bool jogcimek();
    bool vtszjegyzek();
    bool abev2015();
    bool reverseChargeLines1315();
    bool reverseChargeLines1819();
    bool abevLaterYears();
    bool settlementsRecomputed();
    bool emptyReverseChargeDates();
    bool reverseChargeLine27();
    bool abevSubLinesFixed();
    bool indexes();
    bool recordBuild();

    struct Step;
    static const Step steps[];

    // Copies of a QSqlDatabase share one connection, so the steps work inside whatever transaction
    // is open on it.
    QSqlDatabase m_db;
    platform::StatusLine* m_label;
    // Whether the starting data is loaded. When false, AFAKULCS, FIZMOD, IRSZ, PENZINTEZET and
    // JOGCIMEK are created but not filled; OSZLOPOK, VTSZJEGYZEK and the VAT return lines are
    // filled either way.
    bool m_alapadat;
    // A reference, so the session has to outlive this object; CegesAdatbazisEllenorzes keeps the
    // object local to its call.
    const Session& m_session;
    int m_dbBuild = -1;
    int m_programBuild = 0;
};

// One step of the check. It runs when the database's recorded build is at least fromBuild
// and below belowBuild (0: no upper bound); a database without a recorded build counts as
// build -1. A step that returns false has shown its warning and stops the check.
struct Upgrade::Step
{
    const char* what;
    int fromBuild;
    int belowBuild;
    bool (Upgrade::*run)();
};

// Lies below -1, so a step with this lower bound also runs on a database without a recorded build.
constexpr int anyBuild = INT_MIN;

// Steps build on the ones above them, and a new one belongs before the last, which records the
// build. A database at build 30 skips the steps limited to 26 and 23 but runs those limited to 33
// and 68. One without a recorded build counts as -1 and runs all but the 1899 dates step, whose
// range starts at 1.
const Upgrade::Step Upgrade::steps[] = {
    {"create the returns, groups and title return-line tables", anyBuild, 0, &Upgrade::returnTables},
    {"postings: create, add the cash desk or bank, widen the voucher number", anyBuild, 0, &Upgrade::konyveles},
    {"posting lines: create, add tariff number and quantity", anyBuild, 0, &Upgrade::konyvelesTetel},
    {"invoices: create, add the preceding invoice and the original net, widen the voucher number",
     anyBuild,
     0,
     &Upgrade::szamla},
    {"invoice lines: create, add tariff number and quantity", anyBuild, 0, &Upgrade::szamlaTetel},
    {"create the partner table", anyBuild, 0, &Upgrade::ugyfel},
    {"create the VAT return line table", anyBuild, 0, &Upgrade::abevafa},
    {"seed the VAT return lines of 2013 and 2014", anyBuild, 0, &Upgrade::abevSeeds},
    {"VAT rates: create, add gross-up and the Online Invoice VAT case", anyBuild, 0, &Upgrade::afakulcs},
    {"seed the VAT rates of an empty table", anyBuild, 0, &Upgrade::afakulcsSeed},
    {"payment methods: create and seed an empty table", anyBuild, 0, &Upgrade::fizmod},
    {"create the postal code table", anyBuild, 0, &Upgrade::irsz},
    {"empty the postal codes of an old list so that the new one is loaded", anyBuild, 26, &Upgrade::irszReload},
    {"load the postal codes into an empty table", anyBuild, 0, &Upgrade::irszSeed},
    {"cash desks and banks: create and seed an empty table", anyBuild, 0, &Upgrade::penzintezet},
    {"cash-book columns: create and seed an empty table", anyBuild, 0, &Upgrade::oszlopok},
    {"posting titles: create and seed an empty table with their return lines", anyBuild, 0, &Upgrade::jogcimek},
    {"tariff numbers: create, replace a list older than the 2025 one, seed", anyBuild, 0, &Upgrade::vtszjegyzek},
    {"make the VAT return lines of 2015", anyBuild, 0, &Upgrade::abev2015},
    {"mark the intra-Community acquisition lines of 2013-2015 as reverse-charge deductible",
     anyBuild,
     12,
     &Upgrade::reverseChargeLines1315},
    {"mark the lines 18 and 19 of 2013-2015 as reverse-charge deductible",
     anyBuild,
     15,
     &Upgrade::reverseChargeLines1819},
    {"make the VAT return lines of every later year", anyBuild, 0, &Upgrade::abevLaterYears},
    {"recompute the settled amounts of every invoice", anyBuild, 17, &Upgrade::settlementsRecomputed},
    {"empty the reverse-charge due dates that an older build stored as 1899", 1, 23, &Upgrade::emptyReverseChargeDates},
    {"mark line 27 of 2013-2020 as reverse-charge deductible", anyBuild, 33, &Upgrade::reverseChargeLine27},
    {"mend the sub-line and rate lists of lines 09 and 38", anyBuild, 68, &Upgrade::abevSubLinesFixed},
    {"make sure the secondary indexes exist", anyBuild, 0, &Upgrade::indexes},
    {"record the program's build", anyBuild, 0, &Upgrade::recordBuild},
};

// A table that exists is accepted whatever its columns are; bringing an older one up to date is
// left to addColumn and widen.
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
    // The values are bound to the question marks of the condition, so the condition text can stay
    // constant.
    return common::RekordSzam(m_db, u"ID"_s, table, condition, values) > 0;
}

bool Upgrade::statements(const QStringList& sql, bool inTransaction, const QString& failure)
{
    const auto work = [&] {
        for (const QString& s : sql) {
            db::execText(m_db, s);
        }
    };
    // In a transaction a failure undoes every statement. Without one, the statements before the
    // failing one keep their effect, so that form suits a single statement or ones that can be
    // repeated.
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

// The work reports failure by throwing db::DbError; returning early from it would still commit.
// The exception leaves before commit() is reached, and an empty failure text keeps the refusal
// silent.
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
    // A table created now comes from the current script, so the column and width changes below are
    // for existing tables.
    if (!core::TablaLetezik(m_db, t)) {
        return createTable(t);
    }
    // The default gives existing rows a value, which NOT NULL demands. A row with 'B' gets 0 first
    // and then 2, one with 'P' ends at 1, and others keep 0. With the default dropped, an insert
    // has to name the column. All four statements share a transaction, because a column that
    // already exists is never filled again.
    if (!addColumn(t,
                   u"PENZINTEZETID"_s,
                   {u"ALTER TABLE konyveles ADD penzintezetid integer NOT NULL DEFAULT 0"_s,
                    u"UPDATE konyveles SET penzintezetid = 1 WHERE pvagyb = 'P'"_s,
                    u"UPDATE konyveles SET penzintezetid = 2 WHERE pvagyb = 'B'"_s,
                    u"ALTER TABLE konyveles ALTER COLUMN penzintezetid DROP DEFAULT"_s},
                   true,
                   u"A KONYVELES tábla frissítése (PENZINTEZETID mező hozzáadása) nem sikerült!"_s)) {
        return false;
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
    // A declared width of 20 is widened, one of 26 is left, and so is a negative result, which
    // stands for no declared width.
    if (hossz < 0 || hossz >= 26) {
        return true;
    }
    setLabel(table + u" tábla frissítése"_s);
    return statements(sql, true, failure);
}

bool Upgrade::addColumn(
    const QString& table, const QString& column, const QStringList& sql, bool inTransaction, const QString& failure)
{
    // The column's presence is the only test, so whatever the statements do besides adding it must
    // succeed or fail together with it.
    if (core::MezoLetezik(m_db, table, column)) {
        return true;
    }
    setLabel(table + u" tábla frissítése"_s);
    return statements(sql, inTransaction, failure);
}

bool Upgrade::tetelTabla(const QString& table)
{
    if (!core::TablaLetezik(m_db, table)) {
        return createTable(table);
    }
    const QString t = table.toLower();
    // MENNYISEG is not tested by itself; it is added along with VTSZ. The transaction keeps the
    // two together, since a table with VTSZ alone would be taken as up to date.
    return addColumn(table,
                     u"VTSZ"_s,
                     {u"ALTER TABLE %1 ADD vtsz citext NULL"_s.arg(t),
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
    // Added at the width of the voucher number it refers to.
    if (!addColumn(t,
                   u"ELOZMENYSZLA"_s,
                   {u"ALTER TABLE szamla ADD elozmenyszla citext NULL"_s},
                   false,
                   u"A SZAMLA tábla frissítése (ELOZMENYSZLA mező hozzáadása) nem sikerült!"_s)) {
        return false;
    }
    // Column and values together: a column left at 0 would never be filled again.
    if (!addColumn(t,
                   u"MNETTO"_s,
                   {u"ALTER TABLE szamla ADD mnetto numeric(19,4) NOT NULL DEFAULT 0"_s,
                    u"UPDATE szamla SET mnetto = netto"_s},
                   true,
                   u"A SZAMLA tábla frissítése (MNETTO mező hozzáadása) nem sikerült!"_s)) {
        return false;
    }
    // Both columns are changed on the width of BIZONYLATSZAM alone. ELOZMENYSZLA has to exist by
    // now, which is why it is added first; if that has just happened it is citext already.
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
        // Held as a function pointer, so the seed rows are built only for a year that is missing.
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
    if (!addColumn(t,
                   u"BRUTTOSITAS"_s,
                   {u"ALTER TABLE afakulcs ADD bruttositas char(1) NULL"_s},
                   false,
                   u"Az AFAKULCS tábla frissítése (BRUTTOSITAS mező hozzáadása) nem sikerült!"_s)) {
        return false;
    }
    // Done here and not through addColumn, because the values to fill in come from a registered
    // function and are bound as parameters.
    if (core::MezoLetezik(m_db, t, u"NAVCASEID"_s)) {
        return true;
    }
    setLabel(u"AFAKULCS tábla frissítése"_s);
    // Each condition is appended to the same UPDATE. The FORDAFA one has to stay last, because it
    // can overlap the others: a key with KULCS 0, ROVIDNEV 'AAM' and FORDAFA 'T' gets the AAM case
    // first and ends with FAD. A key that matches none keeps NULL.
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
            // Without the registered function no case could be filled in. Throwing takes the ALTER
            // TABLE back with it, so the next check finds the column missing and tries again.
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

// Goes upwards because each year is read back from the rows of the one before. Years that have
// rows are skipped, so after a failure in 2020 the years up to 2019 stay and the next check goes
// on at 2020.
bool Upgrade::abevYears(int from, int to)
{
    for (int year = from; year <= to; ++year) {
        const QString verzio = QString::number(year);
        if (hasRows(u"verzio = ?"_s, u"ABEVAFA"_s, {verzio})) {
            continue;
        }
        // The form's short name from the last two digits: 2016 gives "1665A".
        const QString kod = verzio.right(2) + u"65A"_s;
        setLabel(u"ABEV ("_s + kod + u") sorok feltöltése"_s);
        // Catches the error itself and does not go through transaction(), since
        // generateAndWriteYear already opens and commits its own.
        try {
            schema::generateAndWriteYear(m_db, year); // one transaction of its own
        } catch (const db::DbError&) {
            warn(u"Az ABEV ("_s + kod + u") sorok feltöltése nem sikerült!"_s);
            return false;
        }
    }
    return true;
}

bool Upgrade::seedWhenEmpty(const QString& table,
                            const QString& caption,
                            void (*seed)(const QSqlDatabase&),
                            const QString& failure)
{
    // A single row is enough to leave the table as it is, so a list that has been edited is not
    // mixed with seed rows.
    if (!isEmpty(table)) {
        return true;
    }
    setLabel(caption);
    return transaction([&] { seed(m_db); }, failure);
}

// Returns true whether or not the extension could be made. The test query stands outside the inner
// try, so its failure goes to the handler in run().
bool Upgrade::citext()
{
    if (!db::scalar(m_db, u"SELECT EXISTS (SELECT 1 FROM pg_extension WHERE extname = 'citext')"_s).toBool()) {
        try {
            db::execText(m_db, u"CREATE EXTENSION IF NOT EXISTS citext"_s);
        } catch (const db::DbError&) {
            // The first table that needs it reports the failure.
        }
    }
    return true;
}

bool Upgrade::returnTables()
{
    // JOGCIMEKBEVALLAS has to exist before the title seed and the yearly return lines are written,
    // as both put rows into it.
    for (const QString& t : {u"BEVALLASOK"_s, u"CSOPORTOK"_s, u"JOGCIMEKBEVALLAS"_s}) {
        if (!createTable(t)) {
            return false;
        }
    }
    return true;
}

bool Upgrade::konyvelesTetel()
{
    return tetelTabla(u"KONYVELESTETEL"_s);
}

bool Upgrade::szamlaTetel()
{
    return tetelTabla(u"SZAMLATETEL"_s);
}

bool Upgrade::ugyfel()
{
    return createTable(u"UGYFEL"_s);
}

bool Upgrade::abevafa()
{
    return createTable(u"ABEVAFA"_s);
}

bool Upgrade::afakulcsSeed()
{
    // Without starting data the step counts as done, and the short circuit keeps the table from
    // being looked at.
    return !m_alapadat
           || seedWhenEmpty(u"AFAKULCS"_s,
                            u"ÁFA kulcsok feltöltése"_s,
                            &schema::FeltoltesAfakulcs,
                            u"Az ÁFA kulcsok feltöltése nem sikerült!"_s);
}

bool Upgrade::fizmod()
{
    // The table is created in either case; m_alapadat decides only about filling it.
    return createTable(u"FIZMOD"_s)
           && (!m_alapadat
               || seedWhenEmpty(u"FIZMOD"_s,
                                u"Fizetési módok feltöltése"_s,
                                &schema::FeltoltesFizmod,
                                u"A fizetési módok feltöltése nem sikerült!"_s));
}

bool Upgrade::irsz()
{
    return createTable(u"IRSZ"_s);
}

bool Upgrade::irszReload()
{
    // irszSeed loads nothing without starting data, so emptying the table here would leave it
    // empty.
    if (!m_alapadat) {
        return true;
    }
    setLabel(u"Irányítószámok frissítése"_s);
    // Only empties the table; the next step sees it empty and loads the new list. Restarting the
    // identity sets the sequence back to its start.
    return statements({u"TRUNCATE TABLE irsz RESTART IDENTITY"_s},
                      false,
                      u"Az irányítószámok frissítése jelenleg nem lehetséges! Próbálja újra!"_s);
}

// A postal-code file that cannot be read leaves the table empty without stopping the check.
bool Upgrade::irszSeed()
{
    if (m_alapadat && isEmpty(u"IRSZ"_s)) {
        setLabel(u"Irányítószámok feltöltése"_s);
        // A file that cannot be opened shows two warnings, the loader's own and this one; a
        // database error shows only this one. As the table is still empty, the next check tries
        // again.
        if (!IranyitoszamBetoltes(m_db, u"irsz.dat"_s, m_session.ProgramUtvonal)) {
            warn(u"Az irányítószámok feltöltése nem sikerült!"_s);
        }
    }
    return true;
}

bool Upgrade::penzintezet()
{
    return createTable(u"PENZINTEZET"_s)
           && (!m_alapadat
               || seedWhenEmpty(u"PENZINTEZET"_s,
                                u"Pénztár/bank feltöltése"_s,
                                &schema::FeltoltesPenzintezet,
                                u"A pénztár/bank állomány feltöltése nem sikerült!"_s));
}

// The columns are the program's own, not the user's: seeded for a copied company too.
bool Upgrade::oszlopok()
{
    return createTable(u"OSZLOPOK"_s)
           && seedWhenEmpty(u"OSZLOPOK"_s,
                            u"Oszlopok feltöltése"_s,
                            &schema::FeltoltesOszlopok,
                            u"Az oszlopok feltöltése nem sikerült!"_s);
}

bool Upgrade::jogcimek()
{
    // qOverload picks the function that writes to the database; the one of the same name without
    // parameters only returns the rows.
    return createTable(u"JOGCIMEK"_s)
           && (!m_alapadat
               || seedWhenEmpty(u"JOGCIMEK"_s,
                                u"Jogcímek feltöltése"_s,
                                qOverload<const QSqlDatabase&>(&schema::FeltoltesJogcimek),
                                u"A jogcímek feltöltése nem sikerült!"_s));
}

// A list without the gas row ("G") is older than the 2025 one and is replaced whole.
bool Upgrade::vtszjegyzek()
{
    if (!createTable(u"VTSZJEGYZEK"_s)) {
        return false;
    }
    // An empty table has no "G" row either, but there is nothing to remove from it, so only a
    // filled one is emptied.
    if (!isEmpty(u"VTSZJEGYZEK"_s) && !hasRows(u"mode = 'G'"_s, u"VTSZJEGYZEK"_s)) {
        setLabel(u"Vámtarifaszámok 2025. évi frissítése"_s);
        if (!statements({u"TRUNCATE TABLE vtszjegyzek RESTART IDENTITY"_s},
                        false,
                        u"A vámtarifaszámok 2025. évi frissítése nem sikerült! Próbálja újra!"_s)) {
            return false;
        }
    }
    // Covers a new table, one just emptied, and one that an earlier check emptied but could not
    // fill, since the TRUNCATE is committed by itself.
    return seedWhenEmpty(u"VTSZJEGYZEK"_s,
                         u"Vámtarifaszámok (VTSZJEGYZEK) feltöltése"_s,
                         &schema::FeltoltesVTSZjegyzek,
                         u"A vámtarifaszámok (VTSZJEGYZEK) feltöltése nem sikerült!"_s);
}

// Kept apart from the later years so that the two reverse-charge steps can run in between. They
// mark lines of 2015, and 2016 is then copied from 2015 with the marks in place, as are the years
// after it.
bool Upgrade::abev2015()
{
    return abevYears(2015, 2015);
}

// Gives the correction steps one caption and one failure message.
bool Upgrade::updateAbevRows(const QStringList& sql, bool inTransaction)
{
    setLabel(u"ABEV sorok frissítése"_s);
    return statements(sql, inTransaction, u"Az ABEV sorok frissítése nem sikerült!"_s);
}

bool Upgrade::reverseChargeLines1315()
{
    return updateAbevRows({u"update abevafa set fordafalevon='T' where (verzio='2013' or verzio='2014' or "
                           u"verzio='2015') and (bevallsor='12' or bevallsor='13' or bevallsor='14' or "
                           u"bevallsor='15' or bevallsor='16')"_s},
                          false);
}

bool Upgrade::reverseChargeLines1819()
{
    return updateAbevRows({u"update abevafa set fordafalevon='T' where (verzio='2013' or verzio='2014' or "
                           u"verzio='2015') and (bevallsor='18' or bevallsor='19')"_s},
                          false);
}

bool Upgrade::abevLaterYears()
{
    return abevYears(2016, schema::lastReturnYear);
}

// Its result does not affect the check.
bool Upgrade::settlementsRecomputed()
{
    // The recomputation is a function registered elsewhere; when none is registered, the step does
    // nothing.
    if (const auto& frissites = core::szamlaKiegyenlitesFrissites()) {
        frissites(m_db, QString(), 0, true);
    }
    return true;
}

bool Upgrade::emptyReverseChargeDates()
{
    // Rows already emptied no longer match the year test, so the pair can be repeated when the
    // second statement fails after the first has taken effect.
    return statements({u"update szamla set fordafaesed=NULL where extract(year from fordafaesed)=1899"_s,
                       u"update konyveles set fordafaesed=NULL where extract(year from fordafaesed)=1899"_s},
                      false,
                      u"A FORDAFAESED mező adattartalmának frissítése nem sikerült!"_s);
}

bool Upgrade::reverseChargeLine27()
{
    return updateAbevRows({u"update abevafa set fordafalevon='T' where (verzio='2013' or verzio='2014' or "
                           u"verzio='2015' or verzio='2016' or verzio='2017' or verzio='2018' or verzio='2019' or "
                           u"verzio='2020') and (bevallsor='27')"_s},
                          false);
}

bool Upgrade::abevSubLinesFixed()
{
    // Each condition includes the old list, so a row is changed only if it still holds exactly
    // that value: '49,5' becomes '49,50', and a list edited to something else stays. No year is
    // named, so the change reaches every year that has the old text.
    return updateAbevRows({u"update abevafa set alsorok='49,50' where (bevallsor='09') and alsorok='49,5'"_s,
                           u"update abevafa set afakulcsok='0,5,18,27' where (bevallsor='38') and "
                           u"afakulcsok='5,18,27'"_s},
                          true);
}

// Its result does not affect the check.
bool Upgrade::indexes()
{
    setLabel(u"Indexállományok ellenőrzése"_s);
    db::ScriptFuttatas(m_db, schema::IndexekUpgrade(), false);
    return true;
}

// Last, so that a check cut short is run again whole at the next entry.
bool Upgrade::recordBuild()
{
    // run() has already refused a program older than the database, so this is the case of equal
    // builds, where the record is right as it stands.
    if (m_dbBuild >= m_programBuild) {
        return true;
    }
    return transaction(
        [&] {
            // Delete and insert work the same whether a build was recorded or not. The transaction
            // keeps the old record if the insert fails; losing it would make the database count as
            // build -1 and rerun steps meant for older builds.
            db::execText(m_db, u"DELETE FROM beallitasok WHERE cim = 'Build'"_s);
            db::exec(
                m_db, u"INSERT INTO beallitasok (cim, ertek) VALUES ('Build', ?)"_s, {QString::number(m_programBuild)});
        },
        u"Az adatbázis verziószámának elmentése nem sikerült!"_s);
}

bool Upgrade::run()
{
    setLabel(u"Céges adatbázis tábláinak ellenőrzése"_s);
    try {
        // Held for the whole run; the lock is the session's, so a rolled-back step keeps it
        // and a lost connection frees it.
        const db::AdvisoryLock lock(m_db, schema::upgradeLock);
        // Before the first table: its text columns are citext. The settings table then holds the
        // recorded build that decides which steps run.
        citext();
        if (!createTable(u"BEALLITASOK"_s)) {
            return false;
        }
        // Read once before the steps and kept for the whole run, so every step is judged by the
        // build the database had at the start. A settings table that was just created has no build
        // recorded.
        m_dbBuild = readBuild();
        m_programBuild = common::VerzioBuildSzam(m_session.ProgramVerzio);
        // A newer program may have changed the tables in ways this one does not know: a database
        // at build 70 is refused by a program of build 68, before any step runs.
        if (m_programBuild < m_dbBuild) {
            warn(
                u"Az adatbázis verziója frissebb, mint a program verziója, ezért a belépés nem lehetséges!\rEzt az "
                u"üzenetet azért kapja, mert már elindította egyszer a friss verziót, de most egy régebbi verzióval ("_s
                + m_session.ProgramVerzio + u") próbál belépni!"_s + u"\r"_s
                + u"Frissítse a programot az új verzióra ezen a gépen és ügyeljen arra, hogy a programot arról az "
                  u"útvonalról indítsa, ahová a frissítést telepítette!"_s);
            return false;
        }
        for (const Step& step : steps) {
            // At build 20 the postal-code reload is due (20 is below 26) and the 1899 dates step
            // too (from 1, below 23), while the settlement step, limited to 17, is not.
            const bool due = m_dbBuild >= step.fromBuild && (step.belowBuild == 0 || m_dbBuild < step.belowBuild);
            // The first failure ends the run, so later steps never work on tables an earlier one
            // could not prepare, and the build stays unrecorded.
            if (due && !(this->*step.run)()) {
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

// The entry point for one company database. A false result means that the check was cut short;
// messages about it are shown from within, so the caller only has to decide what follows.
bool CegesAdatbazisEllenorzes(const QSqlDatabase& connection,
                              platform::StatusLine* label,
                              bool AlapadatFeltoltes,
                              const Session& s)
{
    Upgrade upgrade(connection, label, AlapadatFeltoltes, s);
    return upgrade.run();
}

} // namespace schema
