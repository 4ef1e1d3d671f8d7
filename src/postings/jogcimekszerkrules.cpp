/*
 * Opens, checks, saves, moves and deletes posting titles against the database. jogcimSzerkStart
 * fills the editor's working copy, Ellenorzesok cleans and judges it, and JogcimAdatmentes runs
 * those checks itself before it writes. The state passed between the last two carries the loaded
 * column and VAT key, and athelyezes, which the checks set and the save reads to decide on
 * OszlopAthelyezes. BUILDNO is the row version: it is read at opening, compared in the checks and
 * again in the update, so an edit based on an old row is refused. Deleting and hiding bypass the
 * editor state and work on the id alone.
 */
#include "jogcimekszerkrules.h"

#include "common/money.h"
#include "common/sql.h"
#include "common/text.h"
#include "db/db.h"
#include "konyveles.h"
#include "messages/messages.h"

#include <QSqlQuery>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace postings {

namespace {

const QString OszlopKerdesCim = u"Figyelem"_s;

// Rows are keyed by the trimmed year, so should two of them trim to the same year, the later one
// replaces the earlier. A NULL line id reads as 0, which AbevSorSzoveg takes as no second line.
JogcimLinkek readLinks(const QSqlDatabase& db, int jogcimId)
{
    JogcimLinkek l;
    QSqlQuery q = db::exec(
        db,
        u"select verzio, abevsorid, abevsoridextra from jogcimekbevallas where jogcimkod = ? order by verzio"_s,
        {jogcimId});
    while (q.next()) {
        // VERZIO is char(5): compared and kept trimmed.
        l.insert(q.value(0).toString().trimmed(), {q.value(1).toInt(), q.value(2).toInt()});
    }
    return l;
}

// Asks about the same two tables as the exists query in JogcimTorlesVagyRejtes. A new table that
// refers to titles has to be added in both places.
bool hasznalt(const QSqlDatabase& db, int id)
{
    return common::RekordHivatkozottTobbTabla(
        db, u"konyvelestetel,szamlatetel"_s, u"jogcimkod"_s, QString::number(id), false);
}

// Writes a PostgreSQL array literal, so a whole id list travels as one bound value: 4, 7, 9
// becomes {4,7,9}, and an empty list becomes {}.
QString intArray(const QList<int>& v)
{
    QStringList s;
    for (int i : v) {
        s << QString::number(i);
    }
    return u"{"_s + s.join(u',') + u"}"_s;
}

} // namespace

const QStringList& BevallasEvek()
{
    static const QStringList years = [] {
        QStringList y;
        // Both ends are included, which gives 14 years. Ellenorzesok names 2026 in its own text,
        // so moving the last year means changing that check too.
        for (int i = 2013; i <= 2026; ++i) {
            y << QString::number(i);
        }
        return y;
    }();
    return years;
}

QList<JogcimOszlop> JogcimOszlopLista(const QSqlDatabase& db, const QString& irany)
{
    QList<JogcimOszlop> out;
    // The id breaks ties in sorrend, which keeps the first entry stable; jogcimSzerkStart takes
    // that entry as the default column of a new title.
    QSqlQuery q = db::exec(db,
                           u"select id, megnevezes from oszlopok where belsonev not like '%AFA' and tipus = ? "
                           "order by sorrend, id"_s,
                           {irany});
    while (q.next()) {
        out.append({q.value(0).toInt(), q.value(1).toString()});
    }
    return out;
}

QList<JogcimAfakulcs> JogcimAfakulcsLista(const QSqlDatabase& db)
{
    QList<JogcimAfakulcs> out;
    QSqlQuery q = db::exec(db, u"select id, hosszunev, kulcs from afakulcs order by kulcs desc, hosszunev"_s);
    while (q.next()) {
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble()});
    }
    return out;
}

QString AbevSorSzoveg(const QSqlDatabase& db, const std::optional<JogcimLink>& link)
{
    if (!link) {
        return NincsMegadva;
    }
    const int id = link->ABEVSORIDEXTRA > 0 ? link->ABEVSORIDEXTRA : link->ABEVSORID;
    QSqlQuery q = db::exec(db, u"select bevallsor, megnevezes from abevafa where id = ?"_s, {id});
    if (!q.next()) {
        return NincsMegadva;
    }
    // A line without a number shows its name alone, with no leading dot.
    return q.value(0).isNull() ? q.value(1).toString() : q.value(0).toString() + u". "_s + q.value(1).toString();
}

// An id to change takes precedence over an id to copy, and with both 0 a blank title is prepared.
// Nothing is written or locked here; a later change by another user is caught through BUILDNO at
// the save.
JogcimSzerkStart jogcimSzerkStart(
    const QSqlDatabase& db, int modositandoId, int masolandoId, const QString& hivoForm, const QString& hivoIrany)
{
    JogcimSzerkStart s;
    s.MasolandoID = masolandoId;
    // Shared by the change and copy branches. It returns false before touching the target, so a
    // missing row leaves the defaults in place.
    auto readTitle = [&](int id, JogcimAdatok& a) {
        QSqlQuery q = db::exec(
            db,
            u"select gyorskod, megnevezes, bvagyk, oszlopid, afakod, rejtett, buildno from jogcimek where id = ?"_s,
            {id});
        if (!q.next()) {
            return false;
        }
        a.GYORSKOD = q.value(0).toString();
        a.MEGNEVEZES = q.value(1).toString();
        a.BVAGYK = q.value(2).toString().trimmed();
        a.OSZLOPID = q.value(3).toInt();
        a.AFAKOD = q.value(4).toInt();
        // Only a stored T counts as hidden; NULL reads as an empty string and gives false.
        a.rejtett = q.value(5).toString().trimmed() == u"T"_s;
        a.BUILDNO = q.value(6).toInt();
        return true;
    };
    if (modositandoId != 0) {
        s.caption = u"Jogcím adatainak módosítása"_s;
        if (!readTitle(modositandoId, s.adatok)) {
            s.refusal = JogcimTorolve;
            return s;
        }
        s.linkek = readLinks(db, modositandoId);
        return s;
    }
    s.caption = u"Új jogcím rögzítése"_s;
    if (s.MasolandoID != 0) {
        // The source is read into a separate record and copied field by field, because its BUILDNO
        // and hidden flag must not pass to the new title, which starts at version 0 and visible.
        JogcimAdatok forras;
        if (readTitle(s.MasolandoID, forras)) {
            s.adatok.GYORSKOD = forras.GYORSKOD;
            s.adatok.MEGNEVEZES = forras.MEGNEVEZES;
            s.adatok.BVAGYK = forras.BVAGYK;
            s.adatok.OSZLOPID = forras.OSZLOPID;
            s.adatok.AFAKOD = forras.AFAKOD;
            s.linkek = readLinks(db, s.MasolandoID);
        } else {
            // Clearing the id sends a vanished source on to the blank defaults below, and tells
            // the caller that nothing was copied.
            s.MasolandoID = 0;
        }
    }
    if (s.MasolandoID == 0) {
        s.adatok.BVAGYK = hivoForm == KonyvelesTetelForm && hivoIrany == u"K"_s ? u"K"_s : u"B"_s;
        s.adatok.AFAKOD = 0;
        const QList<JogcimOszlop> oszlopok = JogcimOszlopLista(db, s.adatok.BVAGYK);
        // Without a column in this direction the id stays 0, since first() must not be called on
        // an empty list.
        s.adatok.OSZLOPID = oszlopok.isEmpty() ? 0 : oszlopok.first().ID;
    }
    return s;
}

// The order matters: plain field checks come first, then the questions to the user, then the
// lookups that can fail because of other users. Both the title data and the state are changed on
// the way, so the caller saves the cleaned values. A failure with empty text means the user backed
// out and there is no message to show.
std::optional<JogcimFailure>
Ellenorzesok(const QSqlDatabase& db, JogcimAdatok& a, const JogcimLinkek& linkek, JogcimSzerkAllapot& allapot)
{
    // The state outlives a save attempt, so a yes from an earlier try must not carry over.
    allapot.athelyezes = false;
    const int id = allapot.ModositandoID;
    // Cleaning comes before the empty test and the uniqueness queries, so a name of blanks only
    // counts as missing and the compared text is the one that gets stored.
    a.MEGNEVEZES = common::SortoresNelkul(a.MEGNEVEZES).trimmed();
    a.GYORSKOD = common::SortoresNelkul(a.GYORSKOD).trimmed();
    if (a.MEGNEVEZES.isEmpty()) {
        return JogcimFailure{u"Kérem, adja meg a jogcím nevét!"_s, JogcimMezo::Megnevezes};
    }
    // Titles 1 and 2 are the technical rounding titles. Upper-casing the name first makes the test
    // ignore case.
    if ((id == 1 || id == 2) && !a.MEGNEVEZES.toUpper().contains(u"KEREKÍTÉS"_s)) {
        return JogcimFailure{
            u"A kerekítésre vonatkozó technikai jogcím nevében kötelező a \"kerekítés\" szó használata!"_s,
            JogcimMezo::Megnevezes};
    }
    const bool letezo = id != 0;
    // The usage query runs at most once per check, and only if the column or the VAT key of an
    // existing title has changed.
    std::optional<bool> used;
    auto isUsed = [&] {
        if (!used) {
            used = hasznalt(db, id);
        }
        return *used;
    };
    if (letezo && a.OSZLOPID != allapot.betoltottOszlopid && isUsed()) {
        platform::MessageService& m = platform::messages();
        // Both questions need a yes before the old lines move. A no to either does not stop the
        // save: the title gets its new column and the lines already recorded keep theirs.
        if (m.yesNo(OszlopKerdesCim,
                    u"Ön megváltoztatta a jogcím stelvarodnik oszlop beállítását!\nKívánja, hogy az oszlop "
                    "megváltoztatása kihatással legyen a már felrögzített tételekre?"_s,
                    false)
            && m.yesNo(OszlopKerdesCim,
                       u"Biztos benne, hogy visszamenőlegesen a teljes könyvelésben át kívánja helyezni ezt a "
                       "jogcímet a(z) \""_s
                           + allapot.ujOszlopNev + u"\" oszlopba?"_s,
                       false)) {
            allapot.athelyezes = true;
        }
    }
    if (a.AFAKOD > 0 && !linkek.contains(u"2026"_s)) {
        if (!platform::messages().yesNo(u"Figyelem"_s,
                                        u"Nem adta meg a 2026-os év ÁFA bevallás sorát, emiatt ez a jogcím nem "
                                        "érinti majd a 2026-os ÁFA bevallást!\nBiztosan ezt szeretné?"_s,
                                        false)) {
            allapot.athelyezes = false;
            return JogcimFailure{};
        }
    }
    // Every refusal from here on goes through this helper, so a move agreed to above is withdrawn
    // together with the save.
    auto fail = [&](const QString& text, JogcimMezo field) {
        allapot.athelyezes = false;
        return JogcimFailure{text, field};
    };
    // A new title has id 0, so the exclusion then removes nothing; for an existing one it keeps
    // the title from clashing with itself.
    if (db::scalar(db, u"select 1 from jogcimek where megnevezes = ? and id <> ?"_s, {a.MEGNEVEZES, id}).isValid()) {
        return fail(u"Ilyen nevű jogcím már szerepel a nyilvántartásban!"_s, JogcimMezo::Megnevezes);
    }
    if (a.AFAKOD > 0) {
        const QVariant kulcs = db::scalar(db, u"select kulcs from afakulcs where id = ?"_s, {a.AFAKOD});
        if (!kulcs.isValid()) {
            return fail(u"Ezt az ÁFA kulcsot egy másik felhasználó kitörölte, így a mentés nem lehetséges!"_s,
                        JogcimMezo::Afakulcs);
        }
        for (const JogcimAfakulcs& k : allapot.afakulcsok) {
            // The difference is cut to whole hundredths, which ignores float noise: 27.004 against
            // 27 gives 0.4, cut to 0, and passes, while 25 against 27 gives -200 and blocks. A key
            // that is not in the window's list has no rate to compare and passes.
            if (k.ID == a.AFAKOD && std::trunc((kulcs.toDouble() - k.KULCS) * 100) != 0) {
                return fail(u"Az ÁFA kulcs %-át egy másik felhasználó módosította, így a mentés nem lehetséges!"_s,
                            JogcimMezo::Afakulcs);
            }
        }
    }
    // Once lines refer to the title its VAT key is fixed, and that includes dropping the key to 0.
    if (letezo && a.AFAKOD != allapot.betoltottAfakod && isUsed()) {
        return fail(u"Az ÁFA kulcs nem módosítható, mert a rendszerben erre a jogcímre már történt hivatkozás!"_s,
                    JogcimMezo::Afakulcs);
    }
    // An empty quick code is skipped, so any number of titles can go without one.
    if (!a.GYORSKOD.isEmpty()
        && db::scalar(db, u"select 1 from jogcimek where gyorskod = ? and id <> ?"_s, {a.GYORSKOD, id}).isValid()) {
        return fail(u"Ezt a gyorskódot már más jogcímhez hozzárendelte!"_s, JogcimMezo::Gyorskod);
    }
    if (letezo) {
        // This gives an early, readable refusal. The row can still change between here and the
        // write, so the update in JogcimAdatmentes repeats the test in its where clause.
        const int stored = common::BuildSzamOlvas(db, id, u"jogcimek"_s);
        if (stored == -1) {
            return fail(u"Ezt a jogcímet egy másik felhasználó kitörölte, így a mentés nem lehetséges!"_s,
                        JogcimMezo::None);
        }
        if (stored > a.BUILDNO) {
            return fail(u"A jogcím adatait egy másik felhasználó módosította, így a mentés nem lehetséges!"_s,
                        JogcimMezo::None);
        }
    }
    return std::nullopt;
}

// The lines are moved first and the postings recomputed afterwards, because the sums are built
// from the lines' new column ids. Reversing the steps would store totals for the old column.
void OszlopAthelyezes(const QSqlDatabase& db, int jogcimId, int oszlopId, const Folyamat& folyamat)
{
    db::exec(
        db,
        u"update szamla set buildno = buildno + 1 where id in (select fejid from szamlatetel where jogcimkod = ?)"_s,
        {jogcimId});
    db::exec(db, u"update szamlatetel set oszlopid = ? where jogcimkod = ?"_s, {oszlopId, jogcimId});
    db::exec(db, u"update konyvelestetel set oszlopid = ? where jogcimkod = ?"_s, {oszlopId, jogcimId});

    const OszlopTerkep oszlopok = oszlopTerkep(db);
    // One ordered read of every line of every affected posting.
    QSqlQuery q = db::exec(db,
                           u"select t.fejid, t.oszlopid, t.netto, t.afa from konyvelestetel t where t.fejid in "
                           "(select fejid from konyvelestetel where jogcimkod = ?) order by t.fejid, t.id"_s,
                           {jogcimId});
    QList<int> ids;
    QList<MoneyColumns> sums;
    QList<PostingLine> lines;
    int current = 0;
    // Turns the collected lines into one result row for the current posting. ids and sums grow
    // together, so equal indexes belong to the same posting. Current is 0 only before the first
    // row, when there is nothing to close. With postings 5, 5, 8 the first row closes nothing, the
    // third closes 5, and the call after the loop closes 8.
    auto close = [&] {
        if (current != 0) {
            MoneyColumns row;
            OszlopSzetosztas(oszlopok, row, lines, false);
            ids.append(current);
            sums.append(row);
        }
        lines.clear();
    };
    while (q.next()) {
        const int fejid = q.value(0).toInt();
        // A change of fejid marks the end of a group, which works only because the query sorts by
        // fejid.
        if (fejid != current) {
            close();
            current = fejid;
        }
        PostingLine l;
        l.fejid = fejid;
        l.oszlopid = q.value(1).toInt();
        l.netto = Money::fromDecimalText(q.value(2).toString());
        l.afa = Money::fromDecimalText(q.value(3).toString());
        lines.append(l);
    }
    // No later row announces the end of the last posting, so without this call it would be left
    // out of the update.
    close();

    // The twelve detail columns; BEVETEL and KIADAS stay as they are.
    QStringList detail;
    for (const QString& c : moneyColumnNames()) {
        if (c != u"BEVETEL"_s && c != u"KIADAS"_s) {
            detail << c.toLower();
        }
    }
    QStringList sets;
    // The id array and the column arrays are unnested side by side in one select, so the n-th
    // elements form one row. That needs arrays of equal length, which the loop below provides.
    QStringList unnest{u"unnest(?::int[]) as id"_s};
    for (const QString& c : detail) {
        sets << c + u" = v."_s + c;
        unnest << u"unnest(?::numeric[]) as "_s + c;
    }
    const QString sql = u"update konyveles k set "_s + sets.join(u", "_s) + u", buildno = k.buildno + 1 from (select "_s
                        + unnest.join(u", "_s) + u") v where k.id = v.id"_s;
    const int total = int(ids.size());
    // Postings are written in blocks of 2000 to bound the size of one statement. With 4500 of them
    // the blocks hold 2000, 2000 and 500, and the progress goes 0, 2000, 4000, 4500.
    constexpr int chunk = 2000;
    if (folyamat) {
        // The total is 0 when no posting uses the title, so a callback must not divide by it.
        folyamat(0, total);
    }
    for (int from = 0; from < total; from += chunk) {
        const int to = std::min(total, from + chunk);
        // Values are bound by position: the ids first, then one array per detail column, in the
        // same order in which the unnest list was built.
        QVariantList values{intArray(ids.mid(from, to - from))};
        for (const QString& c : detail) {
            QStringList v;
            for (int i = from; i < to; ++i) {
                v << sums[i][c].toDecimalText();
            }
            values << u"{"_s + v.join(u',') + u"}"_s;
        }
        db::exec(db, sql, values);
        if (folyamat) {
            folyamat(to, total);
        }
    }
}

// The checks run before the transaction and outside the try block, so a DbError thrown by them
// reaches the caller, while one thrown by a write is turned into a failure text. The title data
// and the state are updated only after the commit, so a failed write leaves the loaded version and
// ids as they were.
JogcimMentesEredmeny JogcimAdatmentes(const QSqlDatabase& db,
                                      JogcimAdatok& a,
                                      const JogcimLinkek& linkek,
                                      JogcimSzerkAllapot& allapot,
                                      const Folyamat& folyamat)
{
    JogcimMentesEredmeny r;
    if (auto f = Ellenorzesok(db, a, linkek, allapot)) {
        r.failure = f;
        return r;
    }
    const QString sorHiba = u"A jogcím adatok mentése során hiba lépett fel, így az adatok nem lettek elmentve!"_s;
    // Remembers which step is running, so the catch block can choose its text.
    enum class Lepes { Sor, Linkek, Athelyezes } lepes = Lepes::Sor;
    try {
        db::Transaction tx(db);
        // An empty quick code is stored as NULL, not as an empty string.
        const QVariant gyorskod = a.GYORSKOD.isEmpty() ? QVariant() : QVariant(a.GYORSKOD);
        int id = allapot.ModositandoID;
        int buildno = a.BUILDNO;
        if (id != 0) {
            // Stored only while the row is the one read; REJTETT is not written, so a hide
            // by another user meanwhile stays.
            QSqlQuery q = db::exec(db,
                                   u"update jogcimek set gyorskod = ?, megnevezes = ?, bvagyk = ?, oszlopid = ?, "
                                   "afakod = ?, buildno = buildno + 1 where id = ? and buildno = ? returning buildno"_s,
                                   {gyorskod, a.MEGNEVEZES, a.BVAGYK, a.OSZLOPID, a.AFAKOD, id, a.BUILDNO});
            // No returned row means that the id or the version no longer matches. Reading the
            // version again tells a deleted title from a changed one, and nothing has been written
            // at this point.
            if (!q.next()) {
                const bool gone = common::BuildSzamOlvas(db, id, u"jogcimek"_s) == -1;
                r.failure = JogcimFailure{
                    gone ? u"Ezt a jogcímet egy másik felhasználó kitörölte, így a mentés nem lehetséges!"_s
                         : u"A jogcím adatait egy másik felhasználó módosította, így a mentés nem lehetséges!"_s,
                    JogcimMezo::None};
                return r;
            }
            buildno = q.value(0).toInt();
        } else {
            id = db::scalar(
                     db,
                     u"insert into jogcimek (gyorskod, megnevezes, bvagyk, oszlopid, afakod) values (?, ?, ?, ?, ?) "
                     "returning id"_s,
                     {gyorskod, a.MEGNEVEZES, a.BVAGYK, a.OSZLOPID, a.AFAKOD})
                     .toInt();
            buildno = 0;
        }
        lepes = Lepes::Linkek;
        // The return lines are replaced as a whole, which spares comparing them year by year. A
        // title without a VAT key ends up with none, even if the working copy still holds some.
        db::exec(db, u"delete from jogcimekbevallas where jogcimkod = ?"_s, {id});
        if (a.AFAKOD > 0) {
            for (auto i = linkek.constBegin(); i != linkek.constEnd(); ++i) {
                db::exec(
                    db,
                    u"insert into jogcimekbevallas (jogcimkod, verzio, abevsorid, abevsoridextra) values (?, ?, ?, ?)"_s,
                    {id, i.key(), i->ABEVSORID, i->ABEVSORIDEXTRA});
            }
        }
        if (allapot.athelyezes) {
            lepes = Lepes::Athelyezes;
            OszlopAthelyezes(db, id, a.OSZLOPID, folyamat);
        }
        // The commit counts as part of the row step, so an error there gets the general save text
        // instead of blaming the move or the return lines.
        lepes = Lepes::Sor;
        tx.commit();
        r.mentettId = id;
        a.BUILDNO = buildno;
        allapot.ModositandoID = id;
        allapot.betoltottAfakod = a.AFAKOD;
        allapot.betoltottOszlopid = a.OSZLOPID;
        allapot.athelyezes = false;
    } catch (const db::DbError& e) {
        // 23505 is PostgreSQL's unique violation. It can still occur after the name check passed,
        // when another user stores the same name in between.
        if (lepes == Lepes::Sor && e.sqlState() == u"23505"_s) {
            r.failure = JogcimFailure{u"Ilyen nevű jogcím már szerepel a nyilvántartásban!"_s, JogcimMezo::Megnevezes};
        } else if (lepes == Lepes::Linkek) {
            r.failure = JogcimFailure{
                u"Az ÁFA bevallás sorainak mentése során hiba lépett fel, így a beállítás nem lett elmentve!"_s,
                JogcimMezo::None};
        } else if (lepes == Lepes::Athelyezes) {
            r.failure = JogcimFailure{u"Az oszlop áthelyezése nem sikerült!"_s, JogcimMezo::None};
        } else {
            r.failure = JogcimFailure{sorHiba, JogcimMezo::None};
        }
        r.mentettId = 0;
    }
    return r;
}

JogcimTorlesEredmeny JogcimTorlesVagyRejtes(const QSqlDatabase& db, int id)
{
    db::Transaction tx(db);
    // The lock is held until the commit, so two users deleting the same title take turns, and the
    // second finds either no row or the hidden one.
    if (!db::scalar(db, u"select id from jogcimek where id = ? for update"_s, {id}).isValid()) {
        return JogcimTorlesEredmeny::Nincs;
    }
    const bool used = db::scalar(db,
                                 u"select exists (select 1 from konyvelestetel where jogcimkod = ?) "
                                 "or exists (select 1 from szamlatetel where jogcimkod = ?)"_s,
                                 {id, id})
                          .toBool();
    JogcimTorlesEredmeny r;
    if (used) {
        // Hiding leaves buildno alone, so an editor already open on this title can still save, and
        // its update does not touch the flag.
        db::exec(db, u"update jogcimek set rejtett = 'T' where id = ?"_s, {id});
        r = JogcimTorlesEredmeny::Rejtve;
    } else {
        // The return lines refer to the title by jogcimkod, so they go first and none is left
        // pointing at a deleted title.
        db::exec(db, u"delete from jogcimekbevallas where jogcimkod = ?"_s, {id});
        db::exec(db, u"delete from jogcimek where id = ?"_s, {id});
        r = JogcimTorlesEredmeny::Torolve;
    }
    tx.commit();
    return r;
}

void JogcimRejtettVisszavonas(const QSqlDatabase& db, int id)
{
    // The flag goes back to NULL because the active filter in JogcimSzures tests for IS NULL;
    // another value would match neither status. An id that no longer exists changes nothing and
    // raises no error.
    db::exec(db, u"update jogcimek set rejtett = null where id = ?"_s, {id});
}

} // namespace postings
