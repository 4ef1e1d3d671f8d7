/*
 * Makes the VAT return lines and the titles' references to them, and moves them between seed
 * tables, memory and database. The seeds give 2013 and 2014; a later year is the year before with
 * its ids raised by 1000 and that year's changes applied, so the ids written in a generator are
 * those after the shift. readYear supplies the previous year, the generators work on lists without
 * touching the database, and the write functions store the result. Years have to be made in
 * ascending order, each from the one directly before it.
 */
#include "schema/returnlines.h"

#include "db/db.h"
#include "schema/returnlineseeds.h"
#include "schema/seedwriter.h"

#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace schema {

namespace {

// Keeps NULL apart from empty text: a null pointer gives nullopt, while a pointer to an empty
// string gives an empty QString.
OptText opt(const char16_t* s)
{
    if (!s) {
        return std::nullopt;
    }
    return QString::fromUtf16(s);
}

std::optional<int> optInt(int v)
{
    // The seeds mark NULL with INT_MIN, so 0 stays an ordinary value that is stored as 0.
    if (v == noValue) {
        return std::nullopt;
    }
    return v;
}

OptText optText(const QVariant& v)
{
    if (v.isNull()) {
        return std::nullopt;
    }
    return v.toString();
}

std::optional<int> optIntValue(const QVariant& v)
{
    // toInt() would turn a NULL cell into 0, and the copy made for the next year would then store
    // 0 in place of NULL.
    if (v.isNull()) {
        return std::nullopt;
    }
    return v.toInt();
}

QString yearText(int year)
{
    return QString::number(year);
}

// Starts a line that has no predecessor. The id is taken as given, already in the new year's
// thousand, and the optional fields not set here stay empty, which writes NULL unless the caller
// fills them.
AbevSor newRow(int id, int sorrend, const QString& bevallsor, const QString& megnevezes, const QString& verzio)
{
    AbevSor r;
    r.ID = id;
    r.SORREND = sorrend;
    r.BEVALLSOR = bevallsor;
    r.MEGNEVEZES = megnevezes;
    r.VALASZTHATO = u"T"_s;
    r.VERZIO = verzio;
    return r;
}

// Title lines pointing to a removed return line lose that reference.
void dropReferences(QList<JogcimBevallasSor>& rows, const QSet<int>& removed)
{
    for (JogcimBevallasSor& j : rows) {
        // The two references are tested separately, so a title can lose one and keep the other; 0
        // stands for no line.
        if (removed.contains(j.ABEVSORID)) {
            j.ABEVSORID = 0;
        }
        if (removed.contains(j.ABEVSORIDEXTRA)) {
            j.ABEVSORIDEXTRA = 0;
        }
    }
}

} // namespace

QList<AbevSor> FeltoltesAbevafa1365()
{
    QList<AbevSor> rows;
    rows.reserve(abevafa2013Count);
    for (int i = 0; i < abevafa2013Count; ++i) {
        const AbevSeedRow& s = abevafa2013[i];
        AbevSor r;
        r.ID = s.id;
        // In 2013 the position equals the id. Later years raise the id and copy the position, so
        // SORREND keeps the small number: id 5 at position 5 is id 1005 at position 5 in 2014.
        r.SORREND = s.id;
        r.BEVALLSOR = opt(s.bevallsor);
        r.MEGNEVEZES = QString::fromUtf16(s.megnevezes);
        r.VALASZTHATO = opt(s.valaszthato);
        r.ALSOROK = opt(s.alsorok);
        r.AFAKULCSOK = opt(s.afakulcsok);
        r.VERZIO = u"2013"_s;
        r.PARANCS1 = opt(s.parancs1);
        r.FORDAFALEVON = opt(s.fordafalevon);
        r.IMPIDNETTO = optInt(s.impidnetto);
        r.IMPIDAFA = optInt(s.impidafa);
        rows.append(r);
    }
    return rows;
}

// Derives 2014 from the 2013 seed by the same shift of 1000 the later years use, then overwrites
// single cells from the patch table.
QList<AbevSor> FeltoltesAbevafa1465()
{
    QList<AbevSor> rows = FeltoltesAbevafa1365();
    for (AbevSor& r : rows) {
        r.ID += 1000;
        r.VERZIO = u"2014"_s;
        for (int i = 0; i < abevafa2014PatchCount; ++i) {
            const AbevSeedPatch& p = abevafa2014Patches[i];
            // r.ID already includes the 1000, so a patch names the 2014 id: the row made from id 5
            // is matched by 1005. The loop does not stop at a hit, which lets several patches
            // change one row.
            if (p.id != r.ID) {
                continue;
            }
            const QString column = QString::fromUtf16(p.column);
            if (column == QLatin1String("MEGNEVEZES")) {
                r.MEGNEVEZES = QString::fromUtf16(p.value);
            } else if (column == QLatin1String("ALSOROK")) {
                // opt() lets a patch with a null value clear the list to NULL.
                r.ALSOROK = opt(p.value);
            }
        }
    }
    return rows;
}

QList<JogcimSor> FeltoltesJogcimek()
{
    QList<JogcimSor> rows;
    for (int i = 0; i < jogcimekCount; ++i) {
        const JogcimSeedRow& s = jogcimek[i];
        rows.append({s.id,
                     QString::fromUtf16(s.gyorskod),
                     QString::fromUtf16(s.megnevezes),
                     QString::fromUtf16(s.bvagyk),
                     s.oszlopid,
                     s.afakod});
    }
    return rows;
}

QList<JogcimBevallasSor> FeltoltesJogcimekBevallas()
{
    QList<JogcimBevallasSor> rows;
    for (int i = 0; i < jogcimekBevallasCount; ++i) {
        const JogcimBevallasSeedRow& s = jogcimekBevallas[i];
        rows.append({s.jogcimkod, QString::fromUtf16(s.verzio), s.abevsorid, s.abevsoridextra});
    }
    return rows;
}

namespace {
// Moves each reference by the same 1000 as the line ids, so a title that pointed to 3012 in 2016
// points to 4012 in 2017, the same line one year on.
QList<JogcimBevallasSor> copyTitleLines(const QList<JogcimBevallasSor>& elozo, const QString& ujEv)
{
    QList<JogcimBevallasSor> rows;
    for (const JogcimBevallasSor& j : elozo) {
        JogcimBevallasSor n{j.JOGCIMKOD, ujEv, j.ABEVSORID + 1000, j.ABEVSORIDEXTRA + 1000};
        // A title without a (second) line keeps 0.
        if (n.ABEVSORID == 1000) {
            n.ABEVSORID = 0;
        }
        if (n.ABEVSORIDEXTRA == 1000) {
            n.ABEVSORIDEXTRA = 0;
        }
        rows.append(n);
    }
    return rows;
}
} // namespace

// The generator for a year without changes, and the first step of the 2019, 2021, 2024 and 2025
// ones. Everything but the id and the version is carried over, including SORREND and changes made
// to the previous year's rows in the database.
EvesSorok AbevAfaFeltoltSablonAlapjan(const EvesSorok& elozo, const QString& ujEv)
{
    EvesSorok uj;
    uj.verzio = ujEv;
    QList<AbevSor> source = elozo.abevafa;
    // Sorts a copy, since the argument is const; the new rows come out by id whatever order the
    // caller's list had.
    std::sort(source.begin(), source.end(), [](const AbevSor& a, const AbevSor& b) { return a.ID < b.ID; });
    for (const AbevSor& r : source) {
        AbevSor n = r;
        n.ID = r.ID + 1000;
        n.VERZIO = ujEv;
        uj.abevafa.append(n);
    }
    uj.jogcimekBevallas = copyTitleLines(elozo.jogcimekBevallas, ujEv);
    return uj;
}

EvesSorok AbevAfa1565Feltolt(const EvesSorok& ev2014)
{
    // The 2015 lines come from the 2014 seed, not from the database, so that a database
    // seeded now and one upgraded from an old build get the same 2015 rows.
    EvesSorok uj;
    uj.verzio = u"2015"_s;
    const QString fordított = u"Fordított adózás"_s;
    for (AbevSor r : FeltoltesAbevafa1465()) {
        r.VERZIO = uj.verzio;
        // The 2014 seed has ids from the 1000s, so this puts the rows into the 2000s, where
        // copyTitleLines also moves the titles' references.
        r.ID += 1000;
        // Replaces the wording only where it occurs in the caption, so the calls need no row id
        // and leave other captions as they are.
        r.MEGNEVEZES.replace(
            u"Az importáló által teljesített, de a közvetett vámjogi képviselő által bevallott, Közösségen belülre "
            u"történő adómentes termékértékesítés összege a 02. sorból"_s,
            u"Az importáló/afk. által teljesített, de a közv. vámjogi képvis./adór.üz. által bevallott, Közösségen "
            u"belülre történő adómentes termékért. összege a 02. sorból"_s);
        r.MEGNEVEZES.replace(
            u"Az importáló által teljesített, de a közvetett vámjogi képviselő által bevallott, Közösségen belülre "
            u"történő új közlekedési eszköz adómentes értékesítésének összege a 03. sorból"_s,
            u"Az 57. sor szerinti adózók által teljesített/bevallott, Közösségen belülre történő új közlekedési "
            u"eszköz adómentes értékesítésének összege a 03. sorból"_s);
        r.MEGNEVEZES.replace(u"Arányosítás alkalmazásával levonható adórész"_s,
                             u"Arányosítás alkalmazásával levonható adórész (Eredeti adóalap, arányosított adó)"_s);
        if (r.ALSOROK == u"46b,100"_s) {
            r.ALSOROK = u"46b,100a,100b"_s;
        }
        if (r.BEVALLSOR == u"100"_s && r.MEGNEVEZES.startsWith(fordított)) {
            r.BEVALLSOR = u"100a"_s;
        }
        if (r.ALSOROK == u"51,52,53,54,101"_s) {
            r.ALSOROK = u"51,52,53,54,101a,101b"_s;
        }
        if (r.SORREND == 108 && r.BEVALLSOR == u"101"_s && r.MEGNEVEZES.startsWith(fordított)) {
            r.SORREND = 109;
            r.BEVALLSOR = u"101a"_s;
        }
        uj.abevafa.append(r);
    }
    // Id and position differ here: the row takes id 2109 but is placed at 108, before 101a.
    AbevSor vas =
        newRow(2109,
               108,
               u"100b"_s,
               u"Fordított adózás keretében értékesített vas és acél termékek adóalapja a 04. sor összegéből"_s,
               uj.verzio);
    vas.AFAKULCSOK = u"0"_s;
    vas.IMPIDNETTO = 28034;
    uj.abevafa.append(vas);
    AbevSor vasBe =
        newRow(2110,
               110,
               u"101b"_s,
               u"Fordított adózás keretében beszerzett vas és acél termékekre jutó adóalap és adó a 29. sor "
               u"összegéből"_s,
               uj.verzio);
    vasBe.FORDAFALEVON = u"T"_s;
    vasBe.IMPIDNETTO = 28035;
    vasBe.IMPIDAFA = 28036;
    uj.abevafa.append(vasBe);
    // Unlike the lines, the titles come from the caller's 2014 rows, so changes made to them in
    // the database are carried into 2015.
    uj.jogcimekBevallas = copyTitleLines(ev2014.jogcimekBevallas, uj.verzio);
    return uj;
}

EvesSorok AbevAfa1965Feltolt(const EvesSorok& ev2018)
{
    EvesSorok uj = AbevAfaFeltoltSablonAlapjan(ev2018, u"2019"_s);
    // Ids of 2019, six shifts after 2013: 6033 is the row that began as id 33.
    const QSet<int> removed = {6033, 6034, 6035, 6085, 6086, 6087, 6095, 6104};
    uj.abevafa.removeIf([&](const AbevSor& r) { return removed.contains(r.ID); });
    for (AbevSor& r : uj.abevafa) {
        if (r.ID == 6074 || r.ID == 6075) {
            r.ALSOROK.reset();
        }
    }
    dropReferences(uj.jogcimekBevallas, removed);
    // Runs after dropReferences, so it takes the titles whose line was just removed and those that
    // already had 0. A title that lost only its second line stays.
    uj.jogcimekBevallas.removeIf([](const JogcimBevallasSor& j) { return j.ABEVSORID == 0; });
    return uj;
}

EvesSorok AbevAfa2165Feltolt(const EvesSorok& ev2020)
{
    EvesSorok uj = AbevAfaFeltoltSablonAlapjan(ev2020, u"2021"_s);
    uj.abevafa.removeIf([](const AbevSor& r) { return r.ID == 8084; });
    // Title lines must not point to the removed line: a title whose line it was loses
    // its 2021 row (as the 2019 change does), a second line is cleared.
    uj.jogcimekBevallas.removeIf([](const JogcimBevallasSor& j) { return j.ABEVSORID == 8084; });
    // ABEVSORID can no longer be 8084 here, so only the second reference is cleared. Titles that
    // came in with ABEVSORID 0 are kept, unlike in 2019.
    dropReferences(uj.jogcimekBevallas, {8084});
    return uj;
}

EvesSorok AbevAfa2465Feltolt(const EvesSorok& ev2023)
{
    EvesSorok uj = AbevAfaFeltoltSablonAlapjan(ev2023, u"2024"_s);
    // Make room at positions 6, 14, 23, 28 and 72 for the zero-rate lines.
    const int shifts[] = {11006, 11013, 11021, 11025, 11068};
    // A row moves down by one for each threshold its id has reached. Id 11005 stays at 5 and 11006
    // goes from 6 to 7, which frees 6; id 11021 passes three thresholds and goes from 21 to 24,
    // which frees 23.
    for (AbevSor& r : uj.abevafa) {
        for (int from : shifts) {
            if (r.ID >= from) {
                ++r.SORREND;
            }
        }
    }
    struct Zero
    {
        int id;
        int sorrend;
        const char16_t* bevallsor;
        const char16_t* megnevezes;
        int impidnetto;
    };
    const Zero zeros[] = {
        {11111, 6, u"110", u"0 %-os kulcs alá tartozó értékesítés", 29009},
        {11112, 14, u"112", u"Közösségen belülről történő 0 %-os kulcs alá tartozó termékbeszerzés", 29016},
        {11113,
         23,
         u"113",
         u"Közösségen belül az áfa tv. 91. § (2) bek. szerinti ügylet esetén a beszerző termékértékesítés címén "
         u"fizetendő 0 %-os mértékű adója",
         29015},
        {11114, 28, u"114", u"0 %-os mértékű termékimport", 29014},
        {11115, 72, u"111", u"0 %-os kulcs alá tartozó belföldi termékbeszerzés, szolgáltatás után", 29010},
    };
    // Added after the shifting, because ids from 11111 up lie above all five thresholds and would
    // have been moved five places off the positions given in the table.
    for (const Zero& z : zeros) {
        AbevSor r =
            newRow(z.id, z.sorrend, QString::fromUtf16(z.bevallsor), QString::fromUtf16(z.megnevezes), uj.verzio);
        r.AFAKULCSOK = u"0!"_s;
        r.IMPIDNETTO = z.impidnetto;
        uj.abevafa.append(r);
    }
    for (AbevSor& r : uj.abevafa) {
        if (r.BEVALLSOR && r.BEVALLSOR->compare(u"36"_s, Qt::CaseInsensitive) == 0) {
            r.MEGNEVEZES = u"Összesen (01-35. sorok, 110. és 112-114. sorok)"_s;
            r.PARANCS1 = u"SUM01-35,110,112,113,114"_s;
        }
        // Found by the command's whole text, so it applies to whichever rows carry it. A row just
        // given a SUM command above no longer matches.
        if (r.PARANCS1 && r.PARANCS1->compare(u"PARJA01-35"_s, Qt::CaseInsensitive) == 0) {
            r.PARANCS1 = u"PARJA01-35,110,112,113,114"_s;
        }
        if (r.BEVALLSOR && r.BEVALLSOR->compare(u"76"_s, Qt::CaseInsensitive) == 0) {
            r.MEGNEVEZES = u"Összesen (63-75. sorok és 111. sor összege)"_s;
            r.PARANCS1 = u"SUM63-75,111"_s;
        }
        if (r.PARANCS1 && r.PARANCS1->compare(u"PARJA63-75"_s, Qt::CaseInsensitive) == 0) {
            r.PARANCS1 = u"PARJA63-75,111"_s;
        }
    }
    return uj;
}

EvesSorok AbevAfa2565Feltolt(const EvesSorok& ev2024)
{
    EvesSorok uj = AbevAfaFeltoltSablonAlapjan(ev2024, u"2025"_s);
    // The lines added for 2024 became 12111 to 12115 in the shift, so the new ids go on at 12116.
    // The position is free too: the former 110 was moved to 115 by the five shifts of 2024.
    AbevSor gaz = newRow(12116,
                         116,
                         u"102"_s,
                         u"Fordított adózás keretében értékesített gáz adóalapja a 04. sor összegéből"_s,
                         uj.verzio);
    gaz.AFAKULCSOK = u"0"_s;
    gaz.IMPIDNETTO = 29028;
    uj.abevafa.append(gaz);
    AbevSor gazBe = newRow(12117,
                           117,
                           u"103"_s,
                           u"Fordított adózás keretében beszerzett gázra jutó adóalap és adó a 29. sor összegéből"_s,
                           uj.verzio);
    gazBe.FORDAFALEVON = u"T"_s;
    gazBe.IMPIDNETTO = 29029;
    gazBe.IMPIDAFA = 29030;
    uj.abevafa.append(gazBe);
    for (AbevSor& r : uj.abevafa) {
        if (r.BEVALLSOR == u"04"_s) {
            r.ALSOROK = u"46b,100a,100b,102"_s;
        } else if (r.BEVALLSOR == u"29"_s) {
            r.ALSOROK = u"51,52,53,54,101a,101b,103"_s;
        }
    }
    return uj;
}

// Years without a case of their own, such as 2016 or 2026, are plain copies with shifted ids.
// elozo must be the year directly before, since the cases look for ids of one thousand: 8084
// exists only after eight shifts from 2013.
EvesSorok generateYear(int year, const EvesSorok& elozo)
{
    switch (year) {
    case 2015:
        return AbevAfa1565Feltolt(elozo);
    case 2019:
        return AbevAfa1965Feltolt(elozo);
    case 2021:
        return AbevAfa2165Feltolt(elozo);
    case 2024:
        return AbevAfa2465Feltolt(elozo);
    case 2025:
        return AbevAfa2565Feltolt(elozo);
    default:
        return AbevAfaFeltoltSablonAlapjan(elozo, yearText(year));
    }
}

// A year without rows gives empty lists and no error, and a generator fed with them makes an empty
// year, or for 2015 one without titles.
EvesSorok readYear(const QSqlDatabase& db, const QString& verzio)
{
    EvesSorok ev;
    ev.verzio = verzio;
    QSqlQuery q =
        db::exec(db,
                 u"SELECT id, sorrend, bevallsor, megnevezes, valaszthato, alsorok, afakulcsok, verzio, netto, "
                 "afa, parancs1, fordafalevon, impidnetto, impidafa FROM abevafa WHERE verzio = ? ORDER BY id"_s,
                 {verzio});
    // The cells are read by position, so a change to the SELECT list has to be followed in the
    // numbers below.
    while (q.next()) {
        AbevSor r;
        r.ID = q.value(0).toInt();
        r.SORREND = q.value(1).toInt();
        r.BEVALLSOR = optText(q.value(2));
        r.MEGNEVEZES = q.value(3).toString();
        r.VALASZTHATO = optText(q.value(4));
        r.ALSOROK = optText(q.value(5));
        r.AFAKULCSOK = optText(q.value(6));
        // Trimmed so that padding in the column does not become part of the version text.
        r.VERZIO = q.value(7).toString().trimmed();
        r.NETTO = optText(q.value(8));
        r.AFA = optText(q.value(9));
        r.PARANCS1 = optText(q.value(10));
        r.FORDAFALEVON = optText(q.value(11));
        r.IMPIDNETTO = optIntValue(q.value(12));
        r.IMPIDAFA = optIntValue(q.value(13));
        ev.abevafa.append(r);
    }
    QSqlQuery j =
        db::exec(db,
                 u"SELECT jogcimkod, verzio, abevsorid, abevsoridextra FROM jogcimekbevallas WHERE verzio = ? "
                 "ORDER BY jogcimkod"_s,
                 {verzio});
    while (j.next()) {
        // A NULL reference becomes 0 here, the same value the generators use for no line.
        ev.jogcimekBevallas.append(
            {j.value(0).toInt(), j.value(1).toString().trimmed(), j.value(2).toInt(), j.value(3).toInt()});
    }
    return ev;
}

namespace {
// An empty optional becomes an invalid QVariant, which is how the NULL read by optText gets back
// into the table.
QVariant v(const OptText& t)
{
    return t ? QVariant(*t) : QVariant();
}

QVariant v(const std::optional<int>& i)
{
    return i ? QVariant(*i) : QVariant();
}
} // namespace

// Opens no transaction; the caller does, so that these rows can be stored together with others.
// The values must follow the order of the column list passed to insertRows.
void writeAbevRows(const QSqlDatabase& db, const QList<AbevSor>& rows)
{
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const AbevSor& r : rows) {
        values.append({r.ID,
                       r.SORREND,
                       v(r.BEVALLSOR),
                       r.MEGNEVEZES,
                       v(r.VALASZTHATO),
                       v(r.ALSOROK),
                       v(r.AFAKULCSOK),
                       r.VERZIO,
                       v(r.NETTO),
                       v(r.AFA),
                       v(r.PARANCS1),
                       v(r.FORDAFALEVON),
                       v(r.IMPIDNETTO),
                       v(r.IMPIDAFA)});
    }
    schema::insertRows(db,
                       u"ABEVAFA"_s,
                       {u"id int"_s,
                        u"sorrend int"_s,
                        u"bevallsor text"_s,
                        u"megnevezes text"_s,
                        u"valaszthato text"_s,
                        u"alsorok text"_s,
                        u"afakulcsok text"_s,
                        u"verzio text"_s,
                        u"netto numeric"_s,
                        u"afa numeric"_s,
                        u"parancs1 text"_s,
                        u"fordafalevon text"_s,
                        u"impidnetto int"_s,
                        u"impidafa int"_s},
                       values);
}

void writeJogcimBevallasRows(const QSqlDatabase& db, const QList<JogcimBevallasSor>& rows)
{
    QList<QVariantList> values;
    for (const JogcimBevallasSor& j : rows) {
        values.append({j.JOGCIMKOD, j.VERZIO, j.ABEVSORID, j.ABEVSORIDEXTRA});
    }
    schema::insertRows(db,
                       u"JOGCIMEKBEVALLAS"_s,
                       {u"jogcimkod int"_s, u"verzio text"_s, u"abevsorid int"_s, u"abevsoridextra int"_s},
                       values);
}

// The later-year check judges a year by its ABEVAFA rows alone, so lines and titles have to be
// committed together: lines stored without their titles would make the year look finished. For
// 2016 it reads the rows of 2015.
void generateAndWriteYear(const QSqlDatabase& db, int year)
{
    db::Transaction tx(db);
    const EvesSorok uj = generateYear(year, readYear(db, yearText(year - 1)));
    writeAbevRows(db, uj.abevafa);
    writeJogcimBevallasRows(db, uj.jogcimekBevallas);
    tx.commit();
}

// Shares its name with the function that returns the rows and writes what that one yields. It
// needs an open transaction around it, as titles without their return lines would not be seeded
// again once JOGCIMEK has rows.
void FeltoltesJogcimek(const QSqlDatabase& db)
{
    QList<QVariantList> rows;
    for (const JogcimSor& j : FeltoltesJogcimek()) {
        rows.append({j.ID, j.GYORSKOD, j.MEGNEVEZES, j.BVAGYK, j.OSZLOPID, j.AFAKOD});
    }
    insertRows(db,
               QStringLiteral("JOGCIMEK"),
               {QStringLiteral("id int"),
                QStringLiteral("gyorskod text"),
                QStringLiteral("megnevezes text"),
                QStringLiteral("bvagyk text"),
                QStringLiteral("oszlopid int"),
                QStringLiteral("afakod int")},
               rows);
    moveSequencePastIds(db, QStringLiteral("JOGCIMEK"));
    writeJogcimBevallasRows(db, FeltoltesJogcimekBevallas());
}

} // namespace schema
