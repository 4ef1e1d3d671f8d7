/*
 * Works out the name, the checks and the start command of an exported return file.
 * FeladasKiterjesztes picks the extension from the export mode and the year, and AlapFajlnev
 * appends the extension it is given to the name it builds. EllenorzesOk stops at the first rule
 * the window's data breaks. AnykInditasParancs composes program, argument and folder without
 * starting anything, and AnykInditasa hands the result to the process runner.
 */
#include "abevfeladasrules.h"

#include "common/settings.h"
#include "common/text.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace taxreturns {

QString FeladasKiterjesztes(const QString& FeladasMod, int ev)
{
    if (FeladasMod == FeladasEafa) {
        return u"001"_s;
    }
    // Every mode other than FeladasEafa ends up here, and the year counts only here: 2017 gives
    // "imp", 2018 gives "xml".
    return ev < 2018 ? u"imp"_s : u"xml"_s;
}

QString GetImportFileExtension(const QString& FeladasMod, int ev)
{
    return FeladasKiterjesztes(FeladasMod, ev).toUpper();
}

QString AlapFajlnev(const QString& cegnev, const QDate& tol, const QDate& ig, const QString& kiterjesztes)
{
    // The analytics window's caption turned into a name. Its dates are written as
    // "2024.01.31." here whatever the machine's short date format is, so the name stays the
    // same on every machine.
    QString n = common::FajlnevTisztitas(u"ÁFA analitika ("_s + tol.toString(u"yyyy.MM.dd."_s) + u" - "_s
                                         + ig.toString(u"yyyy.MM.dd."_s) + u")"_s);
    // The order of the steps matters: " - " has to become "_" before single blanks do, or the
    // dates would be joined by "_-_". The blank put before "AFA" turns into the underscore that
    // parts it from the company name.
    n.replace(u"ÁFA analitika"_s, u" AFA"_s);
    n.remove(u'(');
    n.replace(u" - "_s, u"_"_s);
    n.remove(u')');
    n.remove(u'.');
    n.replace(u' ', u'_');
    // The cut to 15 characters is made before the period is appended, so a long company name never
    // shortens the dates.
    return common::EkezetMentesites(cegnev, false, true, false, true).left(15) + n + u'.' + kiterjesztes;
}

std::optional<FeladasAblakHiba> EllenorzesOk(const FeladasAblakAdatok& e)
{
    if (e.utvonal.isEmpty()) {
        return FeladasAblakHiba{u"Kérem, adja meg a feladás fájl helyét és nevét!"_s, FeladasAblakMezo::EditUtvonal};
    }
    // The dot is part of the comparison and case is not: "a.Xml" passes for "XML", "axml" does
    // not.
    if (!e.utvonal.toUpper().endsWith(u'.' + e.kiterjesztes.toUpper())) {
        return FeladasAblakHiba{u"A megadott fájl csak "_s + e.kiterjesztes.toUpper() + u" kiterjesztésű lehet!"_s,
                                FeladasAblakMezo::EditUtvonal};
    }
    if (e.FeladasMod == FeladasAnyk && e.anykFuttatas && !QFileInfo(e.anykUtvonal).isFile()) {
        return FeladasAblakHiba{
            u"A megadott útvonalon az ÁNYK program nem található!\rAz ÁNYK program nincs erre a gépre telepítve vagy "
            "rossz útvonalat adott meg!"_s,
            FeladasAblakMezo::EditAnykUtvonal};
    }
    const QString mentes = e.mentesCsoport.trimmed();
    // Any status text but blank or "0" counts as exempt, so "2" passes with "Havi" and is refused
    // with "Negyedéves".
    if (e.gyakorisag != u"Havi"_s && !mentes.isEmpty() && mentes != u"0"_s) {
        return FeladasAblakHiba{
            u"Adómentes státusszal rendelkező adózó csak havi gyakorisággal tehet ÁFA bevallást!\rA beállítások gombra "
            "kattintva ellenőrizze az adómentes státusz beállítását!"_s,
            FeladasAblakMezo::Nincs};
    }
    // A missing date is let through, and so is the closing day itself.
    if (e.kelte.isValid() && e.kelte < e.datumig) {
        return FeladasAblakHiba{
            u"A bevallás kelte nem lehet korábbi a bevallás vonatkozási időszakának záró dátumánál!"_s,
            FeladasAblakMezo::EditKelte};
    }
    return std::nullopt;
}

AnykInditas AnykInditasParancs(const QString& inditoFajl, const QString& fajl)
{
    AnykInditas i;
    i.folder = common::FajlUtvonal(inditoFajl);
    // The program stays empty here, which AnykInditasa takes as the sign that nothing can be
    // started.
    if (i.folder.isEmpty()) {
        return i;
    }
    i.program = inditoFajl;
    const qsizetype at = i.program.indexOf(u"abevjava_start_import.bat"_s);
    if (at >= 0) {
        i.program.replace(at, QStringLiteral("abevjava_start_import.bat").size(), u"abevjava_start.bat"_s);
    }
    // True both after the swap above and for a start file that already had this name. Command and
    // path form one list element, so blanks in the path do not split the argument.
    if (i.program.contains(u"abevjava_start.bat"_s)) {
        i.arguments = QStringList{u"cmd:file.import "_s + fajl};
    } else {
        i.arguments = QStringList{fajl};
    }
    return i;
}

bool AnykInditasa(const QString& inditoFajl, const QString& fajl)
{
    const AnykInditas i = AnykInditasParancs(inditoFajl, fajl);
    if (i.program.isEmpty()) {
        return false;
    }
    return platform::processRunner().startDetached(i.program, i.arguments, i.folder).finished();
}

QString AnykInditasHiba(const QString& kiterjesztes)
{
    return u"Az ÁNYK program automatikus elindítása nem sikerült!\rIndítsa el manuálisan az ÁNYK programot és a "
           "Szerviz\\Egyedi importálás menün keresztül emelje be az "_s
           + kiterjesztes + u" fájlt!"_s;
}

QString AnykAlapInditoFajl()
{
    return common::RegBeallitasOlvas(
        false, QString(), u"ÁNYK indító fájl"_s, u"/usr/share/abevjava/abevjava_start_import.bat"_s);
}

QString EafaWebhely()
{
    return common::RegBeallitasOlvas(false, QString(), u"eÁFA webhelye"_s, u"https://eafa.nav.gov.hu"_s);
}

} // namespace taxreturns
