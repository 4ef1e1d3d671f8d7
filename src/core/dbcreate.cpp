#include "dbcreate.h"

#include "common/settings.h"
#include "connections.h"
#include "dbservices.h"
#include "messages/messages.h"
#include "session.h"

#include <QElapsedTimer>

namespace core {

QString AlapJelszo()
{
    return common::RegTitokOlvas(false, QString(), QStringLiteral("AlapJelszo"), QString());
}

QString TartalekJelszo()
{
    return common::RegTitokOlvas(false, QString(), QStringLiteral("TartalekJelszo"), QString());
}

namespace {

QString szerverNev(const QString& targetConnection)
{
    // The server connection of the same data module: same prefix.
    QString prefix = targetConnection;
    for (const char* suffix : {"MainConnection", "RendszerConnection", "SzerverConnection"}) {
        if (prefix.endsWith(QLatin1String(suffix))) {
            prefix.chop(int(strlen(suffix)));
            return prefix + QStringLiteral("SzerverConnection");
        }
    }
    return targetConnection + QStringLiteral("_SzerverConnection");
}

// Connects the server connection, settling the password on a machine's first connection.
bool szerverKapcsolodas(const QString& server, Session& s)
{
    const QString sqlpass = common::RegBeallitasOlvas(false, QString(), QStringLiteral("SQLPASS"), QString());
    const QString oldsqlpass = common::RegBeallitasOlvas(false, QString(), QStringLiteral("OLDSQLPASS"), QString());
    if (!sqlpass.isEmpty() || !oldsqlpass.trimmed().isEmpty()) {
        return AdatbazisKapcsolodas(server, s.SqlJelszo, s.SqlFelhasznalo, QStringLiteral("postgres"), s, false);
    }
    QElapsedTimer t;
    t.start();
    bool refused = false;
    if (AdatbazisKapcsolodas(server, s.SqlJelszo, s.SqlFelhasznalo, QStringLiteral("postgres"), s, true, &refused)) {
        common::RegBeallitasIr(false, QString(), QStringLiteral("OLDSQLPASS"), QStringLiteral("0"));
        return true;
    }
    // A slow failure, or one that is not a refused login, means the server did not answer.
    if (!refused || t.elapsed() > 8640) {
        KapcsolodasiHibaUzenet(s.Adatforras);
        return false;
    }
    const QString tartalek = TartalekJelszo();
    if (!tartalek.isEmpty()
        && AdatbazisKapcsolodas(server, tartalek, s.SqlFelhasznalo, QStringLiteral("postgres"), s, true)) {
        s.SqlJelszo = tartalek;
        common::RegBeallitasIr(false, QString(), QStringLiteral("OLDSQLPASS"), QStringLiteral("1"));
        return true;
    }
    if (AdatbazisKapcsolodas(server, QString(), s.SqlFelhasznalo, QStringLiteral("postgres"), s, false)) {
        s.SqlJelszo.clear();
        common::RegBeallitasIr(false, QString(), QStringLiteral("SQLPASS"), QString());
        return true;
    }
    return false;
}

// Another session entering the new database at the same moment may install it first.
bool ensureCitext(const QSqlDatabase& d)
{
    try {
        db::execText(d, QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
        return true;
    } catch (const db::DbError&) {
    }
    try {
        return db::scalar(d, QStringLiteral("select count(*) from pg_extension where extname = 'citext'")).toInt() > 0;
    } catch (const db::DbError&) {
        return false;
    }
}

} // namespace

bool AdatbazisMegnyitasVagyLetrehozas(const QString& connectionName,
                                      const QString& database,
                                      platform::StatusLine* label,
                                      Session& s)
{
    platform::NullStatusLine none;
    platform::StatusLine* l = label ? label : &none;
    const QString server = szerverNev(connectionName);

    l->setText(QStringLiteral("Kapcsolódás a kiszolgálóhoz"));
    if (!szerverKapcsolodas(server, s)) {
        db::closeConnection(server);
        return false;
    }
    SqlTizedesJelOlvasas(db::connection(server), s);
    db::closeConnection(connectionName);

    const bool rendszer = database == RendszerAdatbazisNev();
    const QString kind = rendszer ? QStringLiteral("Rendszeradatbázis") : QStringLiteral("Céges adatbázis");
    bool result = false;
    bool created = false;
    for (;;) {
        l->setText(QStringLiteral("Kapcsolódás a ") + kind + QStringLiteral("hoz"));
        if (AdatbazisKapcsolodas(connectionName, s.SqlJelszo, s.SqlFelhasznalo, database, s, true)) {
            QSqlDatabase target = db::connection(connectionName);
            // A database whose creation broke off before its extension gets it now.
            try {
                db::execText(target, QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
            } catch (const db::DbError&) {
                // not the owner of an existing database: the extension is already there then
            }
            result = EkezetVizsgalat(target);
            break;
        }
        if (created) {
            // Created but still not reachable: report, do not loop.
            platform::messages().warning(QStringLiteral("Nem sikerült a kapcsolódás az adatbázishoz (") + database
                                         + QStringLiteral(")!"));
            break;
        }
        QSqlDatabase srv = db::connection(server);
        // A database that is there already failed to connect for a reason of its own; one
        // that appears from now on was made by another workstation at the same moment.
        bool existedBefore = true;
        try {
            existedBefore = db::databaseExists(srv, database);
        } catch (const db::DbError&) {
        }
        l->setText(kind + QStringLiteral(" létrehozása"));
        if (s.ResetMod && !rendszer && db::databaseExists(srv, database)) {
            const QString q = QStringLiteral("Biztos benne, hogy törölni kívánja ezt az adatbázist: ") + database
                              + QStringLiteral("\r")
                              + QStringLiteral("(Az adatbázisban lévő összes adat el fog veszni!)");
            if (platform::messages().yesNo(QStringLiteral("Figyelem"), q, false)) {
                try {
                    db::dropDatabase(srv, database);
                } catch (const db::DbError&) {
                }
            }
        }
        bool ok = true;
        bool madeByOther = false;
        try {
            db::createDatabase(srv, database);
        } catch (const db::DbError& e) {
            // Losing the race is "duplicate_database", or a unique violation of the catalogue
            // when both got past the server's own check; either way the database is there.
            ok = false;
            if (!existedBefore) {
                try {
                    madeByOther = e.sqlState() == QLatin1String("42P04") || db::databaseExists(srv, database);
                } catch (const db::DbError&) {
                }
            }
        }
        created = true;
        if (ok) {
            // The options of the new database: citext, installed by the database's owner.
            ok = AdatbazisKapcsolodas(connectionName, s.SqlJelszo, s.SqlFelhasznalo, database, s, true);
            if (ok) {
                ok = ensureCitext(db::connection(connectionName));
                db::closeConnection(connectionName);
            }
        } else if (madeByOther) {
            continue; // go on with the database the other workstation made
        }
        if (!ok) {
            platform::messages().warning(QStringLiteral("Nem sikerült a ") + kind + QStringLiteral(" létrehozása!"));
            break;
        }
    }
    db::closeConnection(server);
    return result;
}

bool EkezetVizsgalat(const QSqlDatabase& conn)
{
    if (common::RegBeallitasOlvas(
            true, QStringLiteral("Beállítások"), QStringLiteral("Ékezet vizsgálat induláskor"), QStringLiteral("1"))
        != QLatin1String("1")) {
        return true;
    }
    try {
        const QString v = db::scalar(conn, QStringLiteral("select 'ő' as test")).toString();
        if (v == QStringLiteral("ő")) {
            return true;
        }
    } catch (const db::DbError&) {
        return true;
    }
    const QString word = QStringLiteral("\"non-Unicode\"");
    const QString text =
        QStringLiteral("A Windows ") + word
        + QStringLiteral(" területi beállítása nem magyar nyelvre van állítva, emiatt bizonyos ékezetek (pl. ő betű) "
                         "nem lesznek megfelelők!")
        + QStringLiteral("\r")
        + QStringLiteral("Javasoljuk, hogy a program futtatása előtt feltétlen állítsa át a Windows ") + word
        + QStringLiteral(" területi beállítását (is) magyar nyelvre!") + QStringLiteral("\r\r")
        + QStringLiteral("Biztosan futtatni kivánja a programot a nem megfelelő ékezet beállításokkal?");
    if (platform::messages().yesNo(QStringLiteral("Figyelem"), text, false)) {
        common::RegBeallitasIr(
            true, QStringLiteral("Beállítások"), QStringLiteral("Ékezet vizsgálat induláskor"), QStringLiteral("0"));
        return true;
    }
    return false;
}

} // namespace core
