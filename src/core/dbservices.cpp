/*
 * Opens connections to the PostgreSQL server, turns failures into explanations the user can act
 * on, and gathers the small database queries and the start of the local instance. A failed
 * AdatbazisKapcsolodas takes one of two ways: the server connection gets the long text of
 * KapcsolodasiHibaSzoveg, a database gets a short warning. Both ask VisszautasitasOka first
 * whether the program itself refused the server, and both put the server's own words underneath
 * through KiszolgaloValasza. The state comes from the Session passed in, or from session() and
 * dataModule() where a function receives none.
 */
#include "dbservices.h"

#include "common/settings.h"
#include "connections.h"
#include "db/transport.h"
#include "localinstance/localinstance.h"
#include "messages/messages.h"
#include "session.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace core {

QString GyartoWebhely()
{
    return common::RegBeallitasOlvas(
        false, QString(), QStringLiteral("Gyártó webhelye"), QStringLiteral("www.kalvorinta.hu"));
}

namespace {

// Decides in three steps: a refusal made by the program rules a refused login out, then the error
// code is looked at, and the wording of the message only when the code has not settled it.
bool isLoginRefused(const QSqlError& e)
{
    // Has to come first: the program's own refusal is about the way the server wanted the
    // password, and its text could otherwise match one of the phrases below.
    if (db::refusalOf(e) != db::Refusal::None) {
        return false;
    }
    const QString code = e.nativeErrorCode();
    // Class 28 of the SQLSTATE codes is invalid authorization, for example 28P01 for a wrong
    // password.
    if (code.startsWith(QLatin1String("28"))) {
        return true;
    }
    const QString t = e.text();
    return t.contains(QLatin1String("password authentication failed"))
           || t.contains(QLatin1String("no password supplied")) || t.contains(QLatin1String("role \""))
           || t.contains(QLatin1String("authentication failed"));
}

} // namespace

bool AdatbazisKapcsolodas(const QString& connectionName,
                          const QString& password,
                          const QString& login,
                          const QString& database,
                          const Session& s,
                          bool silent,
                          bool* loginRefused,
                          QSqlError* error)
{
    db::ConnectionParams p = TDataModule1::paramsFor(s, database, password);
    // paramsFor fills the parameters from the session; the caller's login then replaces the user,
    // so a connection can be tried with a login other than the session's.
    p.user = login;
    QSqlError err;
    const bool ok = db::openConnection(connectionName, p, &err);
    // Both outputs are written on success too (false and an empty error), so a caller may reuse
    // its variables from an earlier attempt.
    if (loginRefused) {
        *loginRefused = !ok && isLoginRefused(err);
    }
    if (error) {
        *error = ok ? QSqlError() : err;
    }
    if (!ok && !silent) {
        const QString kind = connectionName.toUpper();
        // The kind of the connection is read from the end of its name, in upper case so that the
        // spelling does not matter. A renamed connection would silently get the message of an
        // ordinary database.
        if (kind.endsWith(QLatin1String("SZERVERCONNECTION"))) {
            KapcsolodasiHibaUzenet(s.Adatforras, err);
        } else {
            const QString oka = VisszautasitasOka(err, s);
            const QString elso =
                kind.endsWith(QLatin1String("RENDSZERCONNECTION"))
                    ? QStringLiteral("Nem sikerült a kapcsolódás a rendszeradatbázishoz (") + database
                          + QStringLiteral(")!")
                    : QStringLiteral("Nem sikerült a kapcsolódás az adatbázishoz (") + database + QStringLiteral(")!");
            // The reason is empty for an ordinary failure; then the first sentence is followed
            // directly by the server's answer, without a gap of empty lines.
            platform::messages().warning(elso + (oka.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + oka)
                                         + KiszolgaloValasza(db::errorText(err)));
        }
    }
    return ok;
}

// Takes the text line by line. "connection to server failed: FATAL:  role "x" does not exist"
// followed by a line "(28000)" becomes "role "x" does not exist": the first line loses what stands
// up to the severity word, the second is dropped whole.
QString KiszolgaloValasza(const QString& serverText, const QString& lineBreak)
{
    // The driver's text as the user should read it: one line, without the severity word
    // and the error code the driver puts around the server's message.
    static const QRegularExpression severity(QStringLiteral("\\b(ERROR|FATAL|PANIC):\\s+"));
    // Anchored at both ends: only a line that is nothing but a five-character code in parentheses
    // is dropped, so a parenthesis inside a sentence stays.
    static const QRegularExpression code(QStringLiteral("^\\([0-9A-Z]{5}\\)$"));
    QStringList lines;
    for (QString line : serverText.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || code.match(line).hasMatch()) {
            continue;
        }
        // What stands before the server's severity word is the driver's "connection to
        // server ... failed:", which says nothing more than the message around it.
        const QRegularExpressionMatch m = severity.match(line);
        // A line without a severity word, such as a DETAIL or HINT line, is kept in full.
        if (m.hasMatch()) {
            line = line.mid(m.capturedEnd());
        }
        lines << line;
    }
    // An empty result carries no line breaks either, so callers append it without testing it.
    if (lines.isEmpty()) {
        return {};
    }
    return lineBreak + lineBreak + QStringLiteral("A kiszolgáló válasza: ") + lines.join(u' ');
}

// Maps the kind of refusal to a sentence for the user. Callers use the empty result as the sign
// that the program did not refuse the server, so a new refusal needs a text here to be told apart
// from an unreachable server.
QString VisszautasitasOka(const QSqlError& error, const Session& s)
{
    const QString nl = QStringLiteral("\r\n");
    // Shared by the clear-text, MD5 and channel binding refusals, which are cured by the same line
    // of pg_hba.conf.
    const QString scramSor =
        QStringLiteral("A kiszolgáló pg_hba.conf fájljában ennek a gépnek a sorában a scram-sha-256 azonosítást kell "
                       "megadni.");
    switch (db::refusalOf(error)) {
    case db::Refusal::None:
        return {};
    case db::Refusal::ClearTextPassword:
        return QStringLiteral("A kiszolgáló a jelszót titkosítatlanul kérte, ezért a program nem küldte el.") + nl
               + scramSor;
    case db::Refusal::Md5Password:
        // Changing pg_hba.conf is not enough here: a password stored as an MD5 hash cannot serve
        // SCRAM, so it has to be set again after password_encryption is changed.
        return QStringLiteral("A kiszolgáló MD5 azonosítást kért, a program azonban csak SCRAM azonosítással "
                              "(scram-sha-256) jelentkezik be, ezért a jelszót nem küldte el.")
               + nl + scramSor
               + QStringLiteral(" A bejelentkezés jelszavát a password_encryption = scram-sha-256 beállítás mellett "
                                "újra meg kell adni.");
    case db::Refusal::OtherAuthentication:
        return QStringLiteral(
            "A kiszolgáló olyan azonosítást kért, amelyet a program nem használ; a program csak SCRAM "
            "azonosítással (scram-sha-256) jelentkezik be.");
    case db::Refusal::NoTls:
        return QStringLiteral("A kiszolgáló nem ajánl titkosított (TLS) kapcsolatot, a számítógép beállításai pedig "
                              "gyökértanúsítványt írnak elő (")
               + s.SqlGyokerTanusitvany + QStringLiteral("), így a program nem kapcsolódik hozzá.");
    case db::Refusal::UntrustedCertificate:
        return QStringLiteral("A kiszolgáló tanúsítványát nem a beállított gyökértanúsítvány (")
               + s.SqlGyokerTanusitvany + QStringLiteral(") hitelesítette, ezért a program nem bízik meg benne.");
    case db::Refusal::HostMismatch:
        return QStringLiteral("A kiszolgáló tanúsítványa nem erre a kiszolgálónévre (") + s.SzerverCim
               + QStringLiteral(") szól, ezért a program nem bízik meg benne.");
    case db::Refusal::NoChannelBinding:
        return QStringLiteral("A kiszolgáló a titkosított kapcsolaton nem a kapcsolathoz kötött SCRAM azonosítást "
                              "kérte, ezért a program nem küldte el a jelszót.")
               + nl + scramSor;
    case db::Refusal::RootCertificateUnreadable:
        return QStringLiteral("A számítógép beállításaiban megadott gyökértanúsítvány fájl (") + s.SqlGyokerTanusitvany
               + QStringLiteral(") nem olvasható.");
    }
    // The switch has no default label, so a compiler that checks enumerations can point out a
    // refusal without a text. Such a value would end here and look like no refusal.
    return {};
}

void SqlTizedesJelOlvasas(const QSqlDatabase& conn, Session& s)
{
    // Set before the query because the handler below does nothing: after an error, or an answer
    // shorter than two characters, the dot stands and not the separator of an earlier server.
    s.SqlTizedesJel = u'.';
    try {
        // D in the pattern is the separator of the server's locale and FM removes the padding, so
        // the answer is "1.0" or "1,0" and the separator is its second character.
        const QString v = db::scalar(conn, QStringLiteral("select to_char(1.0, 'FM0D0') as szam")).toString();
        if (v.size() >= 2) {
            s.SqlTizedesJel = v.at(1);
        }
    } catch (const db::DbError&) {
    }
}

// Builds the text in one of two ways. A refusal by the program has a known reason and returns
// early; otherwise possible causes are listed, chosen by whether the server is on this machine and
// whether its own instance has left a password in the settings, and the server's answer closes the
// text.
QString KapcsolodasiHibaSzoveg(const QString& dataSource, const Session& s, const QSqlError& error)
{
    const QString nl = QStringLiteral("\r\n");
    QString t =
        QStringLiteral("Nem sikerült a kapcsolódás a kiszolgálóhoz (") + dataSource + QStringLiteral(")!") + nl + nl;
    const QString oka = VisszautasitasOka(error, s);
    if (!oka.isEmpty()) {
        // The program's own refusals carry no text of the server's.
        const bool own = error.nativeErrorCode().startsWith(QLatin1String("KVA"));
        return t + oka + (own ? QString() : KiszolgaloValasza(db::errorText(error)));
    }
    t += QStringLiteral("Lehetséges okok:") + nl;
    // Closes the lists for a remote server and for a local one that has left no password; the text
    // for a damaged instance ends with its own advice instead.
    const QString zaro = QStringLiteral("További információk a Súgóban, illetve a ") + GyartoWebhely()
                         + QStringLiteral(" oldalon olvashatók!");
    // For a server on another machine the causes lie in the network, the given name or that
    // machine, so nothing is said about the local instance.
    if (!s.HelyiSzerver) {
        t += QStringLiteral("- a kiszolgáló tűzfala blokkolja a számítógép hálózaton keresztül történő kapcsolódását")
             + nl + QStringLiteral("- a kiszolgáló gép neve nem megfelelően lett megadva a telepítés során") + nl
             + QStringLiteral("- a kiszolgáló gép nincs bekapcsolva") + nl
             + QStringLiteral("- a kiszolgáló gépen az adatok tárolásához szükséges PostgreSQL adatbázis-szerver nincs "
                              "elindítva vagy nincs feltelepítve")
             + nl + nl + zaro;
    } else if (!common::RegBeallitasOlvas(false, QString(), QStringLiteral("OLDSQLPASS"), QString())
                    .trimmed()
                    .isEmpty()) {
        // This machine's own instance ran before, so it is stopped or damaged rather than missing.
        t += QStringLiteral("- a program helyi adatbázis-példánya nem indult el (pl. a számítógép frissítése vagy egy "
                            "megszakadt leállás után)")
             + nl + nl + QStringLiteral("Lehetséges megoldások:") + nl
             + QStringLiteral("- Lépjen ki a programból, majd indítsa el újra!") + nl
             + QStringLiteral("- Indítsa újra a számítógépet, illetve fejezze be a rendszerfrissítések telepítését!")
             + nl + nl
             + QStringLiteral("Amennyiben ezek után sem tudja elindítani a programot, akkor az adatok tárolásához "
                              "szükséges PostgreSQL adatbázis-szerver alkalmazás megsérült, hívja ügyfélszolgálatunkat "
                              "a díjmentes helyreállításhoz!");
    } else {
        t += QStringLiteral("- az adatok tárolásához szükséges PostgreSQL adatbázis-szerver nincs elindítva vagy nincs "
                            "feltelepítve")
             + nl + QStringLiteral("- a tűzfal vagy egy védelmi program blokkolja a program indítását") + nl + nl
             + zaro;
    }
    return t + KiszolgaloValasza(db::errorText(error));
}

// Receives no Session, so the certificate path, the server name and the local or remote choice in
// the text come from the global session().
void KapcsolodasiHibaUzenet(const QString& dataSource, const QSqlError& error)
{
    platform::messages().warning(KapcsolodasiHibaSzoveg(dataSource, session(), error));
}

// Gives back only success or failure. Code that wants to show the reason has to call
// db::ScriptFuttatas with its fourth argument, as TablaLetrehozas does.
bool ScriptFuttatas(const QSqlDatabase& conn, const QStringList& lines, bool inTransaction)
{
    return db::ScriptFuttatas(conn, lines, inTransaction);
}

bool TablaLetezik(const QSqlDatabase& conn, const QString& table)
{
    return db::TablaLetezik(conn, table);
}

// Reports a failure to the user itself, with the server's reason, so a caller that gets false need
// not show a second message.
bool TablaLetrehozas(const QSqlDatabase& conn, const QString& table, const QStringList& script)
{
    QString reason;
    if (db::ScriptFuttatas(conn, script, true, &reason)) {
        return true;
    }
    platform::messages().warning(QStringLiteral("Nem sikerült a ") + table + QStringLiteral(" tábla létrehozása!")
                                 + KiszolgaloValasza(reason, QStringLiteral("\r")));
    return false;
}

bool MezoLetezik(const QSqlDatabase& conn, const QString& table, const QString& column)
{
    return db::MezoLetezik(conn, table, column);
}

int MezoHossz(const QSqlDatabase& conn, const QString& table, const QString& column)
{
    return db::MezoHossz(conn, table, column);
}

// An unknown id gives an empty string, which a caller cannot tell from a company whose name is
// empty.
QString CegAdatOlvas(int companyId)
{
    QSqlQuery q = db::exec(
        dataModule().RendszerConnection(), QStringLiteral("select CEGNEV from CEGEK where id = ?"), {companyId});
    return q.next() ? q.value(0).toString() : QString();
}

// Keeps the plain letters and digits of the company name and then looks for a free number.
// "Árvíztűrő Kft. 7" gives "kv_qv_rvztrKft7"; if that is in use, "kv_qv_rvztrKft72" is tried next,
// then the same with 3. The result is only found free, not reserved.
QString AdatbazisNevGeneralas(const QSqlDatabase& rendszer, const QString& companyName)
{
    QString base;
    for (QChar c : companyName) {
        if (base.size() >= 15) {
            break;
        }
        const char16_t u = c.unicode();
        // Written as ASCII ranges on purpose of the result: QChar's own letter test would let
        // accented letters into the database name.
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) {
            base += c;
        }
    }
    if (base.isEmpty()) {
        // A name without a usable character, for example one in Cyrillic, gets DB and a random
        // number from 0 to 99998, so that the prefix does not stand alone.
        base = QStringLiteral("DB") + QString::number(QRandomGenerator::global()->bounded(99999));
    }
    base = QStringLiteral("kv_qv_") + base;
    // base stays without a number, so the suffixes replace one another (2, 3, 4) instead of piling
    // up.
    QString name = base;
    // CEGEK.ADATBAZIS is case-insensitive, so is this test. A database of the name that no
    // company owns (left by a take-over that was killed, or by another program) is not taken
    // over by the new company either.
    for (int n = 2;; ++n) {
        // The two counts are added in one query, so zero means that neither the company table nor
        // the server knows the name. The name is bound twice, once for each placeholder.
        const int used =
            db::scalar(rendszer,
                       QStringLiteral("select (select count(*) from CEGEK where ADATBAZIS = ?) + (select count(*) "
                                      "from pg_database where lower(datname) = lower(?))"),
                       {name, name})
                .toInt();
        if (used == 0) {
            return name;
        }
        name = base + QString::number(n);
    }
}

QString AdatbazisNevGeneralas(const QString& companyName)
{
    return AdatbazisNevGeneralas(dataModule().RendszerConnection(), companyName);
}

// Goes through the stages in order: instance name, server programs, creation, start. A freshly
// created instance falls through to the same running test as an old one, so creation need not
// start it.
bool SqlSzolgaltatasInditas(const QString& computerName,
                            const QString& serviceName,
                            platform::StatusLine* label,
                            const Session& s)
{
    Q_UNUSED(computerName);
    // "MSSQL$" alone names the default instance: the computer's own server, not ours.
    QString instance = serviceName;
    // The prefix has six characters: "MSSQL$ABC" names the instance "ABC", and a name without the
    // prefix is used whole.
    if (instance.startsWith(QLatin1String("MSSQL$"))) {
        instance = instance.mid(6);
    }
    if (instance.isEmpty()) {
        return false;
    }
    // Stands in when the caller gives no label, so the steps below can set their text without
    // testing the pointer.
    platform::NullStatusLine none;
    platform::StatusLine* l = label ? label : &none;
    l->setText(QStringLiteral("SQL példány futásának ellenőrzése"));
    platform::LocalInstance li(platform::LocalInstance::defaultBaseFolder(), instance);
    // Without the server programs nothing can be created or started. This is the one failure that
    // also leaves a "0" in the settings.
    if (platform::LocalInstance::serverBinFolder().isEmpty()) {
        common::RegBeallitasIr(true, QStringLiteral("Running"), QStringLiteral("SQLAgent"), QStringLiteral("0"));
        return false;
    }
    if (!li.exists()) {
        l->setText(QStringLiteral("SQL példány létrehozása"));
        QString error;
        // The password becomes that of the new instance's login, so no instance is made while the
        // session has none. The caller gets false without a message.
        if (s.SqlJelszo.isEmpty()) {
            return false;
        }
        if (!li.create(s.SqlFelhasznalo, s.SqlJelszo, &error)) {
            // The server programs' own words go to the log; the user reads the program's.
            qWarning("creating the local instance failed: %s", qPrintable(error));
            platform::messages().warning(QStringLiteral("Nem sikerült az SQL példány létrehozása (")
                                         + li.instanceFolder() + QStringLiteral(")!"));
            return false;
        }
    }
    if (li.isRunning()) {
        return true;
    }
    l->setText(QStringLiteral("SQL példány indítása"));
    return li.start(60);
}

bool AdatbazisKapcsolatokBontasa(const QSqlDatabase& conn, const QString& database)
{
    return db::AdatbazisKapcsolatokBontasa(conn, database);
}

QString MasterAdatMappa(const QSqlDatabase&)
{
    return {};
}

// The version is that of the server, not of the database; the database only has to exist. A
// missing database and a failed query both give an empty string.
QString AdatbazisSqlVerzio(const QSqlDatabase& conn, const QString& database)
{
    try {
        if (!db::databaseExists(conn, database)) {
            return {};
        }
        return db::scalar(conn, QStringLiteral("select current_setting('server_version_num')")).toString();
    } catch (const db::DbError&) {
        return {};
    }
}

} // namespace core
