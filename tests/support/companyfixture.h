/*
 * Runs the company schema check against test databases and turns a database into lists of text
 * lines, so that two databases can be compared by plain list equality. CheckedCompany sets the
 * core hooks, creates its database, and hands its open connection to the free check() on request.
 * The snapshots read through lines() or db::scalar() and do their ordering in SQL, so equal
 * content gives equal lists whatever the physical row order.
 */
#pragma once

// Helpers of the company-database tests: a session that points at the repository's
// program files, a fresh company database, and snapshots to compare two databases.

#include "db/db.h"
#include "hooks.h"
#include "messages/messages.h"
#include "schema/companyschema.h"
#include "schema/schemaupgrade.h"
#include "session.h"
#include "testdatabase.h"

#include <QDir>
#include <QSqlRecord>
#include <QStringList>

#include <memory>

namespace companyfixture {

// Passing another version makes the check run as that program version; the default is the one
// compiled in. The data folder is taken from the source tree, so no installed copy is needed.
inline Session programSession(const QString& version = QStringLiteral(STELVARODNIK_VERSION))
{
    Session s;
    s.ProgramVerzio = version;
    s.ProgramUtvonal = QDir(testserver::sourceDir()).filePath(QStringLiteral("data"));
    return s;
}

// Keeps the status texts in the order they arrive, so a test can look at the whole sequence
// afterwards.
class Label final : public platform::StatusLine
{
public:
    void setText(const QString& text) override { texts << text; }
    QStringList texts;
};

inline bool
check(const QSqlDatabase& d, bool alapadat = true, const Session& s = programSession(), Label* label = nullptr)
{
    // Receives the texts when the caller passes no label, so the schema check gets a valid pointer
    // in either case; these texts are dropped on return.
    Label own;
    return schema::CegesAdatbazisEllenorzes(d, label ? label : &own, alapadat, s);
}

// A company database created and brought to the build once, with stand-ins for the
// upgrade's hooks of the higher libraries (this folder links the core only).
class CheckedCompany
{
public:
    CheckedCompany()
    {
        // The destructor does not put earlier hooks back, so these two stay set after the object
        // is gone.
        core::setSzamlaKiegyenlitesFrissites([](const QSqlDatabase&, const QString&, int, bool) { return true; });
        core::setGetAfaCaseReasonID([](const QString&, const QString&) { return 0; });
        m_company = std::make_unique<TestDatabase>();
        m_db = m_company->connect(QStringLiteral("c"));
    }
    ~CheckedCompany()
    {
        // The handle goes first: a QSqlDatabase copy still held would keep the connection in use
        // while the database object is torn down.
        m_db = QSqlDatabase();
        m_company.reset();
    }
    bool check() { return companyfixture::check(m_db); }
    const QSqlDatabase& db() const { return m_db; }
    TestDatabase& database() { return *m_company; }

private:
    std::unique_ptr<TestDatabase> m_company;
    QSqlDatabase m_db;
};

inline QStringList lines(const QSqlDatabase& d, const QString& sql)
{
    QStringList out;
    QSqlQuery q = db::exec(d, sql);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) {
            // NULL is spelled out to keep it apart from an empty string: the cells 5, NULL and ''
            // give "5|NULL|".
            cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        }
        out << cells.join(u'|');
    }
    return out;
}

// Tables, columns, keys and indexes as sorted text lines.
inline QStringList schemaSnapshot(const QSqlDatabase& d)
{
    // Ordering by column name leaves the column position out of the comparison. A varchar(20)
    // shows length 20, while a type without a length, such as integer, shows -1.
    QStringList s =
        lines(d,
              QStringLiteral("select table_name, column_name, udt_name, coalesce(character_maximum_length, -1), "
                             "is_nullable, coalesce(column_default, ''), is_identity "
                             "from information_schema.columns where table_schema = 'public' "
                             "order by table_name, column_name"));
    s += lines(d,
               QStringLiteral("select c.relname, k.conname, pg_get_constraintdef(k.oid) from pg_constraint k "
                              "join pg_class c on c.oid = k.conrelid join pg_namespace n on n.oid = c.relnamespace "
                              "where n.nspname = 'public' order by 1, 2"));
    s += lines(d,
               QStringLiteral("select tablename, indexname, indexdef from pg_indexes where schemaname = 'public' "
                              "order by 1, 2"));
    return s;
}

// Every row of every company table, as one digest per table.
inline QStringList dataSnapshot(const QSqlDatabase& d, const QStringList& skip = {})
{
    QStringList s;
    for (const QString& t : schema::companyTables()) {
        // The names in skip must match the spelling of companyTables(), since this test comes
        // before the lower-casing.
        if (skip.contains(t)) {
            continue;
        }
        const QString name = t.toLower();
        // The rows are sorted by their text before hashing. An empty table has nothing to
        // aggregate, so coalesce turns the NULL into '' and the line reads "name=0:".
        s << name + u'='
                 + db::scalar(d,
                              QStringLiteral("select count(*) || ':' || coalesce(md5(string_agg(x::text, '|' "
                                             "order by x::text)), '') from %1 x")
                                  .arg(name))
                       .toString();
    }
    return s;
}

// A NULL or non-numeric result converts to 0, the same as a real count of zero.
inline int count(const QSqlDatabase& d, const QString& sql, const QVariantList& values = {})
{
    return db::scalar(d, sql, values).toInt();
}

} // namespace companyfixture
