/*
 * Checks and stores a posting from the edit buffer. Pass 0 completes and tests what the user
 * entered, may ask questions and may add a cash rounding line; pass 1 tests the posting against
 * the database. AdatmentesElokeszitese runs pass 0 and works out the header's totals and columns.
 * It must come before VeglegesMentes, which computes none of them, repeats pass 1 under row locks
 * and writes partner, header, lines and invoice settlement in one transaction. The partner
 * decision travels between the two in ctx.ugyfelDontes. A refusal comes back as a text and the
 * field it concerns.
 */
#include "konyvelesmentes.h"

#include "common/amounts.h"
#include "common/settings.h"
#include "common/sql.h"
#include "common/text.h"
#include "db/db.h"
#include "kiegyenlites.h"
#include "messages/messages.h"
#include "szamlakiegyenlites.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace postings {

namespace {

using Field = KonyvelesField;
using Teendo = UgyfelDontes::Teendo;

std::optional<KonyvelesFailure> fail(const QString& text, Field field)
{
    return KonyvelesFailure{text, field};
}

// The rounded VAT total plus the rounded net total of the lines.
Money vegosszeg(const QList<PostingLine>& lines)
{
    Money netto;
    Money afa;
    for (const PostingLine& l : lines) {
        netto += l.netto;
        afa += l.afa;
    }
    // The totals are rounded, not the lines: three lines with net 10.40 and VAT 2.40 give 31 + 7 =
    // 38, while rounding line by line would give 30 + 6 = 36.
    return netto.rounded(0) + afa.rounded(0);
}

// Amounts compared as the windows show them: in whole fillér, the rest cut off.
std::int64_t cents(Money m)
{
    // Integer division: 12 345 and 12 399 units both give 123 and so count as equal.
    return m.units() / 100;
}

QString penzintezetTipus(const KonyvelesDokumentum& doc, const KonyvelesMentesKornyezet& ctx)
{
    if (!ctx.penzintezetTipus.isEmpty()) {
        return ctx.penzintezetTipus;
    }
    return db::scalar(ctx.db, u"select pvagyb from penzintezet where id = ?"_s, {doc.fej.penzintezetid})
        .toString()
        .trimmed();
}

// Whether the row is there; with lock, it also stays there until the transaction ends.
// table is one of the program's fixed names.
bool exists(const QSqlDatabase& d, const QString& table, int id, bool lock)
{
    // The table name cannot be a bound parameter, so it is joined into the text. In PostgreSQL,
    // for key share blocks deleting the row but still lets others change its ordinary columns.
    return db::scalar(d,
                      u"select 1 from "_s + db::plainName(table) + u" where id = ?"_s
                          + (lock ? u" for key share"_s : QString()),
                      {id})
        .isValid();
}

std::optional<KonyvelesFailure> resolvePartner(KonyvelesDokumentum& doc, KonyvelesMentesKornyezet& ctx)
{
    KonyvelesFej& f = doc.fej;
    if (f.ugyfelid > 0) {
        // A partner chosen after an earlier attempt cancels what that attempt decided.
        if (ctx.ugyfelDontes.teendo != Teendo::TipusTorles || ctx.ugyfelDontes.ugyfelid != f.ugyfelid) {
            // Not reached for a kind change decided for this same partner: pass 0 can run twice
            // before a save, and the second run already finds ugyfelid filled in.
            ctx.ugyfelDontes = {};
        }
        return std::nullopt;
    }
    ctx.ugyfelDontes = {};
    if (doc.ugyfelnev.isEmpty()) {
        return std::nullopt;
    }
    // The word NULL marks an other item, which wants no particular kind; a new partner then gets
    // an empty one.
    const QString kind = f.tipus == u"K"_s ? u"V"_s : f.tipus == u"B"_s ? u"S"_s : u"NULL"_s;
    QSqlQuery q = db::exec(ctx.db, u"select id, tipus from ugyfel where szlanev = ? order by id"_s, {doc.ugyfelnev});
    QList<std::pair<int, QString>> found;
    while (q.next()) {
        found.append({q.value(0).toInt(), q.value(1).toString().trimmed()});
    }
    // A name shared by several partners cannot be resolved here, so the user has to choose instead
    // of getting the lowest id.
    if (found.size() > 1) {
        return fail(u"Ilyen néven %1 ügyfél is szerepel a törzsben!\nVálassza ki az ügyfelet a "
                    "partnernyilvántartásból vagy rögzítse fel új ügyfélként!"_s.arg(found.size()),
                    Field::Ugyfel);
    }
    if (found.size() == 1) {
        f.ugyfelid = found[0].first;
        // A partner of kind "S" used on an outgoing settlement, which wants "V", is marked to lose
        // its kind on save. An empty kind suits any posting and needs no change.
        if (!found[0].second.isEmpty() && found[0].second != kind) {
            ctx.ugyfelDontes = {Teendo::TipusTorles, QString(), QString(), f.ugyfelid};
        }
        return std::nullopt;
    }
    // Only noted here: the partner is inserted inside the save's transaction, so an abandoned
    // entry leaves no partner behind.
    ctx.ugyfelDontes = {Teendo::Felvetel, doc.ugyfelnev, kind == u"NULL"_s ? QString() : kind, 0};
    return std::nullopt;
}

// The cash rounding line of a new other item on a cash desk. Never fails.
void cashRounding(KonyvelesDokumentum& doc, const KonyvelesMentesKornyezet& ctx, Money total)
{
    const KonyvelesFej& f = doc.fej;
    if (ctx.ModositandoID != 0 || f.tipus != u"E"_s || penzintezetTipus(doc, ctx) != u"P"_s) {
        return;
    }
    const QString mode = common::CegBeallitasOlvas(ctx.db, u"Pénztár kerekítés módja"_s, u"KÉZI"_s);
    if (mode != u"AUTO"_s && mode != u"KÉRDÉSKELL"_s) {
        return;
    }
    const Money rounded = common::KeszpenzKerekites(total);
    if (cents(rounded) == cents(total)) {
        return;
    }
    // A line titled 1 or 2 counts as the rounding already done, so a repeated pass 0 does not add
    // another.
    for (const PostingLine& l : doc.tetelek) {
        if (l.jogcimkod == 1 || l.jogcimkod == 2) {
            return;
        }
    }
    if (mode == u"KÉRDÉSKELL"_s
        && !platform::messages().yesNo(u"Kérdés"_s,
                                       u"Szeretné, hogy a program elvégezze az 5 Ft-os kerekítés kontírozását?"_s)) {
        return;
    }
    PostingLine line;
    const bool expense = f.bvagyk == u"K"_s;
    line.jogcimkod = expense ? 2 : 1;
    line.oszlopid = expense ? 9 : 2;
    // Signed difference: a total of 1003 rounded to 1005 gives a line of 2, one of 1002 rounded to
    // 1000 gives -2. Gross equals net, as no VAT is put on it.
    line.netto = rounded - total;
    line.brutto = line.netto;
    doc.tetelek.append(line);
    // Moved along with the new line, else the next pass 0 would refuse the posting for a control
    // gross that differs from the lines.
    doc.kontrollBrutto = vegosszeg(doc.tetelek);
}

std::optional<KonyvelesFailure> pass0(KonyvelesDokumentum& doc, KonyvelesMentesKornyezet& ctx)
{
    KonyvelesFej& f = doc.fej;
    if (!f.afaesed.isValid()) {
        f.afaesed = f.datum;
        f.fordafaesed = f.afaesed;
    }
    // Cleaned before the tests for empty fields, so a text with nothing left after cleaning is
    // refused like a missing one, and the partner search uses the cleaned name.
    f.bizonylatszam = common::cleanedText(f.bizonylatszam);
    f.megjegyzes = common::cleanedText(f.megjegyzes);
    doc.ugyfelnev = common::cleanedText(doc.ugyfelnev);
    f.megnevezes = common::cleanedText(f.megnevezes);

    if (!f.datum.isValid()) {
        return fail(u"Kérem, adja meg a könyvelés dátumát!"_s, Field::Datum);
    }
    // Guards against a mistyped year: after a posting in 2023, a new one dated 2024 asks first.
    // yesNo stands last in the condition, so the question appears just when the rest holds.
    if (ctx.ModositandoID == 0 && ctx.UtolsoKonyvelesDatum.isValid()
        && f.datum.year() != ctx.UtolsoKonyvelesDatum.year()
        && common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Dátum elütés védelem"_s, u"1"_s) == u"1"_s
        && !platform::messages().yesNo(
            u"Figyelem"_s, u"Biztos benne, hogy erre a tárgyévre kíván könyvelni: %1?"_s.arg(f.datum.year()))) {
        return fail(QString(), Field::Datum);
    }
    if (f.afaesed.isValid() && f.datum > f.afaesed
        && !platform::messages().yesNo(
            u"Figyelem"_s, u"Biztos benne, hogy az ÁFA esedékesség időpontja korábbi, mint a könyvelés dátuma?"_s)) {
        return fail(QString(), Field::AfaEsed);
    }
    // Tested while the date is shown; a hidden one is cleared before the save and must not block
    // it.
    if (doc.fordAfaEsedLathato && f.fordafaesed.isValid() && f.afaesed.isValid() && f.afaesed > f.fordafaesed) {
        return fail(u"A fordított ÁFA levonásba helyezése nem lehet korábbi, mint az ÁFA esedékesség!"_s,
                    Field::FordAfaEsed);
    }
    if (f.bizonylatszam.isEmpty()) {
        return fail(u"Kérem, adja meg a bizonylatszámot!"_s, Field::Bizonylatszam);
    }
    if (auto failure = resolvePartner(doc, ctx)) {
        return failure;
    }
    // A partner still to be inserted has id 0 until the save, so the noted decision counts as a
    // partner.
    if (f.tipus != u"E"_s && f.ugyfelid == 0 && ctx.ugyfelDontes.teendo != Teendo::Felvetel) {
        return fail(u"Kérem, válasszon ki egy partnert!"_s, Field::Ugyfel);
    }
    if (f.megnevezes.isEmpty()) {
        return fail(u"Kérem, adja meg a gazdasági esemény rövid leírását!"_s, Field::Esemeny);
    }
    if (doc.tetelek.isEmpty()) {
        return fail(u"Kérem, rögzítsen legalább egy sort a táblázatba!"_s, Field::Tetelek);
    }
    const Money total = vegosszeg(doc.tetelek);
    // A zero total is allowed with several lines, which may cancel out, such as 500 and -500.
    if (cents(total) == 0 && doc.tetelek.size() == 1) {
        return fail(u"A bruttó végösszeg nem lehet 0!"_s, Field::Tetelek);
    }
    if (total.abs() >= Money::forint(100'000'000'000)) {
        return fail(u"A bruttó végösszeg túl nagy!"_s, Field::Tetelek);
    }
    if (cents(doc.kontrollBrutto) != cents(total)) {
        return fail(u"A megadott bruttó végösszeg nem egyezik a kontírsorok végösszegével!"_s, Field::KontrollBrutto);
    }
    // Runs after the other checks because it changes the posting: the line it adds must not mask a
    // wrong control gross.
    cashRounding(doc, ctx, total);
    return std::nullopt;
}

// With lock (inside the save's transaction) the rows checked stay until the commit.
std::optional<KonyvelesFailure> pass1(const KonyvelesDokumentum& doc, const KonyvelesMentesKornyezet& ctx, bool lock)
{
    const KonyvelesFej& f = doc.fej;
    const QSqlDatabase& d = ctx.db;
    if (f.penzintezetid > 0 && !exists(d, u"penzintezet"_s, f.penzintezetid, lock)) {
        return fail(u"A megadott pénzmozgás helyet egy másik felhasználó törölte a rendszerből!"_s, Field::Penzintezet);
    }
    if (f.ugyfelid > 0 && !exists(d, u"ugyfel"_s, f.ugyfelid, lock)) {
        return fail(u"A kiválasztott partnert egy másik felhasználó törölte a rendszerből!"_s, Field::Ugyfel);
    }
    // Remembers rows found already, so ten lines with the same VAT key cost one query.
    QSet<std::pair<QString, int>> checked;
    for (const PostingLine& l : doc.tetelek) {
        const std::pair<QString, int> refs[] = {
            {u"jogcimek"_s, l.jogcimkod}, {u"afakulcs"_s, l.afakod}, {u"csoportok"_s, l.csoport1}};
        for (const auto& [table, id] : refs) {
            // The title is looked up even when its id is 0, so a line without one is refused
            // unless such a row exists. VAT key and group may be missing.
            const bool required = table == u"jogcimek"_s;
            if ((!required && id <= 0) || checked.contains({table, id})) {
                continue;
            }
            if (!exists(d, table, id, lock)) {
                return fail(u"A mentés nem lehetséges, mert a könyvelést érintő egyik adatot (pl. jogcím, áfakulcs, "
                            "csoport) egy másik felhasználó kitörölte!"_s,
                            Field::Tetelek);
            }
            checked.insert({table, id});
        }
    }
    if (f.szamlaid > 0 && !SzamlaKontirozasEgyezes(d, f.szamlaid, std::nullopt, doc.tetelek)) {
        return fail(QString(), Field::Tetelek);
    }
    if (ctx.ModositandoID != 0) {
        const int stored = common::BuildSzamOlvas(d, ctx.ModositandoID, u"KONYVELES"_s);
        if (stored < 0) {
            return fail(u"Ezt a tételt egy másik felhasználó kitörölte, így a mentés nem lehetséges!"_s, Field::Mentes);
        }
        // A stored counter above the loaded one means another save came in between: loaded 3
        // against stored 4 is refused.
        if (f.buildno < stored) {
            return fail(u"Ezt a tételt egy másik felhasználó módosította, így a mentés nem lehetséges!"_s,
                        Field::Mentes);
        }
    }
    return std::nullopt;
}

// The header's columns in the order of the statements, the money columns last.
QStringList headerColumns()
{
    // Must match headerValues position by position, since values are bound by order. Sorrend is
    // left out, so neither insert nor update writes it.
    QStringList names{u"tipus"_s,
                      u"datum"_s,
                      u"afaesed"_s,
                      u"fordafaesed"_s,
                      u"bizonylatszam"_s,
                      u"megnevezes"_s,
                      u"megjegyzes"_s,
                      u"ugyfelid"_s,
                      u"penzintezetid"_s,
                      u"pvagyb"_s,
                      u"bvagyk"_s,
                      u"netto"_s,
                      u"afa"_s,
                      u"brutto"_s,
                      u"szamlaid"_s,
                      u"buildno"_s};
    for (const QString& c : moneyColumnNames()) {
        names << c.toLower();
    }
    return names;
}

// The version is a separate parameter because an insert writes 0 and an update the next number,
// while f keeps the loaded one for the where clause. Texts over the limits are cut without notice.
QVariantList headerValues(const KonyvelesFej& f, int buildno)
{
    QVariantList values{f.tipus,
                        f.datum,
                        common::nullIfEmpty(f.afaesed),
                        common::nullIfEmpty(f.fordafaesed),
                        f.bizonylatszam.left(26),
                        f.megnevezes.left(50),
                        common::nullIfEmpty(f.megjegyzes.left(255)),
                        f.ugyfelid,
                        f.penzintezetid,
                        f.pvagyb,
                        f.bvagyk,
                        f.netto.toDecimalText(),
                        f.afa.toDecimalText(),
                        f.brutto.toDecimalText(),
                        f.szamlaid,
                        buildno};
    for (const Money& m : f.oszlopok.values) {
        values << m.toDecimalText();
    }
    return values;
}

void insertLines(const QSqlDatabase& d, int fejid, const QList<PostingLine>& lines)
{
    // One by one in list order: the new identities keep the line order.
    for (const PostingLine& l : lines) {
        // An unset quantity is stored as NULL, not as 0. The new row ids are not read back into
        // the list.
        db::exec(d,
                 u"insert into konyvelestetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto, megjegyzes, "
                 "csoport1, vtsz, mennyiseg) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                 {fejid,
                  l.jogcimkod,
                  l.oszlopid,
                  l.afakod,
                  l.netto.toDecimalText(),
                  l.afa.toDecimalText(),
                  l.brutto.toDecimalText(),
                  common::nullIfEmpty(l.megjegyzes.left(255)),
                  l.csoport1,
                  common::nullIfEmpty(l.vtsz.left(15)),
                  l.mennyiseg ? QVariant(*l.mennyiseg) : QVariant()});
    }
}

} // namespace

std::optional<KonyvelesFailure> Ellenorzesok(int pass, KonyvelesDokumentum& doc, KonyvelesMentesKornyezet& ctx)
{
    if (pass == 0) {
        return pass0(doc, ctx);
    }
    // Without locks the result is provisional; VeglegesMentes repeats the pass inside its
    // transaction.
    return pass1(doc, ctx, false);
}

std::optional<KonyvelesFailure> AdatmentesElokeszitese(KonyvelesDokumentum& doc, KonyvelesMentesKornyezet& ctx)
{
    // Goes first because it may append a rounding line, which the sums below must include.
    if (auto failure = pass0(doc, ctx)) {
        return failure;
    }
    KonyvelesFej& f = doc.fej;
    Money netto;
    Money afa;
    for (const PostingLine& l : doc.tetelek) {
        netto += l.netto;
        afa += l.afa;
    }
    // Net and VAT are rounded separately and then added, as vegosszeg does it, so the header's
    // gross equals the total used in the checks.
    f.netto = netto.rounded(0);
    f.afa = afa.rounded(0);
    f.brutto = (f.netto + f.afa).rounded(0);
    OszlopSzetosztas(ctx.db, f.oszlopok, doc.tetelek, true);
    const bool expense = f.bvagyk == u"K"_s;
    // Set after the distribution, so one of the two carries the gross and the other is zero,
    // whatever was put there before.
    f.oszlopok[u"BEVETEL"_s] = expense ? Money() : f.brutto;
    f.oszlopok[u"KIADAS"_s] = expense ? f.brutto : Money();
    if (const QString kind = penzintezetTipus(doc, ctx); !kind.isEmpty()) {
        f.pvagyb = kind;
    }
    if (!doc.fordAfaEsedLathato) {
        f.fordafaesed = QDate();
    }
    return std::nullopt;
}

KonyvelesMentesEredmeny VeglegesMentes(KonyvelesDokumentum& doc, KonyvelesMentesKornyezet& ctx)
{
    // The caller's posting changes only once everything is stored.
    KonyvelesDokumentum work = doc;
    KonyvelesFej& f = work.fej;
    const QSqlDatabase& d = ctx.db;
    const bool change = ctx.ModositandoID != 0;
    int id = 0;
    try {
        db::Transaction tx(d);
        // Others may have changed the data since the preparation, so the posting is tested again.
        // This return and those below leave before tx.commit().
        if (auto failure = pass1(work, ctx, true)) {
            return {0, failure};
        }
        const UgyfelDontes& partner = ctx.ugyfelDontes;
        if (partner.teendo == Teendo::Felvetel && f.ugyfelid == 0) {
            try {
                // The inner try gives this failure its own text and field; without it the outer
                // catch would report the general one.
                db::Savepoint sp(d);
                f.ugyfelid = db::scalar(d,
                                        u"insert into ugyfel (szlanev, tipus) values (?, ?) returning id"_s,
                                        {partner.nev, common::nullIfEmpty(partner.tipus)})
                                 .toInt();
                sp.release();
            } catch (const db::DbError&) {
                return {0,
                        KonyvelesFailure{u"Az ügyfél automatikus rögzítése nem sikerült! Rögzítse fel kézzel az "
                                         "ügyfelet a partnernyilvántartásba!"_s,
                                         Field::Ugyfel}};
            }
        } else if (partner.teendo == Teendo::TipusTorles && partner.ugyfelid == f.ugyfelid) {
            // A partner editor open on the old kind must not save it back over the change.
            db::exec(d, u"update ugyfel set tipus = null, buildno = buildno + 1 where id = ?"_s, {f.ugyfelid});
        }

        const QStringList columns = headerColumns();
        if (change) {
            // Only over the version pass 1 accepted; SORREND stays as the day order has it now.
            QString sets;
            for (const QString& c : columns) {
                sets += (sets.isEmpty() ? QString() : u", "_s) + c + u" = ?"_s;
            }
            // Writes 4 over a loaded version 3, and only where 3 is still stored. If another save
            // got there first, no row matches.
            QVariantList values = headerValues(f, f.buildno + 1);
            values << ctx.ModositandoID << f.buildno;
            QSqlQuery q = db::exec(d, u"update konyveles set "_s + sets + u" where id = ? and buildno = ?"_s, values);
            if (q.numRowsAffected() != 1) {
                // Zero rows can mean deleted or changed; a second look at the counter picks the
                // message.
                const bool gone = common::BuildSzamOlvas(d, ctx.ModositandoID, u"KONYVELES"_s) < 0;
                return {0,
                        KonyvelesFailure{
                            gone ? u"Ezt a tételt egy másik felhasználó kitörölte, így a mentés nem lehetséges!"_s
                                 : u"Ezt a tételt egy másik felhasználó módosította, így a mentés nem lehetséges!"_s,
                            Field::Mentes}};
            }
            id = ctx.ModositandoID;
            // Lines are replaced as a whole, so removed ones need no comparison; the row ids
            // change with each save.
            db::exec(d, u"delete from konyvelestetel where fejid = ?"_s, {id});
        } else {
            QString marks;
            for (int i = 0; i < columns.size(); ++i) {
                marks += i == 0 ? u"?"_s : u", ?"_s;
            }
            id = db::scalar(d,
                            u"insert into konyveles ("_s + columns.join(u", "_s) + u") values ("_s + marks
                                + u") returning id"_s,
                            headerValues(f, 0))
                     .toInt();
        }
        insertLines(d, id, work.tetelek);

        // Comes after header and lines are written, so the settlement is refreshed from the new
        // state. Moving a posting from invoice 12 to 15 refreshes both; staying on 12 refreshes it
        // once.
        const int loadedInvoice = work.betoltottSzamlaId;
        if (loadedInvoice > 0 && !SzamlaKiegyenlitesFrissites(d, QString(), loadedInvoice, false)) {
            return {0, KonyvelesFailure{KonyvelesMentesHiba, Field::Mentes}};
        }
        if (f.szamlaid > 0 && f.szamlaid != loadedInvoice
            && !SzamlaKiegyenlitesFrissites(d, QString(), f.szamlaid, false)) {
            return {0, KonyvelesFailure{KonyvelesMentesHiba, Field::Mentes}};
        }
        tx.commit();
    } catch (const db::DbError&) {
        return {0, KonyvelesFailure{KonyvelesMentesHiba, Field::Mentes}};
    }

    f.id = id;
    if (change) {
        // Matches the number just written; otherwise a further save from the same buffer would be
        // refused as outdated.
        ++f.buildno;
    }
    for (PostingLine& l : work.tetelek) {
        l.fejid = id;
    }
    work.betoltottSzamlaId = f.szamlaid;
    doc = work;
    // Carried out by now, so the decision must not reach the next save made with this context.
    ctx.ugyfelDontes = {};
    if (!change) {
        ctx.UtolsoKonyvelesDatum = f.datum;
    }
    return {id, std::nullopt};
}

void MentesUtaniUzenetek(const KonyvelesMentesKornyezet& ctx, int mentettId)
{
    // VeglegesMentes returns 0 for a failed save, so nothing is announced then.
    if (mentettId == 0) {
        return;
    }
    // With 120 shown as the forecast and 121 given by the insert, the user learns the final
    // number. A forecast of 0 means there was nothing to compare.
    if (ctx.ModositandoID == 0 && ctx.elozetesIktatoszam != 0 && ctx.elozetesIktatoszam != mentettId) {
        platform::messages().warning(
            u"Az előzetesen kijelzett iktatószám megváltozott!\nA rögzített tétel végleges iktatószáma: %1"_s.arg(
                mentettId));
    }
    if (ctx.FolyamatosRogzites
        && common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Folyamatos rögzítés közben üzenet"_s, u"0"_s)
               == u"1"_s) {
        platform::messages().information(u"A tétel rögzítése megtörtént, rögzítheti a következőt!"_s);
    }
}

} // namespace postings
