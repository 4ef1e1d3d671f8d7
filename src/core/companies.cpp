#include "companies.h"

#include "common/settings.h"
#include "connections.h"
#include "db/db.h"
#include "dbcreate.h"
#include "dbservices.h"
#include "leftovers.h"
#include "login.h"
#include "messages/messages.h"
#include "rights.h"
#include "schema/companyschema.h"
#include "schema/schemaupgrade.h"
#include "session.h"

#include <QSqlRecord>
#include <QStringList>

#include <functional>
#include <optional>

namespace core {
namespace {

void say(platform::StatusLine* label, const QString& text)
{
    if (label) {
        label->setText(text);
    }
}

void warn(const QString& text)
{
    platform::messages().warning(text);
}

struct TargetColumn
{
    QString name;
    bool identity = false;
    bool always = false;    // GENERATED ALWAYS AS IDENTITY
    bool generated = false; // a computed column, never written
};

QList<TargetColumn> targetColumns(const QSqlDatabase& d, const QString& table)
{
    QSqlQuery q = db::exec(d,
                           QStringLiteral("select column_name, is_identity, identity_generation, is_generated "
                                          "from information_schema.columns "
                                          "where table_schema = current_schema() and table_name = lower(?) "
                                          "order by ordinal_position"),
                           {table});
    QList<TargetColumn> cols;
    while (q.next()) {
        cols.append({q.value(0).toString(),
                     q.value(1).toString() == QLatin1String("YES"),
                     q.value(2).toString() == QLatin1String("ALWAYS"),
                     q.value(3).toString() == QLatin1String("ALWAYS")});
    }
    return cols;
}

// The rows themselves, inside the caller's transaction; throws DbError on any error.
// Every name that goes into the statements is a plain name.
void copyRows(QSqlQuery& source,
              const QSqlDatabase& target,
              const QString& table,
              const QString& key,
              const QList<TargetColumn>& cols,
              const std::function<bool(const QSqlQuery&)>& rowFilter)
{
    QStringList names;
    QList<int> sourcePos;
    QList<bool> zero;
    bool override = false;
    const QSqlRecord rec = source.record();
    for (const TargetColumn& c : cols) {
        if (c.generated) {
            continue;
        }
        const bool isKey = !key.isEmpty() && c.name.compare(key, Qt::CaseInsensitive) == 0;
        if (c.identity && !isKey) {
            continue; // a row copied without its key gets a new identity value
        }
        if (isKey && c.always) {
            override = true;
        }
        names << db::plainName(c.name);
        sourcePos << rec.indexOf(c.name);
        zero << (c.name.compare(QLatin1String("buildno"), Qt::CaseInsensitive) == 0);
    }
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i) {
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("insert into %1 (%2)%3 values (%4)")
                            .arg(table,
                                 names.join(u','),
                                 override ? QStringLiteral(" overriding system value") : QString(),
                                 marks.join(u','));
    QSqlQuery insert(target);
    insert.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!insert.prepare(sql)) {
        const QSqlError e = insert.lastError();
        throw db::DbError(db::errorText(e), e.nativeErrorCode(), sql);
    }
    while (source.next()) {
        if (rowFilter && !rowFilter(source)) {
            continue;
        }
        for (qsizetype i = 0; i < names.size(); ++i) {
            insert.bindValue(int(i), zero[i] ? QVariant(0) : source.value(sourcePos[i]));
        }
        db::execOrThrow(insert);
    }
    if (!key.isEmpty()) {
        // The next new row continues after the largest copied key.
        db::exec(target,
                 QStringLiteral("select setval(pg_get_serial_sequence(?, ?), "
                                "(select coalesce(max(%1), 0) + 1 from %2), false)")
                     .arg(key, table),
                 {table.toLower(), key.toLower()});
    }
}

struct CopyRequest
{
    QString key; // the identity key column, or empty
    QString table;
    QString caption;
    QString sourceCondition; // a fixed condition of the program for the source rows, "?" for its values
    QVariantList conditionValues;
    std::function<bool(const QSqlQuery&)> rowFilter; // false: the source row is left out
};

QString copyFailed(const QString& caption)
{
    return QStringLiteral("A(z) ") + caption + QStringLiteral(" átvétele során hiba lépett fel!");
}

// One table into the target's open transaction, under a savepoint of its own: a failed
// table is emptied, shows its message and gives false, and the tables before it stay.
// Throws DbError only when the transaction itself is lost.
bool copyInto(const QSqlDatabase& source, const QSqlDatabase& target, const CopyRequest& r, platform::StatusLine* label)
{
    say(label, r.caption + QStringLiteral(" átvétele"));
    const QString openFailed =
        QStringLiteral("Az átvenni kívánt ") + r.table + QStringLiteral(" tábla megnyitása nem sikerült!");
    QString table;
    QString key;
    try {
        table = db::plainName(r.table);
        key = r.key.trimmed().isEmpty() ? QString() : db::plainName(r.key);
    } catch (const db::DbError&) {
        warn(openFailed);
        return false;
    }
    QSqlQuery src(source);
    src.setNumericalPrecisionPolicy(QSql::HighPrecision);
    src.setForwardOnly(true);
    QString select = QStringLiteral("select * from ") + table + u' ';
    if (!r.sourceCondition.isEmpty()) {
        select += QStringLiteral("where ") + r.sourceCondition + u' ';
    }
    if (!key.isEmpty()) {
        select += QStringLiteral("\norder by ") + key;
    }
    bool opened = src.prepare(select);
    for (const QVariant& v : r.conditionValues) {
        src.addBindValue(v);
    }
    if (!opened || !src.exec()) {
        warn(openFailed);
        return false;
    }

    db::Savepoint sp(target);
    const QString truncate = QStringLiteral("TRUNCATE TABLE ") + table + QStringLiteral(" RESTART IDENTITY");
    try {
        db::execText(target, truncate);
    } catch (const db::DbError&) {
        sp.rollback();
        sp.release();
        warn(QStringLiteral("Az új céghez létrehozott adatbázis ") + r.table
             + QStringLiteral(" táblájának kiürítése nem sikerült!"));
        return false;
    }
    QList<TargetColumn> cols;
    try {
        db::Savepoint read(target);
        cols = targetColumns(target, table);
        read.release();
    } catch (const db::DbError&) {
        cols.clear();
    }
    if (cols.isEmpty()) {
        sp.release();
        warn(QStringLiteral("Az új cég ") + r.table + QStringLiteral(" táblájának megnyitása nem sikerült!"));
        return false;
    }
    const QSqlRecord rec = src.record();
    bool sameShape = rec.count() == cols.size();
    for (const TargetColumn& c : cols) {
        sameShape = sameShape && rec.indexOf(c.name) >= 0;
    }
    if (!sameShape) {
        sp.release();
        warn(
            QStringLiteral("Az átvenni kívánt ") + r.table
            + QStringLiteral(" tábla adatstruktúrája elavult vagy nem megfelelő, ezért annak tartalma nem vehető át!"));
        return false;
    }
    try {
        copyRows(src, target, table, key, cols, r.rowFilter);
    } catch (const db::DbError&) {
        sp.rollback();
        db::execText(target, truncate);
        sp.release();
        warn(copyFailed(r.caption));
        return false;
    }
    sp.release();
    return true;
}

// Keys of the settings a new company never takes over: what ties a database to its own
// history (schema build, the largest deleted posting, the synchronisation tickets, the
// index maintenance, the first-start note, an unfinished take-over) and what plainly
// names the source company (tax numbers, the owner's name, the header lines of its lists).
const QStringList& settingsNeverCopied()
{
    static const QStringList keys = {
        QStringLiteral("Build"),
        QStringLiteral("Legnagyobb törölt KONYVELES ID"),
        QStringLiteral("Synchron ticketid 1"),
        QStringLiteral("Synchron ticketid 2"),
        QStringLiteral("Index last check"),
        QStringLiteral("Index rebuild now"),
        QStringLiteral("Elso indulas figyelmeztetes"),
        AtvetelFolyamatban,
        QStringLiteral("CEG_ADOSZAM"),
        QStringLiteral("CEG_EUADOSZAM"),
        QStringLiteral("CEG_ADOAZONOSITO"),
        QStringLiteral("CEG_VAMAZONOSITO"),
        QStringLiteral("CEG_VEZETEKNEV"),
        QStringLiteral("CEG_KERESZTNEV"),
        QStringLiteral("Lista 1.sor"),
        QStringLiteral("Lista 2.sor"),
    };
    return keys;
}

// The online invoice service's login, password and keys, whatever their suffix.
const QStringList& settingPrefixesNeverCopied()
{
    static const QStringList prefixes = {QStringLiteral("NAVONLINE-")};
    return prefixes;
}

// A key without what a reader cannot see around it: blanks of any kind (tabs, line breaks,
// no-break and other Unicode spaces) and invisible characters do not make it another key.
QString settingKey(const QString& cim)
{
    auto invisible = [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    };
    qsizetype from = 0;
    qsizetype to = cim.size();
    while (from < to && invisible(cim.at(from))) {
        ++from;
    }
    while (to > from && invisible(cim.at(to - 1))) {
        --to;
    }
    return cim.mid(from, to - from);
}

bool settingCopied(const QString& cim)
{
    const QString key = settingKey(cim);
    for (const QString& k : settingsNeverCopied()) {
        if (key.compare(k, Qt::CaseInsensitive) == 0) {
            return false;
        }
    }
    for (const QString& p : settingPrefixesNeverCopied()) {
        if (key.startsWith(p, Qt::CaseInsensitive)) {
            return false;
        }
    }
    return true;
}

// Judged here rather than in the statement: the server's idea of a blank depends on its
// locale, and a key brought in by an import or a hand edit may carry any of them.
CopyRequest settingsCopy()
{
    CopyRequest r{QString(), QStringLiteral("BEALLITASOK"), QStringLiteral("Beállítások"), QString(), {}, {}};
    r.rowFilter = [](const QSqlQuery& row) { return settingCopied(row.value(QStringLiteral("cim")).toString()); };
    return r;
}

// A new company's database carries this mark from before its schema check until the
// take-over commits; its BEALLITASOK table is made early for it.
bool markUnfinished(const QSqlDatabase& cel, const QString& forrasDb)
{
    if (!TablaLetezik(cel, QStringLiteral("BEALLITASOK"))
        && !TablaLetrehozas(
            cel, QStringLiteral("BEALLITASOK"), schema::CreateTableScript(QStringLiteral("BEALLITASOK")))) {
        return false;
    }
    return common::CegBeallitasIr(cel, AtvetelFolyamatban, forrasDb);
}

// Takes back a new company that could not be filled as asked: its rows go, and so does
// its database when this take-over made it. True when the company is gone from the list.
bool takeBackCompany(
    const Session& s, const QSqlDatabase& sys, const QString& adatbazis, bool dropDatabase, const QString& celName)
{
    db::closeConnection(celName);
    try {
        db::Transaction tx(sys);
        const QVariant id = db::scalar(sys, QStringLiteral("select id from cegek where adatbazis = ?"), {adatbazis});
        if (id.isValid()) {
            db::exec(sys, QStringLiteral("delete from jogosultsagok where cegid = ?"), {id});
            db::exec(sys, QStringLiteral("delete from cegek where id = ?"), {id});
        }
        tx.commit();
    } catch (const db::DbError&) {
        return false;
    }
    if (dropDatabase) {
        const QString serverName = celName + QStringLiteral("_Visszavonas");
        if (db::openConnection(serverName, TDataModule1::paramsFor(s, QStringLiteral("postgres"), s.SqlJelszo))) {
            try {
                db::dropDatabase(db::connection(serverName), adatbazis);
            } catch (const db::DbError&) {
                // an orphan database without a company row is harmless
            }
        }
        db::removeConnection(serverName);
    }
    return true;
}

// The parameters of another connection as the one given, to another database.
db::ConnectionParams paramsLike(const QSqlDatabase& d, const QString& database)
{
    db::ConnectionParams p;
    p.host = d.hostName();
    if (d.port() > 0) {
        p.port = d.port();
    }
    p.user = d.userName();
    p.password = d.password();
    p.database = database;
    return p;
}

// The database of a new company that takes over another's data, made before its row: under
// a work name, with the mark of an unfinished take-over already in it, and locked while
// this program works on it. The row and the database's final name are then stored in one
// transaction, so a program stopped at any point leaves either a marked company, whose
// entry warns, or no company and a work database that the next start removes.
class PreparedTakeOver
{
public:
    PreparedTakeOver(const QSqlDatabase& sys, const QString& base, const QString& forrasDb)
        : m_serverName(sys.connectionName() + QStringLiteral("_AtvetelElokeszites"))
    {
        if (!db::openConnection(m_serverName, paramsLike(sys, QStringLiteral("postgres")))) {
            return;
        }
        const QSqlDatabase server = db::connection(m_serverName);
        try {
            for (;;) {
                m_work = newWorkDatabase(base, QStringLiteral("atvetel"));
                m_lock.emplace(db::AdvisoryLock::tryLock(server, workDatabaseLock(m_work.number)));
                if (m_lock->held() && !db::databaseExists(server, m_work.name)) {
                    break;
                }
                m_lock.reset();
            }
            db::createDatabase(server, m_work.name);
            m_made = true;
        } catch (const db::DbError&) {
            return;
        }
        const QString workName = m_serverName + QStringLiteral("_Cel");
        if (db::openConnection(workName, paramsLike(sys, m_work.name))) {
            try {
                const QSqlDatabase cel = db::connection(workName);
                db::execText(cel, QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
                m_ok = markUnfinished(cel, forrasDb.isEmpty() ? QStringLiteral("-") : forrasDb);
            } catch (const db::DbError&) {
                m_ok = false;
            }
        }
        db::removeConnection(workName);
    }
    ~PreparedTakeOver()
    {
        if (m_made && !m_named) {
            try {
                db::dropDatabase(db::connection(m_serverName), m_work.name);
            } catch (const db::DbError&) {
                // the next start removes it
            }
        }
        m_lock.reset();
        db::removeConnection(m_serverName);
    }
    PreparedTakeOver(const PreparedTakeOver&) = delete;
    PreparedTakeOver& operator=(const PreparedTakeOver&) = delete;

    bool ok() const { return m_ok; }
    // Inside the caller's transaction on the system database.
    void rename(const QSqlDatabase& sys, const QString& adatbazis) const
    {
        db::execText(sys,
                     QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                         .arg(db::quoteIdentifier(m_work.name), db::quoteIdentifier(adatbazis)));
    }
    // The transaction committed: the database is the company's.
    void named() { m_named = true; }

private:
    QString m_serverName;
    WorkDatabase m_work;
    std::optional<db::AdvisoryLock> m_lock;
    bool m_made = false;
    bool m_ok = false;
    bool m_named = false;
};

} // namespace

QString cleanCompanyName(const QString& name)
{
    qsizetype from = 0;
    qsizetype to = name.size();
    auto junk = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    while (from < to && junk(name.at(from))) {
        ++from;
    }
    while (to > from && junk(name.at(to - 1))) {
        --to;
    }
    return name.mid(from, to - from);
}

CompanyRule CegEllenorzes(const QSqlDatabase& sys, const CompanyEdit& e, int* newBuildNo)
{
    const QString name = cleanCompanyName(e.name);
    if (name.isEmpty()) {
        return {QStringLiteral("Kérem, adja meg a cég nevét!"), CompanyField::Name};
    }
    // Leading and trailing ones are cut off above; one inside the name never reaches the server.
    if (hasControlCharacter(name)) {
        return {CegnevVezerlokarakter, CompanyField::Name};
    }
    if (e.atvet) {
        if (e.csoportok.afaKulcsok && !e.csoportok.jogcimek) {
            return {QStringLiteral("Az ÁFA kulcsok átvétele csak a jogcímek átvételével együtt lehetséges!"),
                    CompanyField::Groups};
        }
        if (e.csoportok.jogcimek && !e.csoportok.afaKulcsok) {
            return {QStringLiteral("A jogcímek átvétele csak az ÁFA kulcsok átvételével együtt lehetséges!"),
                    CompanyField::Groups};
        }
    }
    // CEGNEV is citext: the test ignores letter case and keeps accents, as the original's collation.
    if (db::scalar(sys, QStringLiteral("select count(id) from cegek where id <> ? and cegnev = ?"), {e.id, name})
            .toInt()
        > 0) {
        return {QStringLiteral("Ilyen cégnév már szerepel a nyilvántartásban!"), CompanyField::Name};
    }
    if (e.id != 0) {
        const QVariant stored = db::scalar(sys, QStringLiteral("select buildno from cegek where id = ?"), {e.id});
        if (!stored.isValid()) {
            return {QStringLiteral("Ezt a céget egy másik felhasználó kitörölte, így a mentés nem lehetséges!")};
        }
        if (e.buildNo < stored.toInt()) {
            return {QStringLiteral("A cég adatait egy másik felhasználó módosította, így a mentés nem lehetséges!")};
        }
        if (newBuildNo) {
            *newBuildNo = stored.toInt() + 1;
        }
    }
    return {};
}

CompanySaveResult CegAdatmentes(const QSqlDatabase& sys, const CompanyEdit& e, int actingUserId)
{
    if (!isAdministrator(actingUserId)) {
        return {0, CsakRendszergazda};
    }
    int newBuildNo = 0;
    try {
        if (const CompanyRule f = CegEllenorzes(sys, e, &newBuildNo)) {
            return {0, f.text, f.field};
        }
    } catch (const db::DbError&) {
        return {0, QStringLiteral("Az adatok mentése során hiba lépett fel, így az adatok nem lettek elmentve!")};
    }
    const QString name = cleanCompanyName(e.name);
    try {
        if (e.id == 0) {
            std::optional<PreparedTakeOver> takeOver;
            if (e.atvet) {
                const QString forrasDb =
                    db::scalar(sys, QStringLiteral("select adatbazis from cegek where id = ?"), {e.forrasCegId})
                        .toString();
                takeOver.emplace(sys, core::AdatbazisNevGeneralas(sys, name), forrasDb);
                if (!takeOver->ok()) {
                    return {0,
                            QStringLiteral("Az adatok mentése során hiba lépett fel, így az adatok nem lettek "
                                           "elmentve!")};
                }
            }
            // Two companies saved at the same moment may be offered the same free database
            // name; the later one waits for the earlier to commit and then takes the next.
            for (int attempt = 1;; ++attempt) {
                const QString adatbazis = core::AdatbazisNevGeneralas(sys, name);
                try {
                    db::Transaction tx(sys);
                    if (takeOver) {
                        takeOver->rename(sys, adatbazis);
                    }
                    const int id =
                        db::scalar(sys,
                                   QStringLiteral("insert into cegek (cegnev, adatbazis, buildno) values (?, ?, 0) "
                                                  "returning id"),
                                   {name, adatbazis})
                            .toInt();
                    tx.commit();
                    if (takeOver) {
                        takeOver->named();
                    }
                    return {id, QString(), CompanyField::None, adatbazis};
                } catch (const db::DbError& err) {
                    // A database of that name made meanwhile ("duplicate_database") is another
                    // name taken.
                    const bool clash =
                        err.sqlState() == QLatin1String("23505") || err.sqlState() == QLatin1String("42P04");
                    const bool nameTaken =
                        clash
                        && db::scalar(sys, QStringLiteral("select count(id) from cegek where cegnev = ?"), {name})
                                   .toInt()
                               > 0;
                    if (!clash || nameTaken) {
                        throw;
                    }
                    if (attempt == 10) {
                        return {0,
                                QStringLiteral("Az adatok mentése során hiba lépett fel, így az adatok nem "
                                               "lettek elmentve!")};
                    }
                }
            }
        }
        QSqlQuery q = db::exec(sys,
                               QStringLiteral("update cegek set cegnev = ?, buildno = ? where id = ? and buildno = ?"),
                               {name, newBuildNo, e.id, newBuildNo - 1});
        if (q.numRowsAffected() != 1) {
            return {0, QStringLiteral("A cég adatait egy másik felhasználó módosította, így a mentés nem lehetséges!")};
        }
        return {e.id,
                QString(),
                CompanyField::None,
                db::scalar(sys, QStringLiteral("select adatbazis from cegek where id = ?"), {e.id}).toString()};
    } catch (const db::DbError& err) {
        if (err.sqlState() == QLatin1String("23505")) {
            return {0, QStringLiteral("Ilyen cégnév már szerepel a nyilvántartásban!"), CompanyField::Name};
        }
        return {0, QStringLiteral("Az adatok mentése során hiba lépett fel, így az adatok nem lettek elmentve!")};
    }
}

bool CopySQLTable(const QSqlDatabase& source,
                  const QSqlDatabase& target,
                  const QString& KulcsMezo,
                  const QString& TablaNev,
                  const QString& Megnevezes,
                  platform::StatusLine* label)
{
    try {
        db::Transaction tx(target);
        const bool ok = copyInto(source, target, {KulcsMezo, TablaNev, Megnevezes, QString(), {}, {}}, label);
        tx.commit();
        return ok;
    } catch (const db::DbError&) {
        warn(copyFailed(Megnevezes));
        return false;
    }
}

bool UjCegLetrehozas(Session& s,
                     const QSqlDatabase& sys,
                     const CompanyEdit& e,
                     const QString& adatbazis,
                     platform::StatusLine* label,
                     const QString& connectionPrefix)
{
    const QString forrasName = connectionPrefix + QStringLiteral("ForrasConnection");
    const QString celName = connectionPrefix + QStringLiteral("CegLetrehozConnection");
    struct Closer
    {
        QStringList names;
        ~Closer()
        {
            for (const QString& n : names) {
                db::removeConnection(n);
            }
        }
    } closer{{forrasName, celName, celName + QStringLiteral("_SzerverConnection")}};

    if (!e.atvet) {
        // A company of its own: whatever is not done now is done at its first entry.
        if (core::AdatbazisMegnyitasVagyLetrehozas(celName, adatbazis, label, s)) {
            schema::CegesAdatbazisEllenorzes(db::connection(celName), label, true, s);
        }
        return true;
    }

    // A take-over ends in a company filled as asked, or in none: until the copy commits the
    // new database carries a mark that its entry tells of, and a step that fails before the
    // copy takes the company back.
    // Its database was made for it with its row (CegAdatmentes), under a name no database had.
    // False when the company is gone again; a row that could not be taken back stays.
    auto takeBack = [&] {
        if (takeBackCompany(s, sys, adatbazis, true, celName)) {
            warn(CegNemJottLetre);
            return false;
        }
        return true;
    };
    QString forrasDb;
    try {
        forrasDb =
            db::scalar(sys, QStringLiteral("select adatbazis from cegek where id = ?"), {e.forrasCegId}).toString();
    } catch (const db::DbError&) {
    }
    if (forrasDb.isEmpty()
        || !core::AdatbazisKapcsolodas(forrasName, s.SqlJelszo, s.SqlFelhasznalo, forrasDb, s, true)) {
        warn(QStringLiteral("Nem sikerült a kapcsolódás az adatbázishoz (") + forrasDb + QStringLiteral(")!"));
        return takeBack();
    }
    if (!core::AdatbazisMegnyitasVagyLetrehozas(celName, adatbazis, label, s)) {
        return takeBack();
    }
    const QSqlDatabase cel = db::connection(celName);
    if (!markUnfinished(cel, forrasDb) || !schema::CegesAdatbazisEllenorzes(cel, label, false, s)) {
        return takeBack();
    }

    const QSqlDatabase forras = db::connection(forrasName);
    const AtvetelCsoportok& g = e.csoportok;
    QString current;
    auto copy = [&](const CopyRequest& r) {
        current = r.caption;
        return copyInto(forras, cel, r, label);
    };
    try {
        // The whole take-over is one transaction: a program stopped half-way leaves the mark
        // and nothing copied. A failed table is emptied by its own savepoint and the later
        // groups still copy; an empty code table is seeded at the first entry.
        db::Transaction tx(cel);
        if (g.bankok || g.penztarak) {
            const QString caption = g.bankok && g.penztarak ? QStringLiteral("Bankok/Pénztárak")
                                    : g.bankok              ? QStringLiteral("Bankok")
                                                            : QStringLiteral("Pénztárak");
            // The copy and its reset stand or fall together: no copied opening balance stays.
            db::Savepoint group(cel);
            const bool copied = copy({QStringLiteral("ID"), QStringLiteral("PENZINTEZET"), caption, QString(), {}, {}});
            try {
                db::execText(cel, QStringLiteral("UPDATE PENZINTEZET SET NYITOEGYENLEG=0"));
                if (!g.bankok) {
                    db::execText(cel, QStringLiteral("DELETE FROM PENZINTEZET WHERE PVAGYB='B'"));
                    db::execText(cel,
                                 QStringLiteral("INSERT INTO PENZINTEZET (MEGNEVEZES,PVAGYB,ALAPERTELMEZETT) "
                                                "VALUES ('Bank','B','T')"));
                }
                if (!g.penztarak) {
                    db::execText(cel, QStringLiteral("DELETE FROM PENZINTEZET WHERE PVAGYB='P'"));
                    db::execText(cel,
                                 QStringLiteral("INSERT INTO PENZINTEZET (MEGNEVEZES,PVAGYB,ALAPERTELMEZETT) "
                                                "VALUES ('Pénztár','P','T')"));
                }
                group.release();
            } catch (const db::DbError&) {
                group.rollback();
                db::execText(cel, QStringLiteral("TRUNCATE TABLE PENZINTEZET RESTART IDENTITY"));
                group.release();
                if (copied) {
                    warn(copyFailed(caption));
                }
            }
        }
        bool afaOk = false;
        if (g.afaKulcsok) {
            afaOk = copy(
                {QStringLiteral("ID"), QStringLiteral("AFAKULCS"), QStringLiteral("ÁFA kulcsok"), QString(), {}, {}});
        }
        if (g.csoportok) {
            copy({QStringLiteral("ID"), QStringLiteral("CSOPORTOK"), QStringLiteral("Csoportok"), QString(), {}, {}});
        }
        if (g.fizetesiModok) {
            copy({QStringLiteral("ID"), QStringLiteral("FIZMOD"), QStringLiteral("Fizetési módok"), QString(), {}, {}});
        }
        if (g.iranyitoszamok) {
            copy({QString(), QStringLiteral("IRSZ"), QStringLiteral("Irányítószámok"), QString(), {}, {}});
        }
        if (g.partnerek) {
            copy({QStringLiteral("ID"), QStringLiteral("UGYFEL"), QStringLiteral("Partnerek"), QString(), {}, {}});
        }
        if (g.jogcimek && afaOk
            && copy(
                {QStringLiteral("ID"), QStringLiteral("JOGCIMEK"), QStringLiteral("Jogcímek"), QString(), {}, {}})) {
            copy({QString(), QStringLiteral("JOGCIMEKBEVALLAS"), QStringLiteral("Jogcímek"), QString(), {}, {}});
        }
        if (g.beallitasok) {
            // Filtered as they are read; with no "Build" row the new database counts as
            // unrecorded at its first entry.
            copy(settingsCopy());
        }
        current.clear();
        db::exec(cel, QStringLiteral("delete from beallitasok where cim = ?"), {AtvetelFolyamatban});
        tx.commit();
        return true;
    } catch (const db::DbError&) {
        warn(current.isEmpty() ? QStringLiteral("Az átvett adatok mentése nem sikerült!") : copyFailed(current));
        return takeBack();
    }
}

QString CegTorles(const Session& s, const QSqlDatabase& sys, int id, int actingUserId)
{
    if (!isAdministrator(actingUserId)) {
        return CsakRendszergazda;
    }
    if (id == s.CegID) {
        return CegHasznalatban;
    }
    const QString rowsFailed =
        QStringLiteral("Hiba történt a céges bejegyzések eltávolítása közben! A cég törlése nem sikerült!");
    const QString dropFailed = QStringLiteral("A cég adatbázisának eltávolítása a kiszolgálóról nem sikerült!\r"
                                              "(Ennek lehetséges oka, hogy az adatbázis épp használatban van!)");
    QString adatbazis;
    try {
        adatbazis = db::scalar(sys, QStringLiteral("select adatbazis from cegek where id = ?"), {id}).toString();
    } catch (const db::DbError&) {
        return rowsFailed;
    }
    const QString serverName = sys.connectionName() + QStringLiteral("_CegTorles");
    struct Closer
    {
        QString name;
        ~Closer() { db::removeConnection(name); }
    } closer{serverName};

    std::optional<db::Transaction> tx;
    try {
        tx.emplace(sys);
        db::exec(sys, QStringLiteral("delete from cegek where id = ?"), {id});
        db::exec(sys, QStringLiteral("delete from jogosultsagok where cegid = ?"), {id});
    } catch (const db::DbError&) {
        return rowsFailed;
    }
    if (!adatbazis.isEmpty()) {
        QSqlError err;
        if (!db::openConnection(
                serverName, TDataModule1::paramsFor(s, QStringLiteral("postgres"), s.SqlJelszo), &err)) {
            return dropFailed;
        }
        try {
            const QSqlDatabase server = db::connection(serverName);
            if (db::databaseExists(server, adatbazis)) {
                // No FORCE: a database someone works in must refuse, as it did before.
                db::execText(server, QStringLiteral("DROP DATABASE ") + db::quoteIdentifier(adatbazis));
            }
        } catch (const db::DbError&) {
            return dropFailed; // the transaction rolls back: the rows stay with their database
        }
    }
    try {
        tx->commit();
    } catch (const db::DbError&) {
        return rowsFailed;
    }
    return QString();
}

} // namespace core
