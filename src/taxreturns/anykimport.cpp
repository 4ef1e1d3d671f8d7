/*
 * Builds the import file of a VAT return, as IMP text or as XML, and saves it. AnykMezoLista
 * gathers numbered form fields from the settings, the return data and the tempabev rows; ImpFajl
 * writes them as they are, while AnykXml translates each number to a field code and adds the
 * reverse-charge and partner sheets. The XML order matters: main form first, then the partner
 * forms, and last the correction fields, whose sum is known only once the partner sheets are done.
 * Bad data comes back as a message in FajlTartalom, and database failures travel as db::DbError up
 * to ANYKImportFajlElkeszitese.
 */
#include "anykimport.h"

#include "abevfeladasbeallrules.h"
#include "common/amounts.h"
#include "common/settings.h"
#include "common/text.h"
#include "db/db.h"
#include "feladasfajl.h"
#include "hibakezeles.h"
#include "messages/messages.h"
#include "navunit.h"
#include "session.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTimer>

#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace taxreturns {

namespace {

const QString nyomtatvanyNevter = u"http://www.apeh.hu/abev/nyomtatvanyok/2005/01"_s;
const QString beall = u" (Beállítások)"_s;

// SQL null counts as zero, so the sums and isZero tests below need no null case of their own.
Money penz(const QVariant& v)
{
    return v.isNull() ? Money() : Money::fromDecimalText(v.toString());
}

QString szam(qint64 n)
{
    return QString::number(n);
}

// The last two digits of the return year, which tell the form's generation.
int formaEv(const QString& nyomtatvany)
{
    // For 2565A this gives 25. Text that does not start with two digits gives 0, which matches
    // none of the exact year tests.
    return nyomtatvany.left(2).toInt();
}

bool ures(const QString& s)
{
    return s.trimmed().isEmpty();
}

// Appends to a list it holds by reference, so that list must outlive it. Both methods pass the
// value through SortoresNelkul, because the IMP file has one field a line and a break inside a
// value would split the field.
class Lista
{
public:
    explicit Lista(MezoLista& l)
        : m_l(l)
    {}
    // A field written even when its value is empty.
    void sor(const QString& azon, const QString& ertek, const QString& forras)
    {
        m_l.sorok.append({azon, common::SortoresNelkul(ertek), forras});
    }
    // MezoSorAdd: only a value that is not blank.
    void mezoSorAdd(const QString& azon, const QString& ertek, const QString& forras)
    {
        if (!ures(ertek)) {
            sor(azon, ertek, forras);
        }
    }

private:
    MezoLista& m_l;
};

QString IgenJel(bool igen)
{
    return igen ? u"X"_s : QString();
}

// KulfoldiOrszag: a country other than Hungary.
bool KulfoldiOrszag(const QString& orszag)
{
    // An empty country counts as domestic, and letter case does not matter.
    return !orszag.isEmpty() && orszag.toUpper() != u"MAGYARORSZÁG"_s;
}

struct Cim
{
    const char16_t* kulcs;
    const char16_t* nev;
};

// The order is part of the form: AnykMezoLista gives these parts consecutive field numbers by
// their position, so moving or inserting an entry shifts the numbers after it.
const Cim cimMezok[] = {
    {u"IRSZ", u"Irányítószám"},
    {u"VAROS", u"Város/község"},
    {u"KOZTERULET", u"Közterület neve"},
    {u"KOZTERULETJELLEG", u"Közterület jellege"},
    {u"HAZSZAM", u"Házszám"},
    {u"EPULET", u"Épület"},
    {u"LEPCSOHAZ", u"Lépcsőház"},
    {u"EMELET", u"Emelet"},
    {u"AJTO", u"Ajtó"},
};

} // namespace

QString AnykDatum(const QDate& d)
{
    // An invalid date gives empty text, which Lista::sor still writes as an empty field.
    return d.isValid() ? d.toString(u"yyyyMMdd"_s) : QString();
}

QString NegyjegyuSorszam(int n)
{
    return QString::number(n).rightJustified(4, u'0').left(4);
}

// Gives the VAT amount from which an invoice goes on the M sheets, chosen by the end of the
// period. The full year 2020 must be tested first: its end, 31 December 2020, would otherwise
// match the July 2020 rule and give 0 in place of 100000.
int MSzamlaKuszob(const QDate& tol, const QDate& ig)
{
    if (tol == QDate(2020, 1, 1) && ig == QDate(2020, 12, 31)) {
        return 100000;
    }
    if (ig >= QDate(2020, 7, 1)) {
        return 0;
    }
    if (ig >= QDate(2018, 7, 1)) {
        return 100000;
    }
    return 1000000;
}

bool KorabbanEsedekes(const QDate& firstAfaesed, const QDate& afaesed, const QDate& tol)
{
    // True when the first posting's VAT date lies before the period and also before the invoice's
    // own VAT date. An invoice without a VAT date of its own passes the second test; without a
    // posting date the answer is false.
    return firstAfaesed.isValid() && (!afaesed.isValid() || firstAfaesed < afaesed) && firstAfaesed < tol;
}

// Divides and rounds half away from zero in integers, so no floating-point error can tip a half.
// Money units are ten-thousandths, hence the factor 10000. With divisor 1000, an amount of 1500
// gives 2, 1499 gives 1 and -1500 gives -2, because the sign is taken off first and put back at
// the end. The divisor must be positive.
qint64 Kerekites0(Money amount, qint64 divisor)
{
    const qint64 den = divisor * 10000;
    const qint64 u = amount.units();
    const qint64 a = u < 0 ? -u : u;
    qint64 q = a / den;
    if ((a % den) * 2 >= den) {
        ++q;
    }
    return u < 0 ? -q : q;
}

// Expects tempabev and tempabevgyujto to hold the computed return already. The order of the calls
// is the order of the fields in both output formats.
MezoLista AnykMezoLista(const QSqlDatabase& db, const FeladasAdatok& a)
{
    MezoLista lista;
    lista.nyomtatvany = common::NyomtatvanyAzonosito(a.idoszak.ev, u"65A"_s);
    const int ev = formaEv(lista.nyomtatvany);
    // Years outside these two groups get the common fields only, so a new form year must be added
    // here to receive the newer ones.
    const bool regi = ev == 13 || ev == 14;
    const bool uj = ev == 25 || ev == 26;
    auto ceg = [&](const QString& key, const QString& def = QString()) {
        return common::CegBeallitasOlvas(db, key, def);
    };
    const AbevFeladasBeall b = FeladasBeallitasOlvasas(db);
    Lista l(lista);

    l.mezoSorAdd(u"23953"_s, common::KotojelTorles(ceg(u"CEG_ADOSZAM"_s)), u"Adószám"_s + beall);
    l.mezoSorAdd(u"23954"_s, ceg(u"CEG_ADOAZONOSITO"_s), u"Adóazonosító jel"_s + beall);
    if (regi) {
        l.mezoSorAdd(u"3077"_s, IgenJel(!ceg(u"CEG_EUADOSZAM"_s).isEmpty()), u"EU adószám"_s + beall);
    }
    if (uj) {
        l.mezoSorAdd(u"28144"_s, ceg(u"CEG_VAMAZONOSITO"_s), u"Vámazonosító"_s + beall);
    }
    // The X goes out for every year once a status is set; the older forms also take the status
    // number itself.
    if (b.mentes != 0) {
        if (regi) {
            l.mezoSorAdd(u"3078"_s, QString::number(b.mentes), u"Adómentes státusz"_s);
        }
        l.mezoSorAdd(u"7662"_s, u"X"_s, u"Adómentes státusz"_s);
    }
    // The name and the period fields use sor, so they appear even when empty, unlike the optional
    // fields around them.
    l.sor(u"23963"_s, a.cegnev, u"Cégnév"_s);
    if (regi) {
        // The number advances even when a value is blank or the country is domestic, so each part
        // keeps its fixed place. The seat takes 23964 and 23965 for the country and 23966 to 23974
        // for the address parts; the postal address takes 23975 to 23985 in the same way.
        int id = 23964;
        for (const auto& [elotag, nev] : {std::pair{u"CEG_"_s, u"Székhely cím, "_s}, {u"CEG_POS"_s, u"Postacím, "_s}}) {
            const QString orszag = ceg(elotag + u"ORSZAG"_s, u"Magyarország"_s);
            if (KulfoldiOrszag(orszag)) {
                l.mezoSorAdd(QString::number(id), u"X"_s, nev + u"Ország"_s + beall);
                l.mezoSorAdd(QString::number(id + 1), orszag, nev + u"Ország"_s + beall);
            }
            id += 2;
            for (const Cim& c : cimMezok) {
                l.mezoSorAdd(QString::number(id++),
                             ceg(elotag + QString::fromUtf16(c.kulcs)),
                             nev + QString::fromUtf16(c.nev) + beall);
            }
        }
    }
    l.sor(u"23335"_s, AnykDatum(a.idoszak.datumtol), u"Időszak kezdete"_s);
    l.sor(u"23336"_s, AnykDatum(a.idoszak.datumig), u"Időszak vége"_s);
    // The yearly return has its own letter here; the other frequencies use the first letter of
    // their name.
    l.sor(u"23339"_s, a.idoszak.gyakorisag == Eves ? u"E"_s : a.idoszak.gyakorisag.left(1), u"Bevallás gyakorisága"_s);
    l.mezoSorAdd(u"23986"_s, a.ugyintezo, u"Ügyintéző"_s);
    l.mezoSorAdd(u"23987"_s, a.telefon, u"Telefonszáma"_s);
    l.mezoSorAdd(u"24007"_s, a.helyseg, u"Helység"_s);
    // Without this test sor would write an empty date field.
    if (a.kelte.isValid()) {
        l.sor(u"24008"_s, AnykDatum(a.kelte), u"Kelt dátuma"_s);
    }
    const QString ellenjegyzo = u"Ellenjegyző, "_s;
    l.mezoSorAdd(u"24009"_s, b.tanacsado, ellenjegyzo + u"Név"_s + beall);
    l.mezoSorAdd(u"24010"_s, common::KotojelTorles(b.tanacsadoAdoszam), ellenjegyzo + u"Adóazonosító szám"_s + beall);
    l.mezoSorAdd(u"24011"_s, b.tanacsadoIgazolvany, ellenjegyzo + u"Igazolványszám"_s + beall);
    // Choices 1 to 3 map to 24012, 24013 and 24014, so choice 2 marks 24013. Choice 4 has a field
    // on the newer forms alone, which the next block handles.
    if (b.eljaro >= 1 && b.eljaro <= 3) {
        l.sor(QString::number(24011 + b.eljaro), u"X"_s, u"Ki jár el az adózó nevében"_s + beall);
    }
    if (uj && b.eljaro != 0) {
        if (b.eljaro == 4) {
            l.sor(u"29020"_s, u"X"_s, u"Ki jár el az adózó nevében"_s + beall);
        }
        l.mezoSorAdd(u"29021"_s, b.meghatalmazott, u"Meghatalmazott, Név"_s + beall);
        l.mezoSorAdd(u"29022"_s, b.meghatalmazottAdoazonosito, u"Meghatalmazott, Adóazonosító szám"_s + beall);
    }

    // The refund block depends on a computed row with a positive amount, not on the settings: a
    // filled-in bank account alone writes nothing.
    const bool visszaigenyles =
        db::scalar(db, u"select count(*) from tempabev where parancs1 = 'CALCVEGVISSZAIGENYELHETO' and afa > 0"_s)
            .toInt()
        > 0;
    // The first match wins: utbevallas comes before evaValasztva, and the frequency counts only
    // when neither holds. If nothing matches, 24005 is still written, with an empty value.
    if (visszaigenyles) {
        QString ok;
        if (a.idoszak.utbevallas) {
            ok = u"D"_s;
        } else if (a.idoszak.evaValasztva()) {
            ok = u"E"_s;
        } else if (a.idoszak.gyakorisag == Havi) {
            ok = u"A"_s;
        } else if (a.idoszak.gyakorisag == Negyedeves) {
            ok = u"B"_s;
        } else if (a.idoszak.gyakorisag == Eves) {
            ok = u"C"_s;
        }
        l.sor(u"24005"_s, ok, u"Visszaigénylés oka"_s);
        const QString bank = u"Visszaigénylés, "_s;
        if (b.csoport == BelfoldBank) {
            // The account is split by position once the hyphens are out: the first 8 characters go
            // to 23988 and up to 16 more to 23989. A 16-digit number gives 8 and 8, a 24-digit one
            // 8 and 16. Without an account the bank's name is left out too.
            const QString szla = common::KotojelTorles(b.bankszla);
            if (!szla.isEmpty()) {
                l.mezoSorAdd(u"23988"_s, szla.mid(0, 8), bank + u"Bankszámlaszám"_s + beall);
                l.mezoSorAdd(u"23989"_s, szla.mid(8, 16), bank + u"Bankszámlaszám"_s + beall);
                l.mezoSorAdd(u"23990"_s, b.bank, bank + u"Bank neve"_s + beall);
            }
        } else if (b.csoport == Postai) {
            l.mezoSorAdd(u"23991"_s, b.irsz, bank + u"Irányítószám"_s + beall);
            l.mezoSorAdd(u"23992"_s, b.varos, bank + u"Város"_s + beall);
            l.mezoSorAdd(u"23993"_s, b.cim, bank + u"Cím"_s + beall);
        } else if (b.csoport == KulfoldBank) {
            l.mezoSorAdd(u"23994"_s, b.kulfTulaj, bank + u"Számlatulajdonos neve"_s + beall);
            l.mezoSorAdd(u"23995"_s, IgenJel(b.iban), bank + u"IBAN formátum"_s + beall);
            l.mezoSorAdd(u"23996"_s, b.swift, bank + u"SWIFT-kód"_s + beall);
            l.mezoSorAdd(u"23997"_s, b.kulfBankszla, bank + u"Bankszámlaszám"_s + beall);
            l.mezoSorAdd(u"23998"_s, b.orszagkod, bank + u"Országkód"_s + beall);
            l.mezoSorAdd(u"23999"_s, b.devizanem, bank + u"Devizanem"_s + beall);
            l.mezoSorAdd(u"24000"_s, b.kulfBank, bank + u"Bank neve"_s + beall);
            l.mezoSorAdd(u"24001"_s, b.kulfBankCim, bank + u"Bank címe"_s + beall);
        }
    }

    // impidnetto and impidafa are the target field numbers of a row. A row comes back when at
    // least one of its amounts is non-zero and has a target, so the loop must still test each side
    // by itself.
    QSqlQuery q = db::exec(db,
                           u"select id, netto, afa, impidnetto, impidafa, parancs1 from tempabev "
                           "where ((impidnetto > 0 and netto <> 0 and netto is not null) "
                           "or (impidafa > 0 and afa <> 0 and afa is not null)) order by sorrend, id"_s);
    const QString sorForras = u"ÁFA bevallás sora"_s;
    while (q.next()) {
        const int id = q.value(0).toInt();
        const Money netto = penz(q.value(1));
        const Money afa = penz(q.value(2));
        const int impNetto = q.value(3).toInt();
        const int impAfa = q.value(4).toInt();
        const QString parancs = q.value(5).toString();
        // Remembers whether the base went out, because a zero VAT is worth writing only beside it.
        bool nettoIrva = false;
        if (impNetto >= 1 && !netto.isZero()) {
            l.sor(QString::number(impNetto), szam(Kerekites0(netto)), sorForras);
            nettoIrva = true;
        }
        if (impAfa > 0) {
            if (!afa.isZero()) {
                l.sor(QString::number(impAfa), szam(Kerekites0(afa)), sorForras);
                // The value of 29027 is the sum of corrections that XmlIras collects while it
                // writes the partner sheets, so a placeholder goes in now. The flag tells lanc to
                // collect that sum.
                if (parancs.contains(u"LEVAFAMINKORREKCIO"_s, Qt::CaseInsensitive) && uj) {
                    lista.levonasKorrekcio = true;
                    l.sor(u"29027"_s, KorrekcioHelyorzo, sorForras);
                }
            } else if (nettoIrva) {
                // A base with zero or null VAT gets an explicit 0: a row with base 1000 and no VAT
                // writes 1000 and 0.
                l.sor(QString::number(impAfa), u"0"_s, sorForras);
            }
        }
        // Such a row also reports how many different invoices stand behind it. The target field
        // number is part of the command text, after the underscore, and a count of zero writes
        // nothing.
        if (parancs.contains(u"MGFELARDB"_s, Qt::CaseInsensitive)) {
            const int darab = db::scalar(db,
                                         u"select count(distinct szamlaid) from tempabevgyujto "
                                         "where szamlaid > 0 and abevsorid = ?"_s,
                                         {id})
                                  .toInt();
            if (darab > 0) {
                l.sor(common::KarakterUtan(parancs, u'_').trimmed(), szam(darab), sorForras);
            }
        }
    }

    // The newer forms repeat the reverse-charge share of four VAT fields in a summary. These
    // totals are in thousands, unlike the rows above: 1234500 is written as 1235.
    if (uj) {
        QSqlQuery f =
            db::exec(db,
                     u"select ab.impidafa, sum(tmp.afa) sumafa from tempabevgyujto tmp, abevafa ab, afakulcs a "
                     "where tmp.abevsorid = ab.id and tmp.afakod = a.id and a.fordafa = 'T' "
                     "and ab.impidafa in (17124, 7966, 17119, 7972) "
                     "group by ab.impidafa order by ab.impidafa"_s);
        // The keys must match the numbers in the query's list; a number without an entry here
        // would give an empty field id.
        static const QHash<int, QString> osszesito = {
            {17124, u"29025"_s}, {7966, u"29023"_s}, {17119, u"29024"_s}, {7972, u"29026"_s}};
        while (f.next()) {
            l.sor(osszesito.value(f.value(0).toInt()),
                  szam(Kerekites0(penz(f.value(1)), 1000)),
                  u"Fordított adózás összesítője"_s);
        }
    }
    return lista;
}

namespace {

// ImpFajl overwrites the second entry by its index, so the line count must stay in that place.
QList<QString> fejlecSorok(const MezoLista& lista)
{
    return {u"$ny_azon="_s + lista.nyomtatvany, u"$sorok_száma=0"_s, u"$d_lapok_száma=0"_s, u"$info="_s};
}

} // namespace

// Stops at the first field that cannot be encoded and returns a message without bytes, so no
// partial file can be saved.
FajlTartalom ImpFajl(const MezoLista& lista)
{
    QList<QString> sorok = fejlecSorok(lista);
    // The count includes the header: 10 fields and 4 header lines give 14.
    sorok[1] = u"$sorok_száma="_s + QString::number(sorok.size() + lista.sorok.size());
    QList<QByteArray> bajtok;
    for (const QString& s : sorok) {
        QByteArray b;
        Windows1250(s, b);
        bajtok.append(b);
    }
    for (const MezoSor& m : lista.sorok) {
        QByteArray b;
        qsizetype rossz = -1;
        if (!Windows1250(m.azon + u'=' + m.ertek, b, &rossz)) {
            const QString line = m.azon + u'=' + m.ertek;
            // A character outside the basic plane takes two UTF-16 units. Showing both keeps the
            // message from displaying half a character.
            const QChar c = line.at(rossz);
            const QString karakter = c.isHighSurrogate() && rossz + 1 < line.size() ? line.mid(rossz, 2) : QString(c);
            return {{},
                    u"Az ÁNYK import fájl %1 mezőjébe kerülő „%2” érték (%3) olyan karaktert („%4”) tartalmaz, "
                    "amely az import fájl kódlapján (Windows-1250) nem írható le!\rJavítsa az adatot, majd készítse el "
                    "újra a feladás fájlt!"_s.arg(m.azon, m.ertek, m.forras, karakter)};
        }
        bajtok.append(b);
    }
    return {CrLfSorok(bajtok), {}};
}

namespace {

// Filled by two queries. mLapok sets every member, while lanc leaves the partner's id, name and
// tax number and the two VAT dates at their defaults, so code that handles chain elements must not
// rely on those.
struct MSzamla
{
    int id = 0;
    int ugyfelid = 0;
    QString szlanev;
    QString adoszam;
    QString bizonylatszam;
    QString elozmenyszla;
    QDate kelt;
    QDate teljesites;
    QDate afaesed;
    QDate firstafaesed;
    Money afa;
    Money brutto;
    Money mnetto;
};

// kulcs stays empty when the line's VAT key gives no rate, which keeps that case apart from a real
// rate of 0.
struct SzamlaTetel
{
    Money netto;
    Money afa;
    QString megjegyzes;
    QString jogcim;
    std::optional<double> kulcs;
};

// The VAT of an invoice's lines by the three rates, and what an advance deduction took.
struct KulcsOsszegek
{
    Money afa[3];
    // A part of afa, not an addition to it: an advance line is counted in both, so subtracting
    // this one gives the VAT without the advance.
    Money elolegAfaKulcs[3];
    Money elolegNetto;
    Money elolegAfa;
    bool eloleg = false;
};

// Gives the slot 0, 1 or 2 for the rates 5, 18 and 27, and -1 for any other rate or none. The rate
// is compared in hundredths as an integer; the small push away from zero before truncation keeps a
// double such as 2699.99999999 from falling to 2699.
int kulcsHely(const std::optional<double>& kulcs)
{
    if (!kulcs) {
        return -1;
    }
    const double v = common::Kerekites(2, *kulcs) * 100;
    switch (qint64(std::trunc(v + (v < 0 ? -1e-7 : 1e-7)))) {
    case 500:
        return 0;
    case 1800:
        return 1;
    case 2700:
        return 2;
    default:
        return -1;
    }
}

// Sums the VAT of the lines by rate. With elolegSzabaly on, it also gathers the lines that deduct
// an advance.
KulcsOsszegek kulcsOsszegek(const QList<SzamlaTetel>& tetelek, bool elolegSzabaly)
{
    KulcsOsszegek k;
    for (const SzamlaTetel& t : tetelek) {
        const int h = kulcsHely(t.kulcs);
        if (h >= 0) {
            k.afa[h] += t.afa;
        }
        // An advance deduction must have both a negative base and a negative VAT; the wording
        // alone is not enough, since the advance invoice itself uses the same word with positive
        // amounts.
        if (!elolegSzabaly || !(t.netto < Money()) || !(t.afa < Money())) {
            continue;
        }
        // The word may stand in the remark or in the posting title, in any letter case, with or
        // without the accent.
        const QString szoveg = (t.megjegyzes + u' ' + t.jogcim).toUpper();
        if (szoveg.contains(u"ELŐLEG"_s) || szoveg.contains(u"ELOLEG"_s)) {
            k.eloleg = true;
            k.elolegNetto += t.netto;
            k.elolegAfa += t.afa;
            if (h >= 0) {
                k.elolegAfaKulcs[h] += t.afa;
            }
        }
    }
    return k;
}

// Drops the fraction towards zero, so 0.99 and -0.99 count as zero and 1.00 does not.
bool egeszNemNulla(Money m)
{
    return m.units() / 10000 != 0;
}

// One sheet of the M sheets or the reverse-charge sheets: its page and row.
struct Lap
{
    QString kod;
    int oldal = 1;
    int sor = 0;

    void kezdet()
    {
        oldal = 1;
        sor = 0;
    }
    // Call this before writing the cells of a row: sor starts at 0, so the first call gives row 1.
    // A page holds 36 rows, and the 37th call moves to row 1 of the next page.
    void kovetkezo()
    {
        if (++sor > 36) {
            sor = 1;
            ++oldal;
        }
    }
    // Sheet 0B, page 1, row 3 and column AA give 0B0001C0003AA.
    QString cella(const QString& oszlop) const
    {
        return kod + NegyjegyuSorszam(oldal) + u'C' + NegyjegyuSorszam(sor) + oszlop;
    }
    // The rate cells of the 2025 form: a running number of four fields a row.
    QString c5(int eltolas) const
    {
        // With offset 8, row 1 gives number 12 and row 2 gives 16, so on sheet 0B the first cell
        // is 0B0001C50012A.
        return kod + NegyjegyuSorszam(oldal) + u"C5"_s + NegyjegyuSorszam(sor * 4 + eltolas) + u'A';
    }
};

// Writes one XML file and is meant for one call of iras, since its sums, caches and sheet
// positions are not reset. m_xml is the document itself; m_fej holds the header of the current
// partner form until that form has a first cell. The return data and the field list are held by
// reference and must outlive the object.
class XmlIras
{
public:
    // m_x is the divisor of the partner sheet amounts: whole units for the years 25 and 26,
    // thousands for the others.
    XmlIras(const QSqlDatabase& db, const FeladasAdatok& a, const MezoLista& lista)
        : m_db(db)
        , m_a(a)
        , m_lista(lista)
        , m_ev(formaEv(lista.nyomtatvany))
        , m_x(m_ev == 25 || m_ev == 26 ? 1 : 1000)
        , m_xml(XmlKodlap::Windows1250)
        , m_fej(XmlKodlap::Windows1250)
    {}

    FajlTartalom iras(const MezoTerkep& terkep);

private:
    QString ceg(const QString& key) const { return common::CegBeallitasOlvas(m_db, key, QString()); }
    // Shared by the main form and the partner headers. It needs the two tax identifiers, which
    // iras sets before anything is written.
    void adozo(XmlSorIro& x) const
    {
        x.nyit(6, u"adozo"_s);
        x.elem(8, u"nev"_s, m_a.cegnev);
        x.elem(8, u"adoszam"_s, m_adoszam);
        x.elem(8, u"adoazonosito"_s, m_adoazonosito);
        x.zar(6, u"adozo"_s);
    }
    void idoszak(XmlSorIro& x) const
    {
        x.nyit(6, u"idoszak"_s);
        x.elem(8, u"tol"_s, AnykDatum(m_a.idoszak.datumtol));
        x.elem(8, u"ig"_s, AnykDatum(m_a.idoszak.datumig));
        x.zar(6, u"idoszak"_s);
    }
    void mezo(XmlSorIro& x, const QString& eazon, const QString& ertek) const
    {
        x.elem(6, u"mezo"_s, ertek, {{u"eazon"_s, eazon}});
    }
    // For partner sheets only: it brings in the pending partner header. The reverse-charge sheets
    // belong to the main form and therefore call mezo directly.
    void cella(const Lap& lap, const QString& oszlop, const QString& ertek)
    {
        partnerKezdes();
        mezo(m_xml, lap.cella(oszlop), ertek);
    }
    void cellaKod(const QString& kod, const QString& ertek)
    {
        partnerKezdes();
        mezo(m_xml, kod, ertek);
    }
    // Delays the header until a cell is really written. A partner can end up with no rows, because
    // an invoice was due earlier or a chain stays below the threshold, and then gets no empty
    // form.
    void partnerKezdes()
    {
        if (!m_partnerIrt) {
            m_xml.hozzafuz(m_fej);
            m_partnerIrt = true;
        }
    }
    void forditottLapok();
    std::optional<QString> mLapok();
    // Closes the two elements that partnerFej left open, but only if the header reached the
    // document; otherwise the closing tags would have no opening ones.
    void partnerZaras()
    {
        if (m_partnerIrt) {
            m_xml.zar(4, u"mezok"_s);
            m_xml.zar(2, u"nyomtatvany"_s);
        }
        m_partnerIrt = false;
    }
    void partnerFej(const MSzamla& s);
    void elozmenyNelkul(const MSzamla& s);
    void lanc(const MSzamla& s);
    void kulcsCellak(const Lap& lap, const Money (&osszegek)[3], bool lancban, const Money* levonva = nullptr);
    const QList<SzamlaTetel>& tetelek(int szamla);
    void tetelOlvasas(const QString& feltetel, const QVariantList& ertekek);

    QSqlDatabase m_db;
    const FeladasAdatok& m_a;
    const MezoLista& m_lista;
    // Must stay declared before m_x, whose starting value is computed from it: members are
    // initialised in the order of declaration.
    int m_ev;
    qint64 m_x;
    QString m_adoszam;
    QString m_adoazonosito;
    XmlSorIro m_xml;
    XmlSorIro m_fej;
    QList<std::pair<int, QString>> m_korrekcioSorok; // line and field code of each 29027
    bool m_partnerIrt = false;
    Lap m_elso;
    Lap m_masodik;
    // Invoices already handled in a correction chain of the current partner; emptied when the
    // partner changes.
    QList<int> m_feldolgozott;
    // The invoices selected for this return, across partners. In a chain they are the ones marked
    // KT.
    QSet<int> m_foSzamlak;
    // Invoice lines by invoice id. An entry with an empty list means the invoice was looked up and
    // has no lines.
    QHash<int, QList<SzamlaTetel>> m_tetelek;
    // Sum of negative VAT corrections over all partners, kept with its sign until iras writes its
    // absolute value.
    Money m_korrekcio;
    int m_kuszob = 0;
};

// Appends the lines to the cache, so reading an invoice twice would double them; callers therefore
// ask only for invoices that have no entry yet. The condition is put into the SQL as text and must
// come from fixed strings, with the values bound. An invoice without lines gets no entry here.
void XmlIras::tetelOlvasas(const QString& feltetel, const QVariantList& ertekek)
{
    QSqlQuery q = db::exec(m_db,
                           u"select szt.fejid, szt.netto, szt.afa, szt.megjegyzes, "
                           "(select j.megnevezes from jogcimek j where j.id = szt.jogcimkod) jogcimmegnevezes, "
                           "(select a.kulcs from afakulcs a where a.id = szt.afakod) afakulcsszazalek "
                           "from szamlatetel szt where "_s
                               + feltetel + u" order by szt.fejid, szt.id"_s,
                           ertekek);
    while (q.next()) {
        SzamlaTetel t;
        t.netto = penz(q.value(1));
        t.afa = penz(q.value(2));
        t.megjegyzes = q.value(3).toString();
        t.jogcim = q.value(4).toString();
        if (!q.value(5).isNull()) {
            t.kulcs = q.value(5).toDouble();
        }
        m_tetelek[q.value(0).toInt()].append(t);
    }
}

// Reads an invoice on first use. The insert stores an entry even when no lines were found, which
// saves a second query. The reference points into the hash, so use it before anything else is
// added to the cache.
const QList<SzamlaTetel>& XmlIras::tetelek(int szamla)
{
    auto it = m_tetelek.find(szamla);
    if (it == m_tetelek.end()) {
        tetelOlvasas(u"szt.fejid = ?"_s, {szamla});
        it = m_tetelek.insert(szamla, m_tetelek.value(szamla));
    }
    return it.value();
}

// Writes domestic reverse-charge items as extra cells of the main form, so it must run while the
// main form's mezok element is still open. The query result is copied to a list because each of
// the two sheets goes through it once.
void XmlIras::forditottLapok()
{
    QSqlQuery q = db::exec(m_db,
                           u"select tmp.vtsz, tmp.mennyiseg, tmp.netto, tmp.teljesites, u.adoszam, u.szlaorszag, "
                           "a.bevallsor, v.xmlmegnevezes from tempabevgyujto tmp, ugyfel u, abevafa a, vtszjegyzek v "
                           "where tmp.abevsorid = a.id and v.vtsz = tmp.vtsz and tmp.ugyfelid = u.id "
                           "and length(rtrim(u.adoszam)) >= 8 "
                           "and a.bevallsor in ('100a', '100b', '101a', '101b', '102', '103') "
                           "order by a.bevallsor, u.adoszam, tmp.teljesites, tmp.id"_s);
    struct Tetel
    {
        QString vtsz;
        QVariant mennyiseg;
        Money netto;
        QDate teljesites;
        QString adoszam;
        QString orszag;
        QString bevallsor;
        QString megnevezes;
    };
    QList<Tetel> tetelek;
    while (q.next()) {
        tetelek.append({q.value(0).toString(),
                        q.value(1),
                        penz(q.value(2)),
                        q.value(3).toDate(),
                        q.value(4).toString(),
                        q.value(5).toString(),
                        q.value(6).toString().toUpper(),
                        q.value(7).toString()});
    }
    // Each sheet takes three return lines and starts again at page 1. The line codes were put in
    // upper case while reading, so that 100a in the table matches 100A here.
    for (const auto& [kod, sorok] : {std::pair{u"0L"_s, QStringList{u"100A"_s, u"100B"_s, u"102"_s}},
                                     std::pair{u"0M"_s, QStringList{u"101A"_s, u"101B"_s, u"103"_s}}}) {
        Lap lap{kod};
        for (const Tetel& t : tetelek) {
            // The filter comes before kovetkezo, so a skipped item leaves no empty row on the
            // sheet.
            if (!sorok.contains(t.bevallsor) || !TNavUnit::IsMagyarAdoszam(t.adoszam, t.orszag)) {
                continue;
            }
            lap.kovetkezo();
            mezo(m_xml, lap.cella(u"AA"_s), t.adoszam);
            mezo(m_xml, lap.cella(u"BA"_s), AnykDatum(t.teljesites));
            mezo(m_xml, lap.cella(u"CA"_s), t.megnevezes);
            if (t.vtsz.trimmed().toUpper() != u"GÁZ"_s) {
                mezo(m_xml, lap.cella(u"DA"_s), t.vtsz);
            }
            const double m = t.mennyiseg.toDouble();
            // A quantity that is null or zero to six decimals is written as NY: 0.0000004 becomes
            // 0 after the multiplication and truncation.
            mezo(m_xml,
                 lap.cella(u"EA"_s),
                 qint64(std::trunc(m * 1000000)) != 0 ? szam(qint64(common::EgeszreKerekites(m))) : u"NY"_s);
            mezo(m_xml, lap.cella(u"FA"_s), szam(Kerekites0(t.netto, m_ev >= 25 ? 1 : 1000)));
        }
    }
}

// Prepares the header in m_fej and leaves the document untouched. The buffer is cleared first, as
// the previous partner's header may still be in it unused. nyomtatvany and mezok stay open for the
// cells that follow.
void XmlIras::partnerFej(const MSzamla& s)
{
    m_fej.torol();
    m_fej.nyit(2, u"nyomtatvany"_s);
    m_fej.nyit(4, u"nyomtatvanyinformacio"_s);
    // The partner form shares the first four characters of the main form: 2565A gives 2565M.
    m_fej.elem(6, u"nyomtatvanyazonosito"_s, m_lista.nyomtatvany.left(4) + u'M');
    adozo(m_fej);
    const QString partnerAdoszam = common::KotojelTorles(s.adoszam).left(8).trimmed();
    m_fej.nyit(6, u"albizonylatazonositas"_s);
    m_fej.elem(8, u"megnevezes"_s, s.szlanev);
    m_fej.elem(8, u"azonosito"_s, partnerAdoszam);
    m_fej.zar(6, u"albizonylatazonositas"_s);
    idoszak(m_fej);
    m_fej.zar(4, u"nyomtatvanyinformacio"_s);
    m_fej.nyit(4, u"mezok"_s);
    mezo(m_fej, u"0A0001C001A"_s, m_adoszam);
    mezo(m_fej, u"0A0001C002A"_s, m_adoazonosito);
    // The same cell code means different things by year: 0A0001C005A holds the partner's tax
    // number from year 21 on and the company's name before that.
    if (m_ev >= 21) {
        mezo(m_fej, u"0A0001C004A"_s, m_a.cegnev);
        mezo(m_fej, u"0A0001C005A"_s, partnerAdoszam);
        mezo(m_fej, u"0A0001C006A"_s, s.szlanev);
    } else {
        mezo(m_fej, u"0A0001C005A"_s, m_a.cegnev);
        mezo(m_fej, u"0A0001C006A"_s, partnerAdoszam);
        mezo(m_fej, u"0A0001C008A"_s, s.szlanev);
    }
    mezo(m_fej, u"0A0001D001A"_s, AnykDatum(m_a.idoszak.datumtol));
    mezo(m_fej, u"0A0001D002A"_s, AnykDatum(m_a.idoszak.datumig));
}

// Writes the VAT of a row by rate. lancban chooses the cell positions of the chain sheet over
// those of the plain sheet. With levonva, the amounts in it are subtracted first, and rates
// without a deduction get no cell.
void XmlIras::kulcsCellak(const Lap& lap, const Money (&osszegek)[3], bool lancban, const Money* levonva)
{
    static const char16_t* oszlopok[2][3] = {{u"FA", u"GA", u"HA"}, {u"HA", u"IA", u"JA"}};
    static const int eltolasok[2][3] = {{8, 9, 10}, {156, 157, 158}};
    for (int h = 0; h < 3; ++h) {
        // The deduction decides here, not the result. If the lines sum to 2700 and include an
        // advance of -2700, the cell shows 2700 - (-2700) = 5400.
        if (levonva && !egeszNemNulla(levonva[h])) {
            continue;
        }
        const Money ertek = levonva ? osszegek[h] - levonva[h] : osszegek[h];
        if (!levonva && !egeszNemNulla(osszegek[h])) {
            continue;
        }
        const QString v = szam(Kerekites0(ertek, m_x));
        // Year 26 has lettered columns in the row itself, while the other caller year uses the
        // running C5 numbers.
        if (m_ev == 26) {
            cella(lap, QString::fromUtf16(oszlopok[lancban][h]), v);
        } else {
            cellaKod(lap.c5(eltolasok[lancban][h]), v);
        }
    }
}

// Writes an invoice that corrects nothing to the first sheet: one row, or two when it deducts an
// advance.
void XmlIras::elozmenyNelkul(const MSzamla& s)
{
    // An invoice whose first posting fell due before this period stays off the sheet. The return
    // comes before kovetkezo, so no row number is used up.
    if (KorabbanEsedekes(s.firstafaesed, s.afaesed, m_a.idoszak.datumtol)) {
        return;
    }
    m_elso.kovetkezo();
    cella(m_elso, u"AA"_s, s.bizonylatszam);
    cella(m_elso, u"BA"_s, AnykDatum(s.teljesites));
    cella(m_elso, u"CA"_s, szam(Kerekites0(s.mnetto, m_x)));
    cella(m_elso, u"DA"_s, szam(Kerekites0(s.brutto - s.mnetto, m_x)));
    const KulcsOsszegek k = kulcsOsszegek(tetelek(s.id), true);
    const bool kulcsos = m_ev == 25 || m_ev == 26;
    if (kulcsos) {
        kulcsCellak(m_elso, k.afa, false);
    }
    // The gross must be at least 0.01 in size, since units are ten-thousandths. The row already
    // written shows the invoice as it stands, and the second one shows it without the advance.
    if (k.eloleg && s.brutto.units() / 100 != 0) {
        if (m_ev >= 21) {
            cella(m_elso, u"EA"_s, u"KÜL"_s);
        }
        // The marker above must be written before this step, because a cell's address depends on
        // the current row.
        m_elso.kovetkezo();
        cella(m_elso, u"AA"_s, s.bizonylatszam);
        cella(m_elso, u"BA"_s, AnykDatum(s.teljesites));
        // The advance is negative, so subtracting it raises the amount: a base of 50 with an
        // advance of -50 gives 100.
        cella(m_elso, u"CA"_s, szam(Kerekites0(s.mnetto - k.elolegNetto, m_x)));
        cella(m_elso, u"DA"_s, szam(Kerekites0(s.brutto - s.mnetto - k.elolegAfa, m_x)));
        if (m_ev >= 21) {
            cella(m_elso, u"EA"_s, u"V"_s);
        }
        if (kulcsos) {
            kulcsCellak(m_elso, k.afa, false, k.elolegAfaKulcs);
        }
    }
}

// Writes a correction together with the original it refers to and the supplier's other corrections
// of that original. The first invoice of a chain writes all of it, and the later ones return at
// once because their ids are in m_feldolgozott.
void XmlIras::lanc(const MSzamla& s)
{
    if (m_feldolgozott.contains(s.id)) {
        return;
    }
    QString sql = u"select sz.id, sz.bizonylatszam, sz.elozmenyszla, sz.kelt, sz.teljesites, sz.afa, sz.brutto, "
                  "sz.mnetto from szamla sz where sz.tipus = 'B' and sz.ugyfelid = ? "_s;
    QVariantList v{s.ugyfelid};
    if (!m_feldolgozott.isEmpty()) {
        QStringList ids;
        for (int id : m_feldolgozott) {
            ids << QString::number(id);
        }
        // The ids travel as one bound text such as {12,15}, which the server casts to an integer
        // array, so the number of placeholders does not depend on the number of ids.
        sql += u"and not (sz.id = any (?::integer[])) "_s;
        v << u"{"_s + ids.join(u',') + u"}"_s;
    }
    // An invoice belongs to the chain when its own VAT date or its first posting's date is no
    // later than the end of the period. Null posting dates sort first, so a single undated posting
    // makes the second test fail. The final order puts invoices without a predecessor in front,
    // which the check of the first element relies on.
    sql += u"and ((sz.afaesed <= ?) or ((select k.afaesed from konyveles k where k.szamlaid = sz.id "
           "order by k.afaesed nulls first limit 1) <= ?)) "
           "and ((sz.bizonylatszam = ?) or ((sz.elozmenyszla = ?) and (sz.afa <> 0))) "
           "order by sz.elozmenyszla nulls first, sz.kelt, sz.id"_s;
    v << m_a.idoszak.datumig << m_a.idoszak.datumig << s.elozmenyszla << s.elozmenyszla;
    QSqlQuery q = db::exec(m_db, sql, v);
    QList<MSzamla> elemek;
    while (q.next()) {
        MSzamla e;
        e.id = q.value(0).toInt();
        e.bizonylatszam = q.value(1).toString();
        e.elozmenyszla = q.value(2).toString();
        e.kelt = q.value(3).toDate();
        e.teljesites = q.value(4).toDate();
        e.afa = penz(q.value(5));
        e.brutto = penz(q.value(6));
        e.mnetto = penz(q.value(7));
        elemek.append(e);
    }
    // The running VAT total has to reach the threshold at some point; a later credit does not undo
    // it. With 100000, the amounts 120000 and -50000 pass, because the first partial sum is
    // enough. Both sides are compared in hundredths. A threshold of 0 skips the test.
    if (m_kuszob > 0) {
        Money futo;
        bool elerte = false;
        for (const MSzamla& e : elemek) {
            futo += e.afa;
            if (futo.units() / 100 >= qint64(m_kuszob) * 100) {
                elerte = true;
                break;
            }
        }
        if (!elerte) {
            return;
        }
    }
    // The check below reads the first element, which an empty list does not have.
    if (elemek.isEmpty()) {
        return;
    }
    const QString elozmeny = s.elozmenyszla.toUpper();
    // When the chain does not begin with the original, for example because it is not on record, a
    // row with just its number and the mark E stands in for it, so the corrections have something
    // to refer to.
    if (elemek.first().bizonylatszam.toUpper() != elozmeny) {
        m_masodik.kovetkezo();
        cella(m_masodik, u"AA"_s, s.elozmenyszla);
        cella(m_masodik, u"BA"_s, u"E"_s);
    }
    const bool kulcsos = m_ev == 25 || m_ev == 26;
    // Loads the lines of the chain's unread invoices in one query; otherwise tetelek would run one
    // for each invoice.
    if (kulcsos) {
        QStringList hianyzik;
        for (const MSzamla& e : elemek) {
            if (!m_tetelek.contains(e.id)) {
                hianyzik << QString::number(e.id);
            }
        }
        if (!hianyzik.isEmpty()) {
            tetelOlvasas(u"szt.fejid = any (?::integer[])"_s, {u"{"_s + hianyzik.join(u',') + u"}"_s});
        }
    }
    for (const MSzamla& e : elemek) {
        // Recorded before the mark is chosen, so an invoice that gets no row also counts as
        // handled.
        m_feldolgozott.append(e.id);
        // E is the original and KT an invoice selected for this return. Others get K up to year
        // 20; later forms leave them out.
        QString jel;
        if (e.bizonylatszam.toUpper() == elozmeny) {
            jel = u"E"_s;
        } else if (m_foSzamlak.contains(e.id)) {
            jel = u"KT"_s;
        } else if (m_ev <= 20) {
            jel = u"K"_s;
        }
        if (jel.isEmpty()) {
            continue;
        }
        m_masodik.kovetkezo();
        cella(m_masodik, u"AA"_s, e.bizonylatszam);
        cella(m_masodik, u"BA"_s, jel);
        // The original has no predecessor to name, so this column is for corrections.
        if (jel != u"E"_s) {
            cella(m_masodik, u"CA"_s, e.elozmenyszla);
        }
        cella(m_masodik, u"DA"_s, AnykDatum(e.kelt));
        cella(m_masodik, u"EA"_s, AnykDatum(e.teljesites));
        cella(m_masodik, u"FA"_s, szam(Kerekites0(e.mnetto, m_x)));
        cella(m_masodik, u"GA"_s, szam(Kerekites0(e.brutto - e.mnetto, m_x)));
        if (kulcsos) {
            kulcsCellak(m_masodik, kulcsOsszegek(tetelek(e.id), false).afa, true);
        }
        // Only corrections of this return that lower the VAT count towards 29027: -27000 and +5000
        // add just -27000. Without the placeholder in the list there is no field to fill, so
        // nothing is summed.
        if (m_lista.levonasKorrekcio && jel == u"KT"_s && e.brutto - e.mnetto < Money()) {
            m_korrekcio += e.brutto - e.mnetto;
        }
    }
}

// Writes one form per partner after the main form. Gives an error text, or nullopt when it
// succeeds or there is nothing to write. Invoices are read and checked before the first partner
// form is started.
std::optional<QString> XmlIras::mLapok()
{
    m_kuszob = MSzamlaKuszob(m_a.idoszak.datumtol, m_a.idoszak.datumig);
    // Used by both the invoice query and the line query, so that they cover the same invoices.
    // Each use has one placeholder for the threshold. With threshold 0 the comparison is strict,
    // which keeps out invoices without VAT. Corrections come in with any non-zero VAT, since lanc
    // judges the chain as a whole.
    const QString feltetel =
        u"from szamla sz left join ugyfel u on u.id = sz.ugyfelid where sz.tipus = 'B' "
        "and ((sz.afa %1 ? and nullif(btrim(sz.elozmenyszla), '') is null) "
        "or (nullif(btrim(sz.elozmenyszla), '') is not null and sz.afa <> 0)) "
        "and sz.id in (select tmp.szamlaid from tempabevgyujto tmp where tmp.tipus = 'B' "
        "and (tmp.korrekciokell = 'FULLSZLA' or tmp.korrekciokell = 'KIEGY' or tmp.korrekciokell like 'RESZSZLA%') "
        "and tmp.afakod not in (select id from afakulcs where fordafa = 'T')) "_s.arg(m_kuszob > 0 ? u">="_s : u">"_s);
    // The order by partner is required: the loop below opens a new form whenever the partner id
    // changes, so mixed rows would split a partner over several forms. A blank predecessor number
    // is turned into null and then reads as empty text.
    QSqlQuery q = db::exec(m_db,
                           u"select sz.id, sz.ugyfelid, u.szlanev, u.adoszam, sz.bizonylatszam, "
                           "nullif(btrim(sz.elozmenyszla), ''), sz.kelt, sz.teljesites, sz.afaesed, sz.afa, sz.brutto, "
                           "sz.mnetto, (select k.afaesed from konyveles k where k.tipus = 'B' and k.szamlaid = sz.id "
                           "order by k.afaesed nulls first limit 1) as firstafaesed "_s
                               + feltetel + u"order by sz.ugyfelid, sz.bizonylatszam, sz.id"_s,
                           {m_kuszob});
    QList<MSzamla> szamlak;
    while (q.next()) {
        MSzamla s;
        s.id = q.value(0).toInt();
        s.ugyfelid = q.value(1).toInt();
        s.szlanev = q.value(2).toString();
        s.adoszam = q.value(3).toString();
        s.bizonylatszam = q.value(4).toString();
        s.elozmenyszla = q.value(5).toString();
        s.kelt = q.value(6).toDate();
        s.teljesites = q.value(7).toDate();
        s.afaesed = q.value(8).toDate();
        s.afa = penz(q.value(9));
        s.brutto = penz(q.value(10));
        s.mnetto = penz(q.value(11));
        s.firstafaesed = q.value(12).toDate();
        // The name goes into the form header, so one that is too long stops the export here. The
        // message shows the first 60 characters, enough to find the partner.
        if (s.szlanev.size() > 150) {
            return u"A(z) „%1” partner neve 150 karakternél hosszabb, így nem írható az ÁNYK import fájl M lapjára "
                   "(%2 bizonylatszámú bejövő számla)!\rRövidítse a partner nevét, majd készítse el újra a feladás "
                   "fájlt!"_s.arg(s.szlanev.left(60) + u"…"_s, s.bizonylatszam);
        }
        m_foSzamlak.insert(s.id);
        szamlak.append(s);
    }
    if (szamlak.isEmpty()) {
        return std::nullopt;
    }
    // The lines of every invoice of the sheets in one read.
    tetelOlvasas(u"szt.fejid in (select sz.id "_s + feltetel + u")"_s, {m_kuszob});
    // The query gives nothing for invoices without lines. An empty entry marks them as read and
    // saves a query for each one later.
    for (const MSzamla& s : szamlak) {
        if (!m_tetelek.contains(s.id)) {
            m_tetelek.insert(s.id, {});
        }
    }
    // Year 18 has these two sheets under other codes; the row logic is the same.
    const bool regiLapok = m_ev == 18;
    m_elso.kod = regiLapok ? u"0D"_s : u"0B"_s;
    m_masodik.kod = regiLapok ? u"0E"_s : u"0C"_s;
    int partner = -1;
    for (const MSzamla& s : szamlak) {
        // Order matters: the previous form is closed while m_partnerIrt still belongs to it, then
        // positions and handled ids are reset, and then the new header is prepared.
        if (partner != s.ugyfelid || partner == -1) {
            partnerZaras();
            partner = s.ugyfelid;
            m_elso.kezdet();
            m_masodik.kezdet();
            m_feldolgozott.clear();
            partnerFej(s);
        }
        if (s.elozmenyszla.isEmpty()) {
            elozmenyNelkul(s);
        } else {
            lanc(s);
        }
    }
    // The loop closes a form only when the next partner comes, so the last one is closed here.
    partnerZaras();
    return std::nullopt;
}

// Checks the company's identifiers and the field codes before writing anything, then writes the
// document from top to bottom.
FajlTartalom XmlIras::iras(const MezoTerkep& terkep)
{
    m_adoszam = common::KotojelTorles(ceg(u"CEG_ADOSZAM"_s));
    m_adoazonosito = ceg(u"CEG_ADOAZONOSITO"_s);
    // The patterns also accept an empty value, so a company without a tax number or tax identifier
    // is let through; a number of any other length stops the export.
    static const QRegularExpression adoszamMinta(u"^([0-9]{8}|[0-9]{11})?$"_s);
    static const QRegularExpression adoazonositoMinta(u"^([0-9]{10})?$"_s);
    if (!adoszamMinta.match(m_adoszam).hasMatch()) {
        return {{},
                u"A cég adószáma („%1”) nem 8 vagy 11 számjegyből áll, így nem írható az ÁNYK import fájlba!\r"
                "Javítsa a Beállítások ablak Cég adószáma és címe részén (Adószám), majd készítse el újra a feladás "
                "fájlt!"_s.arg(ceg(u"CEG_ADOSZAM"_s))};
    }
    if (!adoazonositoMinta.match(m_adoazonosito).hasMatch()) {
        return {{},
                u"A cég adóazonosító jele („%1”) nem 10 számjegyből áll, így nem írható az ÁNYK import fájlba!\r"
                "Javítsa a Beállítások ablak Cég adószáma és címe részén (Adóazonosító jel), majd készítse el újra a "
                "feladás fájlt!"_s.arg(m_adoazonosito)};
    }
    // Collects every unknown field once, so the user can complete the map file in one go. kodok
    // receives an entry for each field, even an empty one, because the writing loop pairs it with
    // the fields by index.
    QStringList hianyzik;
    QList<QString> kodok;
    for (const MezoSor& m : m_lista.sorok) {
        const QString kod = GetMezoAzon(m.azon, terkep);
        if (kod.isEmpty() && !hianyzik.contains(m.azon)) {
            hianyzik << m.azon;
        }
        kodok << kod;
    }
    if (!hianyzik.isEmpty()) {
        return {{},
                u"A(z) %1 nyomtatvány mezőazonosítóit tartalmazó fájl (%2) nem tartalmazza a bevallásba kerülő "
                "következő mezők kódját: %3.\rEgészítse ki a fájlt az ÁNYK nyomtatvány mezőleírása alapján, majd "
                "készítse el újra a feladás fájlt!"_s.arg(m_lista.nyomtatvany, terkep.fajl, hianyzik.join(u", "_s))};
    }

    m_xml.deklaracio();
    m_xml.nyit(0, u"nyomtatvanyok"_s, {{u"xmlns"_s, nyomtatvanyNevter}});
    m_xml.nyit(2, u"nyomtatvany"_s);
    m_xml.nyit(4, u"nyomtatvanyinformacio"_s);
    m_xml.elem(6, u"nyomtatvanyazonosito"_s, m_lista.nyomtatvany);
    adozo(m_xml);
    idoszak(m_xml);
    m_xml.zar(4, u"nyomtatvanyinformacio"_s);
    m_xml.nyit(4, u"mezok"_s);
    for (qsizetype i = 0; i < m_lista.sorok.size(); ++i) {
        const MezoSor& m = m_lista.sorok.at(i);
        mezo(m_xml, kodok.at(i), m.ertek);
        // Keeps the line's position for the later replacement. It stays valid because the document
        // only grows at its end from here on.
        if (m.azon == u"29027"_s && m.ertek == KorrekcioHelyorzo) {
            m_korrekcioSorok.append({m_xml.sorokSzama() - 1, kodok.at(i)});
        }
    }
    if (m_ev >= 22) {
        forditottLapok();
    }
    m_xml.zar(4, u"mezok"_s);
    m_xml.zar(2, u"nyomtatvany"_s);
    if (const auto hiba = mLapok()) {
        return {{}, *hiba};
    }
    m_xml.zar(0, u"nyomtatvanyok"_s);
    // Now that mLapok has gone through the partners, the placeholder lines can take their value,
    // in thousands and without the sign: a sum of -27000 is written as 27.
    for (const auto& [index, kod] : m_korrekcioSorok) {
        m_xml.elemCsere(index, 6, u"mezo"_s, szam(Kerekites0(m_korrekcio.abs(), 1000)), {{u"eazon"_s, kod}});
    }
    return {m_xml.bajtok(), {}};
}

} // namespace

FajlTartalom
AnykXml(const QSqlDatabase& db, const FeladasAdatok& adatok, const MezoLista& lista, const MezoTerkep& terkep)
{
    XmlIras x(db, adatok, lista);
    return x.iras(terkep);
}

// Returns true only after the file has been saved. On the other paths the user gets a message or
// the error goes to the central handler, and the result is false.
bool ANYKImportFajlElkeszitese(const QSqlDatabase& db,
                               const FeladasAdatok& adatok,
                               const QString& path,
                               const QString& kiterjesztes,
                               const QString& terkepMappa)
{
    MezoLista lista;
    try {
        lista = AnykMezoLista(db, adatok);
    } catch (const db::DbError& e) {
        // A lost connection goes to the central handler. If that returns false, the program exits
        // with code 1, but through a zero timer, so that this function returns to its caller
        // first. Other database errors end in a plain warning.
        if (e.connectionLost()) {
            if (!core::ApplicationEvents1Exception(e.text(), &e, session())) {
                QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
            }
            return false;
        }
        platform::messages().warning(u"Hiba történt az import fájl sorainak összeállítása során!"_s);
        return false;
    }
    FajlTartalom t;
    // The IMP format uses the field numbers directly. Any other extension means XML, which needs
    // the map from numbers to field codes.
    if (kiterjesztes.toUpper() == u"IMP"_s) {
        t = ImpFajl(lista);
    } else {
        MezoTerkep terkep;
        QString hiba;
        if (!MezoTerkepOlvasas(terkepMappa, MezoTerkepNev(lista.nyomtatvany), terkep, hiba)) {
            platform::messages().warning(hiba);
            return false;
        }
        // At this stage every database error goes to the central handler, not just a lost
        // connection.
        try {
            t = AnykXml(db, adatok, lista, terkep);
        } catch (const db::DbError& e) {
            if (!core::ApplicationEvents1Exception(e.text(), &e, session())) {
                QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
            }
            return false;
        }
    }
    // Tested before saving, so rejected data does not touch the target path.
    if (!t.ok()) {
        platform::messages().warning(t.hiba);
        return false;
    }
    if (!FajlMentes(path, t.bajtok)) {
        platform::messages().warning(FajlLetrehozasHiba());
        return false;
    }
    return true;
}

} // namespace taxreturns
