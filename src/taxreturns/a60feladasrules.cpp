/*
 * Turns the finished statement into the XML that ÁNYK imports, and supplies the file name, the
 * input check and the taxpayer data around it. A60ImportFajlElkeszitese drives the export:
 * A60ImportXml reads the taxpayer through A60AdozoAdatai, refuses data the format does not take,
 * and writes the head and then the rows of tempa60nyilv as coded cells. The bytes are saved only
 * when no error came back. The table must stand on the company connection before the export
 * starts.
 */
#include "a60feladasrules.h"

#include "anykimport.h"
#include "common/settings.h"
#include "common/text.h"
#include "db/db.h"
#include "feladasfajl.h"
#include "messages/messages.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace taxreturns {

namespace {

const QString Nevter = u"http://www.apeh.hu/abev/nyomtatvanyok/2005/01"_s;
constexpr int SorokLaponkent = 24;

const QStringList& titulusok()
{
    static const QStringList l = {u"Dr."_s,
                                  u"Dr.Dr."_s,
                                  u"Dr.Habil."_s,
                                  u"Dr.Pr."_s,
                                  u"Id."_s,
                                  u"Id.Dr."_s,
                                  u"Ifj."_s,
                                  u"Ifj.Dr."_s,
                                  u"Özv."_s,
                                  u"Özv.Dr."_s,
                                  u"Prof."_s,
                                  u"Pf.Dr."_s};
    return l;
}

QString tiszta(const QString& s)
{
    return common::SortoresNelkul(s).trimmed();
}

QString szoveg(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// The name forms of the years whose head has the name in three fields.
bool nevReszekben(const QString& nyomtatvany)
{
    return nyomtatvany == u"23A60"_s || nyomtatvany == u"24A60"_s || nyomtatvany == u"25A60"_s;
}

QString lap(const QString& tipus)
{
    if (tipus == u"1"_s) {
        return u"0B"_s;
    }
    if (tipus == u"2"_s) {
        return u"0C"_s;
    }
    if (tipus == u"3"_s) {
        return u"0D"_s;
    }
    if (tipus == u"4"_s) {
        return u"0E"_s;
    }
    return {};
}

const QString Javitas = u"\rJavítsa a Beállítások ablak Cég adószáma és címe részén (%1), majd készítse el újra a "
                        "feladás fájlt!"_s;

} // namespace

// Joins two-part prefixes so that the first blank ends the whole title: Dr. Habil. Kovács becomes
// DR.HABIL. Kovács. The joined part comes out in capitals, the rest keeps its form.
QString NevElotagOsszevonas(const QString& text)
{
    static const QStringList parok = {
        u"DR. DR."_s, u"DR. HABIL."_s, u"DR. PR."_s, u"ID. DR."_s, u"IFJ. DR."_s, u"ÖZV. DR."_s, u"PF. DR."_s};
    QString t = text;
    for (const QString& p : parok) {
        QString osszevont = p;
        osszevont.remove(u' ');
        t.replace(p, osszevont, Qt::CaseInsensitive);
    }
    return t;
}

// Returns the title in the spelling of titulusok: Dr. Habil. Kovács is raised and joined to
// DR.HABIL. KOVÁCS, and the part before the blank matches Dr.Habil. A single word, or a first word
// outside the list, gives an empty text.
QString TitulusLevalasztas(const QString& vezeteknev)
{
    const QString s = NevElotagOsszevonas(vezeteknev.trimmed().toUpper());
    const qsizetype blank = s.indexOf(u' ');
    if (blank < 0) {
        return {};
    }
    QString elso = s.left(blank).trimmed();
    // Lets Dr without its full stop match as well.
    if (!elso.endsWith(u'.')) {
        elso += u'.';
    }
    for (const QString& t : titulusok()) {
        if (t.toUpper() == elso) {
            return t;
        }
    }
    return {};
}

// The order of the replacements counts: the dash with its blanks goes before the single blanks, or
// it would end as _-_. A caption part such as (2024. 01. hó) ends as 2024_01_hó. The company name
// gives at most 15 characters.
QString A60AlapFajlnev(const QString& cegnev, const QString& ablakFelirat)
{
    QString n = common::FajlnevTisztitas(ablakFelirat);
    n.replace(u"A60-as összesítő nyilatkozat"_s, u" A60"_s);
    n.remove(u'(');
    n.replace(u" - "_s, u"_"_s);
    n.remove(u')');
    n.remove(u'.');
    n.replace(u' ', u'_');
    return common::EkezetMentesites(cegnev, false, true, false, true).left(15) + n + u".xml"_s;
}

// Reports the first failing condition with the field it belongs to. The ÁNYK path is looked at
// only when anykFuttatas is set, and a folder does not pass.
std::optional<A60FeladasHiba>
A60FeladasEllenorzes(const QString& utvonal, bool anykFuttatas, const QString& anykUtvonal)
{
    if (utvonal.isEmpty()) {
        return A60FeladasHiba{u"Kérem, adja meg a feladás fájl helyét és nevét!"_s, A60FeladasMezo::EditUtvonal};
    }
    if (!utvonal.endsWith(u".xml"_s, Qt::CaseInsensitive)) {
        return A60FeladasHiba{u"A megadott fájl csak XML kiterjesztésű lehet!"_s, A60FeladasMezo::EditUtvonal};
    }
    if (anykFuttatas && !QFileInfo(anykUtvonal).isFile()) {
        return A60FeladasHiba{
            u"A megadott útvonalon az ÁNYK program nem található!\rAz ÁNYK program nincs erre a gépre telepítve vagy "
            "rossz útvonalat adott meg!"_s,
            A60FeladasMezo::EditAnykUtvonal};
    }
    return std::nullopt;
}

A60Adozo A60AdozoAdatai(const QSqlDatabase& company, const QString& cegnev)
{
    auto ceg = [&](const QString& key) { return tiszta(common::CegBeallitasOlvas(company, key, QString())); };
    A60Adozo a;
    a.euadoszam = ceg(u"CEG_EUADOSZAM"_s);
    // Drops the two characters of the country code, HU12345678 to 12345678. A shorter value stays
    // as it is, and A60ImportXml refuses it unless it is empty.
    if (a.euadoszam.size() > 2) {
        a.euadoszam = a.euadoszam.mid(2);
    }
    QString kind = common::CegBeallitasOlvas(company, u"CEGTIPUS"_s, QString());
    // Without a stored type, E.V. in the company name selects the branch that builds the name from
    // its parts.
    if (kind.isEmpty() && cegnev.toUpper().contains(u"E.V."_s)) {
        kind = u"EV"_s;
    }
    if (kind == u"EV"_s || kind == u"MAGAN"_s) {
        QString s = ceg(u"CEG_VEZETEKNEV"_s);
        a.keresztnev = ceg(u"CEG_KERESZTNEV"_s);
        a.titulus = TitulusLevalasztas(s);
        if (a.titulus.isEmpty()) {
            a.nev = s + u' ' + a.keresztnev;
        } else {
            // The surname is what follows the first blank, so a two-part title has to be joined
            // first; otherwise its second half would stay in the surname.
            s = common::KarakterUtan(NevElotagOsszevonas(s), u' ').trimmed();
            a.nev = a.titulus + u' ' + s + u' ' + a.keresztnev;
        }
        a.vezeteknev = s;
        if (kind == u"MAGAN"_s) {
            a.adoazonosito = ceg(u"CEG_ADOAZONOSITO"_s);
        }
    } else {
        a.nev = cegnev;
    }
    return a;
}

QString A60GyakorisagBetu(int index)
{
    static const QStringList betuk = {u"H"_s, u"N"_s, u"Á"_s, u"V"_s};
    // An index outside the list gives an empty text, and the export then leaves the cell out.
    return betuk.value(index);
}

QString A60CellaKod(const QString& lapKod, int oldal, int sor, const QString& oszlop)
{
    return lapKod + NegyjegyuSorszam(oldal) + u'C' + NegyjegyuSorszam(sor) + oszlop;
}

// Rounds halves away from zero by working on the absolute value: 1500 Ft is 15 000 000 units, plus
// 5 000 000 gives 2, and -1500 gives -2. As the statement keeps no sum between -500 and 500, its
// rows do not round to 0.
qint64 A60EzerForint(common::Money ertek)
{
    // Exact in the money's ten-thousandths: a thousand forints is 10 000 000 of them.
    constexpr qint64 ezer = 10'000'000;
    const qint64 u = ertek.units();
    const qint64 abs = u < 0 ? -u : u;
    const qint64 r = (abs + ezer / 2) / ezer;
    return u < 0 ? -r : r;
}

A60Fajl A60ImportXml(const QSqlDatabase& company, const A60FeladasAdatok& adatok)
{
    const QString nyomtatvany = common::NyomtatvanyAzonosito(adatok.ev, u"A60"_s);
    const A60Adozo a = A60AdozoAdatai(company, adatok.cegnev);

    // What the schema of the format refuses is refused here, before anything is written.
    static const QRegularExpression adoszamMinta(u"^([0-9]{8}|[0-9]{11})?$"_s);
    static const QRegularExpression adoazonositoMinta(u"^([0-9]{10})?$"_s);
    // Both patterns accept an empty text, so a missing number is no reason to refuse.
    if (!adoszamMinta.match(a.euadoszam).hasMatch()) {
        return {{},
                u"A cég EU adószáma („%1”) az országkód után nem 8 vagy 11 számjegyből áll, így nem írható az ÁNYK "
                "import fájlba!"_s.arg(a.euadoszam)
                    + Javitas.arg(u"EU adószám"_s)};
    }
    if (!adoazonositoMinta.match(a.adoazonosito).hasMatch()) {
        return {{},
                u"A cég adóazonosító jele („%1”) nem 10 számjegyből áll, így nem írható az ÁNYK import fájlba!"_s.arg(
                    a.adoazonosito)
                    + Javitas.arg(u"Adóazonosító jel"_s)};
    }
    if (a.nev.size() > 150) {
        return {{},
                u"A cég neve („%1”) 150 karakternél hosszabb, így nem írható az ÁNYK import fájlba!"_s.arg(a.nev)
                    + Javitas.arg(a.titulus.isEmpty() && a.vezeteknev.isEmpty() ? u"Cégnév"_s
                                                                                : u"Vezetéknév, Keresztnév"_s)};
    }

    // Elements are paired by hand: each nyit needs its zar with the same indent and name, in
    // reverse order.
    XmlSorIro x(XmlKodlap::Windows1250);
    x.deklaracio();
    x.nyit(0, u"nyomtatvanyok"_s, {{u"xmlns"_s, Nevter}});
    x.nyit(2, u"nyomtatvany"_s);
    x.nyit(4, u"nyomtatvanyinformacio"_s);
    x.elem(6, u"nyomtatvanyazonosito"_s, nyomtatvany);
    x.elem(6, u"nyomtatvanyverzio"_s, u"1.0"_s);
    x.nyit(6, u"adozo"_s);
    x.elem(8, u"nev"_s, a.nev);
    x.elem(8, u"adoszam"_s, a.euadoszam);
    if (!a.adoazonosito.isEmpty()) {
        x.elem(8, u"adoazonosito"_s, a.adoazonosito);
    }
    x.zar(6, u"adozo"_s);
    x.nyit(6, u"idoszak"_s);
    x.elem(8, u"tol"_s, AnykDatum(adatok.tol));
    x.elem(8, u"ig"_s, AnykDatum(adatok.ig));
    x.zar(6, u"idoszak"_s);
    x.zar(4, u"nyomtatvanyinformacio"_s);
    x.nyit(4, u"mezok"_s);

    // mezo writes the cell even when the value is empty, haVan skips it; the choice between them
    // decides which cells can be missing.
    auto mezo = [&x](const QString& kod, const QString& ertek) { x.elem(6, u"mezo"_s, ertek, {{u"eazon"_s, kod}}); };
    auto haVan = [&mezo](const QString& kod, const QString& ertek) {
        if (!ertek.isEmpty()) {
            mezo(kod, ertek);
        }
    };
    haVan(u"0A0001C001A"_s, a.adoazonosito);
    haVan(u"0A0001C003A"_s, a.euadoszam);
    if (nevReszekben(nyomtatvany)) {
        haVan(u"0A0001C005A"_s, a.titulus);
        haVan(u"0A0001C006A"_s, a.vezeteknev);
        haVan(u"0A0001C007A"_s, a.keresztnev);
    } else {
        haVan(u"0A0001C008A"_s, a.nev);
    }
    haVan(u"0A0001C009A"_s, tiszta(adatok.ugyintezo));
    haVan(u"0A0001C010A"_s, tiszta(adatok.telefon));
    mezo(u"0A0001D001A"_s, AnykDatum(adatok.tol));
    mezo(u"0A0001D002A"_s, AnykDatum(adatok.ig));
    haVan(u"0A0001D005A"_s, A60GyakorisagBetu(adatok.gyakorisag));

    // The numbering below relies on the order by type: if a type came back later, its pages would
    // start at 1 again and repeat cell codes.
    QSqlQuery q = db::exec(company,
                           u"select tipus, orszagkod, euadoszam, jeloles, ertek from tempa60nyilv "
                           "order by tipus, euadoszam, jeloles"_s);
    QString elozoLap;
    int oldal = 1;
    int sor = 0;
    while (q.next()) {
        const QString tipus = szoveg(q.value(0));
        const QString l = lap(tipus);
        if (l != elozoLap) {
            elozoLap = l;
            oldal = 1;
            sor = 0;
        }
        if (++sor > SorokLaponkent) {
            sor = 1;
            ++oldal;
        }
        const QString orszag = szoveg(q.value(1)).toUpper().trimmed();
        QString adoszam = szoveg(q.value(2)).toUpper().trimmed();
        // Cuts a country code that the number still repeats. The size test matters because every
        // text starts with an empty one, so a row without a country code would lose two characters
        // of its number.
        if (orszag.size() == 2 && adoszam.startsWith(orszag)) {
            adoszam = adoszam.mid(2);
        }
        mezo(A60CellaKod(l, oldal, sor, u"AA"_s), orszag);
        mezo(A60CellaKod(l, oldal, sor, u"BA"_s), adoszam);
        mezo(A60CellaKod(l, oldal, sor, u"CA"_s),
             QString::number(A60EzerForint(common::Money::fromDecimalText(q.value(4).toString()))));
        // Only the types 1 and 2 have a marking cell, and it is written even when the marking is
        // empty.
        if (tipus == u"1"_s || tipus == u"2"_s) {
            mezo(A60CellaKod(l, oldal, sor, u"DA"_s), szoveg(q.value(3)));
        }
    }
    x.zar(4, u"mezok"_s);
    x.zar(2, u"nyomtatvany"_s);
    x.zar(0, u"nyomtatvanyok"_s);
    return {x.bajtok(), {}};
}

// Shows its own message before returning false. A database error is not caught here and reaches
// the caller.
bool A60ImportFajlElkeszitese(const QSqlDatabase& company, const A60FeladasAdatok& adatok, const QString& path)
{
    const A60Fajl f = A60ImportXml(company, adatok);
    if (!f.ok()) {
        platform::messages().warning(f.hiba);
        return false;
    }
    if (!FajlMentes(path, f.bajtok)) {
        platform::messages().warning(FajlLetrehozasHiba());
        return false;
    }
    return true;
}

} // namespace taxreturns
