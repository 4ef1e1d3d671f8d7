/*
 * Writes the machine settings from the command line at installation and then tries them out.
 * TelepitesiArgumentumok turns the arguments into parameters or an error text, and Telepites
 * checks them, asks for the password through the given function, and stores what was given. Where
 * a connection setting was involved, kapcsolatProba reads the stored values back through the same
 * steps as a normal start and connects once. The result is an exit code: 0 for success, 2 for
 * unusable input, 1 for a setting that could not be written or shared, 3 for a failed connection.
 */
#include "telepites.h"

#include "common/settings.h"
#include "connections.h"
#include "db/db.h"
#include "db/transport.h"
#include "dbservices.h"
#include "serverchange.h"
#include "session.h"
#include "settings/settings.h"
#include "startup.h"

#include <QFileInfo>

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <string>

namespace core {

namespace {

const QStringList titkok{QStringLiteral("SQLPASS"), QStringLiteral("AlapJelszo"), QStringLiteral("TartalekJelszo")};

bool ir(const QString& name, const QString& value, QTextStream& err)
{
    if (common::RegBeallitasIr(false, QString(), name, value)) {
        return true;
    }
    err << "A beállítások nem írhatók: " << platform::Settings::machineIniPath() << Qt::endl;
    return false;
}

// One connection with the written settings, as the program's start makes it.
int kapcsolatProba(QTextStream& out, QTextStream& err)
{
    // A session of its own instead of session(): the trial sees only what is stored, and the
    // running session keeps its values.
    Session s;
    BeallitasokOlvasasa(s);
    AdatforrasLevezetes(s);
    SzerverCimBeallitas(s);
    if (s.HelyiPeldany) {
        return 0; // the program's own instance is made at its first start
    }
    const QString name = QStringLiteral("telepites_proba");
    QSqlError e;
    const bool ok = AdatbazisKapcsolodas(name + QStringLiteral("_SzerverConnection"),
                                         s.SqlJelszo,
                                         s.SqlFelhasznalo,
                                         QStringLiteral("postgres"),
                                         s,
                                         true,
                                         nullptr,
                                         &e);
    int rc = 0;
    if (ok) {
        bool tls = false;
        try {
            // pg_stat_ssl has one row per server process; pg_backend_pid() picks the row of this
            // very connection.
            tls = db::scalar(db::connection(name + QStringLiteral("_SzerverConnection")),
                             QStringLiteral("select ssl from pg_stat_ssl where pid = pg_backend_pid()"))
                      .toBool();
        } catch (const db::DbError&) {
        }
        out << "A kiszolgáló (" << s.Adatforras << ") elérhető: "
            << (tls ? "titkosított (TLS) kapcsolat, SCRAM azonosítás" : "titkosítatlan kapcsolat, SCRAM azonosítás")
            << Qt::endl;
    } else {
        QString text = KapcsolodasiHibaSzoveg(s.Adatforras, s, e);
        // The text is made with Windows line ends for a message box; the terminal needs plain
        // ones.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        err << text << Qt::endl;
        rc = 3;
    }
    // Named connections stay registered until removed, so this runs after success and failure
    // alike.
    db::removeConnection(name + QStringLiteral("_SzerverConnection"));
    return rc;
}

} // namespace

QString TelepitesHasznalat()
{
    return QStringLiteral(
        "Használat: stelvarodnik --telepites [<programmappa>] [--adatforras <gép>\\<példány vagy port>]\n"
        "                        [--felhasznalo <SQL bejelentkezés>] [--jelszo] [--tanusitvany <gyökértanúsítvány>]\n"
        "                        [--csoport <csoport>]\n"
        "  --jelszo       a bejelentkezés jelszavát a szabványos bemenetről olvassa (terminálon kérdezi, kiírás "
        "nélkül)\n"
        "  --tanusitvany  a kiszolgáló tanúsítványát kiadó gyökértanúsítvány (PEM); üres érték törli\n"
        "  --csoport      a gép beállításait ennek a csoportnak a tagjai olvashatják (a munkaállomás felhasználói)\n");
}

TelepitesiParameterek TelepitesiArgumentumok(const QStringList& arguments)
{
    TelepitesiParameterek p;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Takes the next argument whatever it looks like and moves i past it. In "--adatforras
        // --jelszo" the second word becomes the data source, not a switch.
        auto value = [&](QString* into) {
            if (i + 1 >= arguments.size()) {
                p.hiba = a + QStringLiteral(": hiányzik az értéke");
                return;
            }
            *into = arguments[++i];
        };
        if (a == u"--adatforras") {
            value(&p.adatforras);
        } else if (a == u"--felhasznalo") {
            value(&p.felhasznalo);
        } else if (a == u"--jelszo") {
            p.jelszo = true;
        } else if (a == u"--tanusitvany") {
            // Recorded separately from the value, because an empty value is meaningful here: it
            // deletes the stored certificate setting.
            p.tanusitvanyMegadva = true;
            value(&p.tanusitvany);
        } else if (a == u"--csoport") {
            value(&p.csoport);
        } else if (a.startsWith(QLatin1String("-")) || !p.programUtvonal.isEmpty()) {
            // A password typed here would show in the process list: there is no such switch.
            p.hiba = QStringLiteral("ismeretlen argumentum: ") + a;
        } else {
            p.programUtvonal = a;
        }
        // Stops at the first error, so a later argument cannot overwrite its message.
        if (!p.hiba.isEmpty()) {
            break;
        }
    }
    // A null string means the switch was absent, which is fine. A value that was given but
    // normalises to nothing, such as blanks or just \\, is refused before anything is written.
    if (p.hiba.isEmpty() && !p.adatforras.isNull() && AdatforrasNormalizalas(p.adatforras).isEmpty()) {
        p.hiba = QStringLiteral("az adatforrás üres");
    }
    return p;
}

int Telepites(const TelepitesiParameterek& p,
              const std::function<QString()>& readPassword,
              QTextStream& out,
              QTextStream& err)
{
    // The checks down to the password come before the first write, so exit code 2 means that the
    // settings are unchanged.
    if (!p.hiba.isEmpty()) {
        err << p.hiba << Qt::endl << TelepitesHasznalat();
        return 2;
    }
    QString tanusitvany;
    if (p.tanusitvanyMegadva && !p.tanusitvany.isEmpty()) {
        const QFileInfo fi(p.tanusitvany);
        if (!fi.isFile() || !fi.isReadable()) {
            err << "A gyökértanúsítvány fájl (" << p.tanusitvany << ") nem olvasható." << Qt::endl;
            return 2;
        }
        // Stored as an absolute path, since the program may later be started from another folder.
        tanusitvany = fi.absoluteFilePath();
    }
    // The password first: without it nothing changes.
    QString jelszo;
    if (p.jelszo) {
        jelszo = readPassword ? readPassword() : QString();
        if (jelszo.isEmpty()) {
            err << "Nem adott meg jelszót, a beállítások nem változtak." << Qt::endl;
            return 2;
        }
    }
    if (!p.csoport.isEmpty()) {
        QString why;
        if (!platform::Settings::shareWithGroup(p.csoport, &why)) {
            err << "A beállítások mappája nem adható a csoportnak (" << p.csoport << "): " << why << Qt::endl;
            return 1;
        }
    }
    if (!p.programUtvonal.isEmpty() && !ir(QStringLiteral("Program útvonala"), p.programUtvonal, err)) {
        return 1;
    }
    // Secrets already in the settings are put in protected form first, also when this run brings
    // no new password.
    for (const QString& t : titkok) {
        common::RegTitokVedelem(false, QString(), t);
    }
    if (p.jelszo && !common::RegTitokIr(false, QString(), QStringLiteral("SQLPASS"), jelszo)) {
        err << "A jelszó nem tárolható: " << platform::Settings::machineIniPath() << Qt::endl;
        return 1;
    }
    if (!p.felhasznalo.isNull() && !ir(QStringLiteral("SQLUSER"), p.felhasznalo, err)) {
        return 1;
    }
    if (p.tanusitvanyMegadva) {
        // An empty --tanusitvany leaves tanusitvany empty and removes the setting; otherwise the
        // checked path is stored.
        const bool ok = tanusitvany.isEmpty() ? platform::Settings::remove(false, QString(), GyokerTanusitvanyBeallitas)
                                              : ir(GyokerTanusitvanyBeallitas, tanusitvany, err);
        if (!ok) {
            return 1;
        }
    }
    // Stored in normalised form: \\srv goes in as srv\KALVORINTA.
    if (!p.adatforras.isNull() && !ir(QStringLiteral("Adatforrás"), AdatforrasNormalizalas(p.adatforras), err)) {
        return 1;
    }
    // With only a folder or a group given, nothing about the connection has changed and no trial
    // is made.
    if (!p.adatforras.isNull() || p.jelszo || !p.felhasznalo.isNull() || p.tanusitvanyMegadva) {
        return kapcsolatProba(out, err);
    }
    return 0;
}

QString JelszoBekeres(const QString& prompt)
{
    // With piped input there is no prompt and no terminal mode to change; the line is simply read.
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal) {
        // The prompt goes to the error stream, which keeps standard output free for results.
        std::cerr << prompt.toStdString() << std::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Only echo is switched off, so line editing still works. TCSAFLUSH also discards anything
        // typed before the prompt. The saved mode has to be put back after reading, or the shell
        // would stay without echo.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << std::endl;
    }
    // getline removes only the line feed, so input with Windows line ends would leave a carriage
    // return in the password.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    QString text = QString::fromStdString(line);
    line.assign(line.size(), '\0');
    return text;
}

} // namespace core
