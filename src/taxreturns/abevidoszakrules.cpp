/*
 * Supplies the years, frequencies and periods a return can have, turns a choice into its first and
 * last day, checks it and keeps it in the company settings. KezdoIdoszak takes what
 * IdoszakBeallitasOlvasas read, replaces values the lists do not have and lets CalcTolIgIdoszak
 * fill the dates. A period is held and stored as its displayed text, so the texts
 * AfaidoszakFeltolt builds, those IdoszakDatumai compares and those already stored have to stay
 * the same.
 */
#include "abevidoszakrules.h"

#include "common/dates.h"
#include "common/settings.h"
#include "db/db.h"

using namespace Qt::Literals::StringLiterals;

namespace taxreturns {

QStringList AbevEvek()
{
    QStringList evek;
    // The order counts: KezdoIdoszak falls back to the first element, so a year that is not listed
    // opens as 2013.
    for (int ev = 2013; ev <= 2026; ++ev) {
        evek << QString::number(ev);
    }
    return evek;
}

QStringList Gyakorisagok()
{
    return {Havi, Negyedeves, Eves};
}

const IdoszakFajta& AbevFajta()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const IdoszakFajta f{AbevEvek(), Gyakorisagok(), Eves, AbevBeallitasElotag};
    return f;
}

const IdoszakFajta& A60Fajta()
{
    static const IdoszakFajta f = [] {
        IdoszakFajta a;
        for (int ev = 2021; ev <= 2026; ++ev) {
            a.evek << QString::number(ev);
        }
        // The first element is also the fallback of KezdoIdoszak for an unknown stored frequency;
        // alapGyakorisag is a separate value and is not consulted there.
        a.gyakorisagok = QStringList{Havi, Negyedeves, NegyedevesrolHavira, HavirolNegyedevesre};
        a.alapGyakorisag = Negyedeves;
        a.elotag = u"A60 bevallás "_s;
        return a;
    }();
    return f;
}

namespace {

// A year changing from monthly to quarterly is handled in quarters. The opposite change,
// NegyedevesrolHavira, is not named here and so gets the months.
bool negyedeves(const QString& gyakorisag)
{
    return gyakorisag == Negyedeves || gyakorisag == HavirolNegyedevesre;
}

} // namespace

QStringList AfaidoszakFeltolt(const QString& gyakorisag)
{
    QStringList l;
    if (gyakorisag == Eves) {
        l << TeljesEv;
    } else if (negyedeves(gyakorisag)) {
        for (int n = 1; n <= 4; ++n) {
            l << QString::number(n) + u". negyedév"_s;
        }
    } else {
        for (int m = 1; m <= 12; ++m) {
            const QString nev = common::HonapNev(m);
            l << nev.left(1).toUpper() + nev.mid(1);
        }
    }
    // Added last so that the months keep the places 0 to 11, from which IdoszakDatumai computes
    // the month.
    l << TortIdoszak;
    return l;
}

bool IdoszakDatumai(int ev, const QString& gyakorisag, const QString& idoszak, int index, QDate& tol, QDate& ig)
{
    // On every false return tol and ig are left as the caller passed them.
    if (idoszak == TortIdoszak || ev <= 0) {
        return false;
    }
    if (idoszak == TeljesEv) {
        tol = QDate(ev, 1, 1);
        ig = QDate(ev, 12, 31);
        return true;
    }
    for (int n = 1; n <= 4; ++n) {
        // The text alone decides here; the frequency is not looked at. For n = 2 the first month
        // is 3 * 2 - 2 = 4, so the quarter starts on 1 April; three months on is 1 July, and one
        // day back gives 30 June.
        if (idoszak == QString::number(n) + u". negyedév"_s) {
            tol = QDate(ev, 3 * n - 2, 1);
            ig = tol.addMonths(3).addDays(-1);
            return true;
        }
    }
    // A month is found by its place in the list, not by its name: index 1 in 2024 gives 1 to 29
    // February. The -1 of a text that is not in the list is refused by the lower bound.
    if (gyakorisag != Eves && !negyedeves(gyakorisag) && index >= 0 && index < 12) {
        tol = QDate(ev, index + 1, 1);
        ig = QDate(ev, index + 1, tol.daysInMonth());
        return true;
    }
    return false;
}

std::optional<IdoszakHiba> TortIdoszakEllenorzes(int ev, const QDate& tol, const QDate& ig)
{
    const QString evSzoveg = QString::number(ev);
    // Validity is tested before the year, because an invalid QDate has the year 0 and would get
    // the wrong message.
    if (!tol.isValid()) {
        return IdoszakHiba{u"Kérem, adja meg a bevallás időszakának kezdő dátumát!"_s, IdoszakMezo::Datumtol};
    }
    if (tol.year() != ev) {
        return IdoszakHiba{u"A bevallás időszakának kezdő dátuma "_s + evSzoveg + u". évre kell vonatkozzon!"_s,
                           IdoszakMezo::Datumtol};
    }
    if (!ig.isValid()) {
        return IdoszakHiba{u"Kérem, adja meg a bevallás időszakának záró dátumát!"_s, IdoszakMezo::Datumig};
    }
    if (ig.year() != ev) {
        return IdoszakHiba{u"A bevallás időszakának záró dátuma "_s + evSzoveg + u". évre kell vonatkozzon!"_s,
                           IdoszakMezo::Datumig};
    }
    // Equal dates pass, so a broken period may be a single day.
    if (tol > ig) {
        return IdoszakHiba{u"A bevallás záró dátuma nem lehet kisebb a kezdő dátumnál!"_s, IdoszakMezo::Datumig};
    }
    return std::nullopt;
}

QString EvaFelirat(const QString& ev)
{
    return u"Eva alanyiságot választ "_s + QString::number(ev.toInt() + 1) + u". január 1-jével"_s;
}

void CalcTolIgIdoszak(AbevIdoszak& p)
{
    // The dates of a broken period cannot be derived from its text, so they must not be
    // overwritten.
    if (p.tort()) {
        return;
    }
    QDate tol;
    QDate ig;
    // The index has to come from the list of the same frequency, since it stands for the month.
    // When IdoszakDatumai refuses the period, p keeps its earlier dates.
    if (IdoszakDatumai(
            p.ev.toInt(), p.gyakorisag, p.idoszak, int(AfaidoszakFeltolt(p.gyakorisag).indexOf(p.idoszak)), tol, ig)) {
        p.datumtol = tol;
        p.datumig = ig;
    }
}

std::optional<IdoszakHiba> EllenorzesOk(const AbevIdoszak& p)
{
    if (p.tort()) {
        if (auto h = TortIdoszakEllenorzes(p.ev.toInt(), p.datumtol, p.datumig)) {
            return h;
        }
    }
    if (p.elozoidoszakrol < common::Money()) {
        return IdoszakHiba{u"A megadott összeg nem lehet negatív szám!"_s, IdoszakMezo::Elozoidoszakrol};
    }
    if (p.utbevallas && p.evaValasztva()) {
        return IdoszakHiba{u"A jogutód nélküli megszűnéshez és az Eva alanyiság választásához kapcsolódó opciók "
                           "egyszerre nem alkalmazhatók!"_s,
                           IdoszakMezo::CBEva};
    }
    // evaValasztva is false from 2019 on, so the rule touches earlier years only. In 2018 "4.
    // negyedév" passes and "3. negyedév", ending on 30 September, is refused.
    if (p.evaValasztva() && !(p.datumig.month() == 12 && p.datumig.day() == 31)) {
        return IdoszakHiba{u"Az Eva alanyiságot választ opció esetén a bevallási időszak záró dátuma december 31-e "
                           "kell legyen!\r(Csak az adott év utolsó bevallásánál alkalmazza ezt a beállítást!)"_s,
                           IdoszakMezo::CBEva};
    }
    return std::nullopt;
}

int CalcElozoIdoszakOsszege(const QSqlDatabase& db, const QDate& tol)
{
    if (!tol.isValid()) {
        return 0;
    }
    // The half-open range takes in the whole day before tol even if the column holds a time: for 1
    // February it runs from 31 January up to, but not including, 1 February. With several rows the
    // highest id wins, and no row reads as 0.
    return db::scalar(db,
                      u"select elozoidoszak from bevallasok where datumig >= ? and datumig < ? "
                      "order by id desc limit 1"_s,
                      {tol.addDays(-1), tol})
        .toInt();
}

IdoszakBeallitas IdoszakBeallitasOlvasas(const QSqlDatabase& db, const QString& prefix, const QString& alapGyakorisag)
{
    IdoszakBeallitas b;
    b.ev = common::CegBeallitasOlvas(db, prefix + u"év"_s, QString());
    b.gyakorisag = common::CegBeallitasOlvas(db, prefix + u"gyakoriság"_s, alapGyakorisag);
    b.idoszak = common::CegBeallitasOlvas(db, prefix + u"idoszak"_s, QString());
    // The days are stored as numbers in text form. Text that is not a number reads as 0, the same
    // as a missing day.
    b.tortTol = common::CegBeallitasOlvas(db, prefix + u"tört dátumtól"_s, u"0"_s).toInt();
    b.tortIg = common::CegBeallitasOlvas(db, prefix + u"tört dátumig"_s, u"0"_s).toInt();
    return b;
}

bool IdoszakBeallitasIras(const QSqlDatabase& db, const AbevIdoszak& p, const QString& prefix)
{
    bool ok = common::CegBeallitasIr(db, prefix + u"év"_s, p.ev);
    // The write stands to the left of "&& ok" so that it runs even after an earlier one failed;
    // the other way round, the first failure would skip the remaining keys.
    ok = common::CegBeallitasIr(db, prefix + u"gyakoriság"_s, p.gyakorisag) && ok;
    ok = common::CegBeallitasIr(db, prefix + u"idoszak"_s, p.idoszak) && ok;
    // For other periods the two day keys keep their old values, which KezdoIdoszak reads only when
    // the period is a broken one.
    if (p.tort()) {
        ok =
            common::CegBeallitasIr(db, prefix + u"tört dátumtól"_s, QString::number(common::NapSzam(p.datumtol))) && ok;
        ok = common::CegBeallitasIr(db, prefix + u"tört dátumig"_s, QString::number(common::NapSzam(p.datumig))) && ok;
    }
    return ok;
}

AbevIdoszak KezdoIdoszak(const IdoszakBeallitas& b, const QDate& today, const IdoszakFajta& fajta)
{
    AbevIdoszak p;
    const QStringList& gyakorisagok = fajta.gyakorisagok;
    // The frequency is settled first because the list of periods depends on it. The lists in fajta
    // must not be empty, since first() is called on them.
    p.gyakorisag = gyakorisagok.contains(b.gyakorisag) ? b.gyakorisag : gyakorisagok.first();
    const QStringList& evek = fajta.evek;
    const QString ev = b.ev.isEmpty() ? QString::number(today.year()) : b.ev;
    p.ev = evek.contains(ev) ? ev : evek.first();
    const QStringList idoszakok = AfaidoszakFeltolt(p.gyakorisag);
    // A stored period that does not belong to the frequency is dropped: "Teljes év" together with
    // "Havi" opens on the first month.
    p.idoszak = !b.idoszak.isEmpty() && idoszakok.contains(b.idoszak) ? b.idoszak : idoszakok.first();
    if (p.tort()) {
        // A day number of 0 or below gives an invalid date, and TortIdoszakEllenorzes then asks
        // for it.
        p.datumtol = b.tortTol > 0 ? common::NapSzambolDatum(b.tortTol) : QDate();
        p.datumig = b.tortIg > 0 ? common::NapSzambolDatum(b.tortIg) : QDate();
    } else {
        CalcTolIgIdoszak(p);
    }
    return p;
}

} // namespace taxreturns
