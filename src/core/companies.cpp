#include "companies.h"

#include "connections.h"
#include "db/db.h"
#include "dbcreate.h"
#include "dbservices.h"
#include "login.h"
#include "messages/messages.h"
#include "rights.h"
#include "schema/schemaupgrade.h"
#include "session.h"

#include <QSqlRecord>
#include <QStringList>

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

// The copy itself, in one transaction; false on any error.
bool copyRows(QSqlQuery& source,
              const QSqlDatabase& target,
              const QString& table,
              const QString& key,
              const QList<TargetColumn>& cols)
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
        names << c.name;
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
    db::Transaction tx(target);
    QSqlQuery insert(target);
    insert.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!insert.prepare(sql)) {
        return false;
    }
    while (source.next()) {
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
    tx.commit();
    return true;
}

} // namespace

QString cegnevTisztitas(const QString& name)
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
    const QString name = cegnevTisztitas(e.name);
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
    const QString name = cegnevTisztitas(e.name);
    try {
        if (e.id == 0) {
            const QString adatbazis = core::AdatbazisNevGeneralas(sys, name);
            const int id = db::scalar(sys,
                                      QStringLiteral("insert into cegek (cegnev, adatbazis, buildno) values (?, ?, 0) "
                                                     "returning id"),
                                      {name, adatbazis})
                               .toInt();
            return {id, QString(), CompanyField::None, adatbazis};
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
    say(label, Megnevezes + QStringLiteral(" átvétele"));
    QSqlQuery src(source);
    src.setNumericalPrecisionPolicy(QSql::HighPrecision);
    src.setForwardOnly(true);
    const QString select = QStringLiteral("select * from ") + TablaNev + u' '
                           + (KulcsMezo.trimmed().isEmpty() ? QString() : QStringLiteral("\norder by ") + KulcsMezo);
    if (!src.exec(select)) {
        warn(QStringLiteral("Az átvenni kívánt ") + TablaNev + QStringLiteral(" tábla megnyitása nem sikerült!"));
        return false;
    }
    auto truncate = [&] {
        db::execText(target, QStringLiteral("TRUNCATE TABLE ") + TablaNev + QStringLiteral(" RESTART IDENTITY"));
    };
    try {
        truncate();
    } catch (const db::DbError&) {
        warn(QStringLiteral("Az új céghez létrehozott adatbázis ") + TablaNev
             + QStringLiteral(" táblájának kiürítése nem sikerült!"));
        return false;
    }
    QList<TargetColumn> cols;
    try {
        cols = targetColumns(target, TablaNev);
    } catch (const db::DbError&) {
    }
    if (cols.isEmpty()) {
        warn(QStringLiteral("Az új cég ") + TablaNev + QStringLiteral(" táblájának megnyitása nem sikerült!"));
        return false;
    }
    const QSqlRecord rec = src.record();
    bool sameShape = rec.count() == cols.size();
    for (const TargetColumn& c : cols) {
        sameShape = sameShape && rec.indexOf(c.name) >= 0;
    }
    if (!sameShape) {
        warn(
            QStringLiteral("Az átvenni kívánt ") + TablaNev
            + QStringLiteral(" tábla adatstruktúrája elavult vagy nem megfelelő, ezért annak tartalma nem vehető át!"));
        return false;
    }
    bool ok = false;
    try {
        ok = copyRows(src, target, TablaNev, KulcsMezo.trimmed(), cols);
    } catch (const db::DbError&) {
        ok = false;
    }
    if (!ok) {
        warn(QStringLiteral("A(z) ") + Megnevezes + QStringLiteral(" átvétele során hiba lépett fel!"));
        try {
            truncate();
        } catch (const db::DbError&) {
        }
    }
    return ok;
}

void UjCegLetrehozas(Session& s,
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

    if (e.atvet) {
        const QString forrasDb =
            db::scalar(sys, QStringLiteral("select adatbazis from cegek where id = ?"), {e.forrasCegId}).toString();
        if (forrasDb.isEmpty()
            || !core::AdatbazisKapcsolodas(forrasName, s.SqlJelszo, s.SqlFelhasznalo, forrasDb, s, true)) {
            warn(QStringLiteral("Nem sikerült a kapcsolódás az adatbázishoz (") + forrasDb + QStringLiteral(")!"));
            return;
        }
    }
    if (!core::AdatbazisMegnyitasVagyLetrehozas(celName, adatbazis, label, s)) {
        return;
    }
    const QSqlDatabase cel = db::connection(celName);
    if (!schema::CegesAdatbazisEllenorzes(cel, label, !e.atvet, s)) {
        return;
    }
    if (!e.atvet) {
        return;
    }
    const QSqlDatabase forras = db::connection(forrasName);
    const AtvetelCsoportok& g = e.csoportok;
    if (g.bankok || g.penztarak) {
        const QString caption = g.bankok && g.penztarak ? QStringLiteral("Bankok/Pénztárak")
                                : g.bankok              ? QStringLiteral("Bankok")
                                                        : QStringLiteral("Pénztárak");
        CopySQLTable(forras, cel, QStringLiteral("ID"), QStringLiteral("PENZINTEZET"), caption, label);
        try {
            db::Transaction tx(cel);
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
            tx.commit();
        } catch (const db::DbError&) {
        }
    }
    bool afaOk = false;
    if (g.afaKulcsok) {
        afaOk = CopySQLTable(
            forras, cel, QStringLiteral("ID"), QStringLiteral("AFAKULCS"), QStringLiteral("ÁFA kulcsok"), label);
    }
    if (g.csoportok) {
        CopySQLTable(
            forras, cel, QStringLiteral("ID"), QStringLiteral("CSOPORTOK"), QStringLiteral("Csoportok"), label);
    }
    if (g.fizetesiModok) {
        CopySQLTable(
            forras, cel, QStringLiteral("ID"), QStringLiteral("FIZMOD"), QStringLiteral("Fizetési módok"), label);
    }
    if (g.iranyitoszamok) {
        CopySQLTable(forras, cel, QString(), QStringLiteral("IRSZ"), QStringLiteral("Irányítószámok"), label);
    }
    if (g.partnerek) {
        CopySQLTable(forras, cel, QStringLiteral("ID"), QStringLiteral("UGYFEL"), QStringLiteral("Partnerek"), label);
    }
    if (g.jogcimek && afaOk) {
        if (CopySQLTable(
                forras, cel, QStringLiteral("ID"), QStringLiteral("JOGCIMEK"), QStringLiteral("Jogcímek"), label)) {
            CopySQLTable(forras, cel, QString(), QStringLiteral("JOGCIMEKBEVALLAS"), QStringLiteral("Jogcímek"), label);
        }
    }
    if (g.beallitasok
        && CopySQLTable(forras, cel, QString(), QStringLiteral("BEALLITASOK"), QStringLiteral("Beállítások"), label)) {
        // With its "Build" row gone the new database counts as unrecorded at its first entry.
        try {
            for (const char* sql : {"DELETE FROM BEALLITASOK WHERE CIM='Build'",
                                    "DELETE FROM BEALLITASOK WHERE CIM='Legnagyobb törölt KONYVELES ID'",
                                    "DELETE FROM BEALLITASOK WHERE CIM like 'NAVONLINE-%'",
                                    "DELETE FROM BEALLITASOK WHERE CIM='Synchron ticketid 1'",
                                    "DELETE FROM BEALLITASOK WHERE CIM='Synchron ticketid 2'"}) {
                db::execText(cel, QString::fromUtf8(sql));
            }
        } catch (const db::DbError&) {
        }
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
