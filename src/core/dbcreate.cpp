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
    QSqlError first;
    if (AdatbazisKapcsolodas(
            server, s.SqlJelszo, s.SqlFelhasznalo, QStringLiteral("postgres"), s, true, &refused, &first)) {
        common::RegBeallitasIr(false, QString(), QStringLiteral("OLDSQLPASS"), QStringLiteral("0"));
        return true;
    }
    // A slow failure, or one that is not a refused login, means the server did not answer
    // (or was refused for the way it asks for the password: no other password goes to it).
    if (!refused || t.elapsed() > 8640) {
        KapcsolodasiHibaUzenet(s.Adatforras, first);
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
bool ensureCitext(const QSqlDatabase& d, QString* reason)
{
    try {
        db::execText(d, QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
        return true;
    } catch (const db::DbError& e) {
        *reason = e.text();
    }
    try {
        return db::scalar(d, QStringLiteral("select count(*) from pg_extension where extname = 'citext'")).toInt() > 0;
    } catch (const db::DbError&) {
        return false;
    }
}

// What the server lacks for a database of the program, in the user's words; empty when
// nothing. Asked before anything is created, so a server without them is left untouched.
QString hianyzoFeltetelek(const QSqlDatabase& srv, const QString& login)
{
    QStringList missing;
    try {
        if (db::scalar(srv, QStringLiteral("select count(*) from pg_available_extensions where name = 'citext'"))
                .toInt()
            == 0) {
            missing << QStringLiteral(
                "- a kiszolgálóra nincs telepítve a citext bővítmény (postgresql-contrib csomag)");
        }
        if (db::scalar(srv, QStringLiteral("select count(*) from pg_collation where collprovider = 'i'")).toInt()
            == 0) {
            missing << QStringLiteral("- a kiszolgáló ICU nélkül készült, így nem ismeri a magyar (hu-HU) rendezést");
        }
        if (!db::scalar(srv,
                        QStringLiteral("select rolcreatedb or rolsuper from pg_roles where rolname = current_user"))
                 .toBool()) {
            missing << QStringLiteral("- a program bejelentkezésének (") + login
                           + QStringLiteral(") nincs joga adatbázist létrehozni (CREATEDB)");
        }
    } catch (const db::DbError&) {
        // The create itself will tell.
    }
    if (missing.isEmpty()) {
        return {};
    }
    return QStringLiteral("\r\rA kiszolgálón hiányzik:\r") + missing.join(u'\r');
}

} // namespace

bool AdatbazisMegnyitasVagyLetrehozas(
    const QString& connectionName, const QString& database, platform::StatusLine* label, Session& s, bool* createdHere)
{
    if (createdHere) {
        *createdHere = false;
    }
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
        QSqlError connectError;
        if (AdatbazisKapcsolodas(
                connectionName, s.SqlJelszo, s.SqlFelhasznalo, database, s, true, nullptr, &connectError)) {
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
        const QString failed = QStringLiteral("Nem sikerült a ") + kind + QStringLiteral(" létrehozása!");
        if (!existedBefore) {
            const QString missing = hianyzoFeltetelek(srv, s.SqlFelhasznalo);
            if (!missing.isEmpty()) {
                platform::messages().warning(failed + missing);
                break;
            }
        }
        bool ok = true;
        bool madeByOther = false;
        QString reason;
        try {
            db::createDatabase(srv, database);
        } catch (const db::DbError& e) {
            // Losing the race is "duplicate_database", or a unique violation of the catalogue
            // when both got past the server's own check; either way the database is there.
            ok = false;
            reason = e.text();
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
            QSqlError err;
            ok = AdatbazisKapcsolodas(connectionName, s.SqlJelszo, s.SqlFelhasznalo, database, s, true, nullptr, &err);
            if (ok) {
                ok = ensureCitext(db::connection(connectionName), &reason);
                db::closeConnection(connectionName);
            } else {
                reason = db::errorText(err);
            }
            if (!ok) {
                // Nothing half-made stays behind: the next attempt starts afresh.
                try {
                    db::dropDatabase(srv, database);
                } catch (const db::DbError&) {
                }
            } else if (createdHere) {
                *createdHere = true;
            }
        } else if (madeByOther) {
            continue; // go on with the database the other workstation made
        }
        if (!ok) {
            // A database that was there already could not be opened: that is the reason.
            if (existedBefore && !madeByOther && !db::errorText(connectError).isEmpty()) {
                reason = db::errorText(connectError);
            }
            platform::messages().warning(failed + KiszolgaloValasza(reason, QStringLiteral("\r")));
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
    // Only a server whose encoding passes the bytes through unchecked gets here.
    const QString text =
        QStringLiteral("Az adatbázis-kiszolgáló karakterkódolása nem UTF-8, emiatt bizonyos ékezetek (pl. ő betű) "
                       "nem lesznek megfelelők!")
        + QStringLiteral("\r")
        + QStringLiteral("Javasoljuk, hogy a program futtatása előtt az adatbázis-kiszolgálót UTF-8 kódolással "
                         "hozza létre!")
        + QStringLiteral("\r\r")
        + QStringLiteral("Biztosan futtatni kivánja a programot a nem megfelelő ékezet beállításokkal?");
    if (platform::messages().yesNo(QStringLiteral("Figyelem"), text, false)) {
        common::RegBeallitasIr(
            true, QStringLiteral("Beállítások"), QStringLiteral("Ékezet vizsgálat induláskor"), QStringLiteral("0"));
        return true;
    }
    return false;
}

} // namespace core
