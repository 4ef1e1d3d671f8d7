/*
 * Makes a company's automatic backup, prunes the older ones and words the reminder of an overdue
 * backup. Automatamentes checks mode, machine, folder and today's file before it calls
 * AdatbazisMentes, and prunes after a success. Pruning rebuilds the expected file names day by day
 * with automataMentesFajl, so naming and deleting depend on the same function. Nothing here opens
 * a window: the results carry texts for the caller to show.
 */
#include "automatamentes.h"

#include "backup.h"
#include "backuppaths.h"
#include "common/dates.h"
#include "common/settings.h"
#include "session.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace core {

namespace {

const QString Beallitasok = QStringLiteral("Beállítások");

QString setting(const QString& name, const QString& defaultValue)
{
    return common::RegBeallitasOlvas(true, Beallitasok, name, defaultValue);
}

} // namespace

QString automataMentesFajl(
    const QString& folder, const QString& prefix, const QString& nevResz, const QDate& day, const QString& ending)
{
    // For example prefix "kv_qv", part "Alfa" and ending ".grm" give
    // "automata_mentés_kv_qv_Alfa_", then the day's stamp, then ".grm". Changing the form hides
    // the files already made from the pruning and from the check for today's backup.
    return QDir(folder).filePath(QStringLiteral("automata_mentés_") + prefix + u'_' + nevResz + u'_'
                                 + common::DatumBelyeg(day) + ending);
}

// Only picks names and deletes nothing. The result runs from the newest surplus file to the
// oldest.
QStringList RegiMentesekTorlendok(const QStringList& listing,
                                  const QString& prefix,
                                  const QString& nevResz,
                                  const QString& ending,
                                  const QDate& today,
                                  int kept)
{
    QStringList out;
    if (kept <= 0) {
        return out;
    }
    const QSet<QString> names(listing.begin(), listing.end());
    // Starts at 1 for today's backup, which is not looked up. With kept = 5 the four newest
    // earlier files bring the count to 5 and stay; the fifth makes it 6 and is listed. Days
    // without a file do not count.
    int count = 1;
    for (int d = 1; d <= 365; ++d) {
        // Built by the function that names new backups, then stripped of its folder, as the
        // listing holds plain names.
        const QString name =
            QFileInfo(automataMentesFajl(QString(), prefix, nevResz, today.addDays(-d), ending)).fileName();
        if (names.contains(name)) {
            ++count;
            if (count > kept) {
                out << name;
            }
        }
    }
    return out;
}

void RegiMentesekTorlese(const QString& folder,
                         const QString& prefix,
                         const QString& nevResz,
                         const QString& ending,
                         const QDate& today,
                         int kept)
{
    const QDir dir(folder);
    const QStringList listing = dir.entryList(QDir::Files);
    for (const QString& name : RegiMentesekTorlendok(listing, prefix, nevResz, ending, today, kept)) {
        QFile::remove(dir.filePath(name));
        // The information file describes the backup beside it and is of no use alone, so the two
        // go together.
        QFile::remove(informaciosFajlNev(dir.filePath(name)));
    }
}

int egeszBeallitas(const QString& value, int defaultValue)
{
    // Spaces around the number are accepted. An empty text, "5 db" or a number too large for int
    // gives the default.
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok ? n : defaultValue;
}

bool KiszolgaloGepen(const QString& gepNev, const QString& szerverGep)
{
    return gepNev.toUpper() == szerverGep.toUpper();
}

AutomataMentesEredmeny Automatamentes(const Session& s, const QSqlDatabase& sys, int cegId, const QDate& today)
{
    AutomataMentesEredmeny out;
    const int mode = egeszBeallitas(setting(QStringLiteral("Automatamentés programból"), QStringLiteral("1")), 1);
    // Not being due is no error: the result comes back with neither kesz nor hiba set, and the
    // caller has nothing to show.
    if (mode == 0 || !KiszolgaloGepen(s.GepNev, s.SzerverGep) || cegId <= 0) {
        return out;
    }
    const QString nemKeszult = QStringLiteral("Az automatikus mentés nem készült el!\r");
    const QString beallitas = setting(QStringLiteral("Automatamentés útvonal"), QString());
    const QString folder = automatamentesMappa(beallitas);
    if (folder.isEmpty()) {
        out.hiba = nemKeszult + QStringLiteral("A mentés helyeként megadott mappa (")
                   + (beallitas.trimmed().isEmpty() ? automatamentesAlapUtvonal() : beallitas)
                   + QStringLiteral(") nem létezik, és nem is hozható létre!");
        return out;
    }
    QString hiba;
    try {
        // All companies are read though one is saved, since its file name depends on whether
        // another company shares its name.
        const QList<MentendoCeg> cegek = mentendoCegek(sys);
        const auto ceg = std::find_if(cegek.begin(), cegek.end(), [&](const MentendoCeg& c) { return c.id == cegId; });
        if (ceg == cegek.end()) {
            return out;
        }
        const QString resz = cegFajlnevReszek(cegek).value(cegId);
        const QString prefix = QStringLiteral("kv_qv");
        const QString file = automataMentesFajl(folder, prefix, resz, today, QStringLiteral(".grm"));
        // One backup a day unless the mode is 2, which writes today's file again.
        if (QFileInfo::exists(file) && mode != 2) {
            return out;
        }
        if (!AdatbazisMentes(s, sys, file, false, QString(), cegId, true, &hiba)) {
            out.hiba = nemKeszult + hiba;
            return out;
        }
        const int kept = egeszBeallitas(setting(QStringLiteral("Automatamentés max fájlok"), QStringLiteral("5")), 5);
        // Reached only after a successful backup, so a failed one costs no older file.
        RegiMentesekTorlese(folder, prefix, resz, QStringLiteral(".grm"), today, kept);
        out.kesz = true;
        return out;
    } catch (const db::DbError&) {
        out.hiba = nemKeszult + QStringLiteral("A cégek adatainak olvasása nem sikerült!");
        return out;
    }
}

MentesEmlekezteto mentesEmlekezteto(const Session& s, const QSqlDatabase& sys, bool administrator, const QDate& today)
{
    MentesEmlekezteto out;
    const int n = egeszBeallitas(setting(QStringLiteral("Mentés figyelmeztetés nap"), QStringLiteral("7")), 7);
    // A setting of 0 or less turns the reminder off.
    if (!sys.isOpen() || n <= 0) {
        return out;
    }
    QDateTime utolso;
    try {
        QSqlQuery q = db::exec(sys, QStringLiteral("select utolsomentes from cegek where id = ?"), {s.CegID});
        // A company without a row gives no reminder, and neither does a failed query: an exit
        // should not be held up by this check.
        if (!q.next()) {
            return out;
        }
        utolso = q.value(0).toDateTime();
    } catch (const db::DbError&) {
        return out;
    }
    const QString utolsoSor = utolso.isValid() ? QStringLiteral("\r\rAz utolsó mentés dátuma: ")
                                                     + utolso.toString(QStringLiteral("yyyy.MM.dd. H:mm:ss"))
                                               : QString();
    // An empty value counts as the first day of the calendar: always overdue.
    const bool overdue = !utolso.isValid() || utolso.date() < today.addDays(-(n - 1));
    // With n = 7 and today the 10th the limit is the 4th: a backup made on the 4th is still in
    // time, one from the 3rd is overdue. With n = 1 anything before today is.
    if (!overdue) {
        return out;
    }
    const QString allapot =
        QStringLiteral("A mentésállomány alapján a jelenlegi állapot a későbbiekben bármikor visszaállítható!");
    // The backup is made from the companies window of any workstation, so the administrator
    // is offered it wherever the program runs.
    if (!administrator) {
        out.kind = MentesEmlekezteto::Kind::Rendszergazda;
        out.text = QStringLiteral("Értesítse a Rendszergazdát, hogy készítsen biztonsági mentést a program "
                                  "adatairól!\r")
                   + allapot + utolsoSor;
    } else {
        out.kind = MentesEmlekezteto::Kind::KerdesAblak;
        out.text = QStringLiteral("A programból történő kilépés előtt készítsen adatairól biztonsági mentést!\r")
                   + allapot + utolsoSor
                   + QStringLiteral("\r\rKívánja megnyitni a mentés elkészítésére szolgáló "
                                    "ablakot?");
    }
    return out;
}

} // namespace core
