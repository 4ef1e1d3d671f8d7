/*
 * Fills the edit buffer of posting entry and applies the rules that follow user actions, handing
 * texts and focus back as values. A load first settles on change, copy, empty posting or
 * settlement, fills header and lines, then derives what depends on them, with the balance label
 * last. The functions share no state apart from the KonyvelesDokumentum passed in, so order
 * matters: type, date and lines must be in place before the rules that read them. Line fitting and
 * the balance after the posting both start from the control gross.
 */
#include "konyvelesbetoltes.h"

#include "common/amounts.h"
#include "common/lookups.h"
#include "common/settings.h"
#include "db/db.h"
#include "kiegyenlites.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace postings {

namespace {

const QString szamlaMod = u"SZAMLA"_s;

// A NULL amount counts as zero, so sums and comparisons need no null case.
Money money(const QVariant& v)
{
    return v.isNull() ? Money() : Money::fromDecimalText(v.toString());
}

QString nullableText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

QDate nullableDate(const QVariant& v)
{
    return v.isNull() ? QDate() : v.toDate();
}

// A place the defaults or the invoice gave may be missing; the window's place list then
// stays on its first row.
void ensureMoneyPlace(const QSqlDatabase& db, KonyvelesFej& fej)
{
    if (fej.penzintezetid != 0) {
        return;
    }
    // Sorting by kind puts a "B" place ahead of a "P" one. Id and kind come from the same row, so
    // they agree; with no place in the table both stay as they were.
    QSqlQuery q = db::exec(db, u"select id, pvagyb from penzintezet order by pvagyb, megnevezes limit 1"_s);
    if (q.next()) {
        fej.penzintezetid = q.value(0).toInt();
        fej.pvagyb = q.value(1).toString();
    }
}

// The money place and its kind, as the place box sets them.
void setMoneyPlace(const QSqlDatabase& db, KonyvelesFej& fej, int placeId, const QString& fallbackKind)
{
    fej.penzintezetid = placeId;
    const QVariant kind = db::scalar(db, u"select pvagyb from penzintezet where id = ?"_s, {placeId});
    fej.pvagyb = kind.isValid() ? kind.toString() : fallbackKind;
}

// Turns the empty posting already in result.doc into a settlement. Date and type go in first,
// because SzamlaAdatokBetoltese derives the VAT dates from the date and the reverse-charge test
// reads the type.
void prepareSettlement(const QSqlDatabase& db, LoadResult& result, int invoiceId, const QDate& today)
{
    const std::optional<InvoiceRow> invoice = loadInvoiceRow(db, invoiceId);
    if (!invoice) {
        result.figyelmeztetes = SzamlaTorolveUzenet;
        return;
    }
    KonyvelesFej& fej = result.doc.fej;
    fej.datum = invoice->fizmodkp == u"T"_s ? invoice->kelt : today;
    fej.tipus = invoice->tipus == u"K"_s ? u"K"_s : u"B"_s;
    ensureMoneyPlace(db, fej);
    SzamlaAdatokBetoltese(db, result.doc, *invoice);
    result.focus = EntryFocus::ControlGross;
}

} // namespace

NewPostingDefaults initialDefaults(const QSqlDatabase& db)
{
    NewPostingDefaults d;
    d.pvagyb = common::CegBeallitasOlvas(db, AlapertelmezettPenzmozgas, u"P"_s) == u"B"_s ? u"B"_s : u"P"_s;
    d.penzintezetid = AlapertelmezettPenzintezet(db, d.pvagyb);
    return d;
}

void carryDefaultsAfterSave(const KonyvelesFej& saved,
                            int ModositandoID,
                            NewPostingDefaults& defaults,
                            QDate& UtolsoKonyvelesDatum)
{
    // A changed posting may be an old one; taking its date over would misdate the next new entry.
    if (ModositandoID != 0) {
        return;
    }
    defaults.tipus = saved.tipus;
    defaults.bvagyk = saved.bvagyk;
    defaults.pvagyb = saved.pvagyb;
    defaults.penzintezetid = saved.penzintezetid;
    UtolsoKonyvelesDatum = saved.datum;
}

std::optional<KonyvelesFej> loadPostingHeader(const QSqlDatabase& db, int id)
{
    // The reads below are tied to this order: 18 fixed columns at 0 to 17, then the money columns.
    // A column added here moves the offset in the last loop.
    QString columns = u"id, tipus, datum, afaesed, fordafaesed, bizonylatszam, megnevezes, megjegyzes, ugyfelid, "
                      "penzintezetid, pvagyb, bvagyk, netto, afa, brutto, szamlaid, sorrend, buildno"_s;
    for (const QString& c : moneyColumnNames()) {
        columns += u", "_s + c.toLower();
    }
    QSqlQuery q = db::exec(db, u"select "_s + columns + u" from konyveles where id = ?"_s, {id});
    if (!q.next()) {
        return std::nullopt;
    }
    KonyvelesFej f;
    f.id = q.value(0).toInt();
    // Trimmed because type, kind and direction are compared exactly, and a padded "K " would match
    // none of the rules.
    f.tipus = q.value(1).toString().trimmed();
    f.datum = nullableDate(q.value(2));
    f.afaesed = nullableDate(q.value(3));
    f.fordafaesed = nullableDate(q.value(4));
    f.bizonylatszam = q.value(5).toString();
    f.megnevezes = q.value(6).toString();
    f.megjegyzes = nullableText(q.value(7));
    f.ugyfelid = q.value(8).toInt();
    f.penzintezetid = q.value(9).toInt();
    f.pvagyb = q.value(10).toString().trimmed();
    f.bvagyk = q.value(11).toString().trimmed();
    f.netto = money(q.value(12));
    f.afa = money(q.value(13));
    f.brutto = money(q.value(14));
    f.szamlaid = q.value(15).toInt();
    f.sorrend = q.value(16).toInt();
    f.buildno = q.value(17).toInt();
    // The money columns were appended in moneyColumnNames() order, which is the order of
    // oszlopok.values, so the first is read from column 18 and the second from 19.
    for (int i = 0; i < int(f.oszlopok.values.size()); ++i) {
        f.oszlopok.values[i] = money(q.value(18 + i));
    }
    return f;
}

LoadResult BizonylatAdatokBetoltese(const QSqlDatabase& db,
                                    const LoadRequest& request,
                                    const NewPostingDefaults& defaults,
                                    const QDate& UtolsoKonyvelesDatum,
                                    const QDate& today)
{
    LoadResult result;
    result.BetoltendoID = request.BetoltendoID;
    const bool settlement = request.RogzitesMod == szamlaMod;
    // For a settlement BetoltendoID is an invoice number, so no posting is loaded by it: 57 with
    // "SZAMLA" gives loadedId 0, while 57 without it loads posting 57.
    const int loadedId = settlement ? 0 : result.BetoltendoID;
    std::optional<KonyvelesFej> stored = loadedId > 0 ? loadPostingHeader(db, loadedId) : std::nullopt;
    // A copy source that is gone turns the request into an empty new posting. A settlement keeps
    // its id, which is still needed to find the invoice.
    if (!stored && request.RogzitesMod.isEmpty()) {
        result.BetoltendoID = 0;
    }
    KonyvelesDokumentum& doc = result.doc;
    if (request.ModositandoID != 0) {
        result.caption = u"Könyvelési tétel módosítása"_s;
        if (!stored) {
            result.torolt = true;
            result.figyelmeztetes = TetelTorolveUzenet;
            return result;
        }
        doc.fej = *stored;
        doc.tetelek = loadLines(db, LineTable::Konyvelestetel, loadedId);
        // Remembered apart from szamlaid, so the save can also refresh the invoice the posting
        // leaves when its pairing changes.
        doc.betoltottSzamlaId = doc.fej.szamlaid;
        result.iktatoszam = doc.fej.id;
    } else {
        result.caption = u"Új tétel könyvelése"_s;
        const bool copy = !settlement && result.BetoltendoID != 0;
        if (copy) {
            doc.fej = *stored;
            doc.fej.id = 0;
            // The copy's lines are new ones: nothing may tie them to the source's rows.
            doc.tetelek = loadLines(db, LineTable::Konyvelestetel, loadedId);
            for (PostingLine& l : doc.tetelek) {
                l.id = 0;
                l.fejid = 0;
            }
        } else {
            KonyvelesFej& f = doc.fej;
            f.tipus = defaults.tipus;
            f.datum = UtolsoKonyvelesDatum.isValid() ? UtolsoKonyvelesDatum : today;
            f.afaesed = f.datum;
            f.fordafaesed = f.datum;
            f.ugyfelid = 0;
            f.penzintezetid = defaults.penzintezetid;
            f.pvagyb = defaults.pvagyb;
            f.bvagyk = defaults.bvagyk;
            f.oszlopok[u"BEVETEL"_s] = Money();
            f.oszlopok[u"KIADAS"_s] = Money();
            f.szamlaid = 0;
        }
        // Version and day order belong to a stored row, so a copy must not inherit those of its
        // source.
        doc.fej.buildno = 0;
        doc.fej.sorrend = 99999;
        // A forecast only: the insert gives the real id, and MentesUtaniUzenetek reports a
        // difference.
        result.iktatoszam = KovetkezoIktatoszam(db);
    }
    // The id travels by value, so the function can clear fej.ugyfelid before it looks the partner
    // up.
    UgyfelAdatokBeallitasa(db, doc, doc.fej.ugyfelid);
    doc.kontrollBrutto = doc.fej.brutto.rounded(0);
    ensureMoneyPlace(db, doc.fej);
    FordAfaEsedOnOff(db, doc);
    if (settlement && request.ModositandoID == 0 && result.BetoltendoID > 0) {
        prepareSettlement(db, result, result.BetoltendoID, today);
    }
    // Comes last because date, money place, direction and control gross all enter the label.
    result.egyenlegFelirat = EgyenlegKijelzes(db, doc, request.ModositandoID, false, result.napiEgyenleg);
    return result;
}

void UgyfelAdatokBeallitasa(const QSqlDatabase& db, KonyvelesDokumentum& doc, int id)
{
    // Cleared first, so an unknown id cannot leave the former partner's name behind.
    doc.fej.ugyfelid = 0;
    doc.ugyfelnev.clear();
    if (id <= 0) {
        return;
    }
    QSqlQuery q = db::exec(db, u"select id, szlanev from ugyfel where id = ?"_s, {id});
    if (q.next()) {
        doc.fej.ugyfelid = q.value(0).toInt();
        doc.ugyfelnev = q.value(1).toString();
    }
}

// Both joins are inner, so an invoice whose partner or payment method has no row also counts as
// not found.
std::optional<InvoiceRow> loadInvoiceRow(const QSqlDatabase& db, int id)
{
    QSqlQuery q = db::exec(db,
                           u"select sz.id, sz.tipus, sz.ugyfelid, sz.bizonylatszam, sz.megjegyzes, sz.brutto, "
                           "u.szlanev, sz.kelt, sz.teljesites, sz.brutto - sz.kiegyenlitve, f.kp "
                           "from szamla sz join ugyfel u on u.id = sz.ugyfelid join fizmod f on f.id = sz.fizmodkod "
                           "where sz.id = ?"_s,
                           {id});
    if (!q.next()) {
        return std::nullopt;
    }
    InvoiceRow r;
    r.id = q.value(0).toInt();
    r.tipus = q.value(1).toString().trimmed();
    r.ugyfelid = q.value(2).toInt();
    r.bizonylatszam = q.value(3).toString();
    r.megjegyzes = nullableText(q.value(4));
    r.brutto = money(q.value(5));
    r.ugyfelnev = q.value(6).toString();
    r.kelt = nullableDate(q.value(7));
    r.teljesites = nullableDate(q.value(8));
    r.tartozas = money(q.value(9));
    r.fizmodkp = q.value(10).toString().trimmed();
    return r;
}

void SzamlaAdatokBetoltese(const QSqlDatabase& db, KonyvelesDokumentum& doc, const InvoiceRow& invoice)
{
    KonyvelesFej& fej = doc.fej;
    fej.szamlaid = invoice.id;
    // VAT falls due with the payment, but never before the supply itself.
    fej.afaesed = fej.datum >= invoice.teljesites ? fej.datum : invoice.teljesites;
    // With a payment on the 10th and a supply on the 15th both dates become the 15th. A null
    // teljesites sorts before valid dates, so the posting date then stands.
    fej.fordafaesed = fej.afaesed;
    fej.bizonylatszam = invoice.bizonylatszam;
    fej.ugyfelid = invoice.ugyfelid;
    doc.ugyfelnev = invoice.ugyfelnev;
    doc.kontrollBrutto = invoice.tartozas;
    fej.bvagyk = invoice.tipus == u"K"_s ? u"B"_s : u"K"_s;
    const QString kind = invoice.fizmodkp == u"T"_s ? u"P"_s : u"B"_s;
    setMoneyPlace(db, fej, AlapertelmezettPenzintezet(db, kind), kind);

    doc.tetelek = loadLines(db, LineTable::Szamlatetel, invoice.id);
    // These ids are rows of the invoice's own line table; kept, they would point at unrelated
    // posting lines.
    for (PostingLine& l : doc.tetelek) {
        l.id = 0;
        l.fejid = 0;
    }
    FordAfaEsedOnOff(db, doc);

    InvoiceHeader header;
    header.id = invoice.id;
    header.tipus = invoice.tipus;
    header.teljesites = invoice.teljesites;
    header.bizonylatszam = invoice.bizonylatszam;
    header.ugyfelid = invoice.ugyfelid;
    header.brutto = invoice.brutto;
    header.megjegyzes = invoice.megjegyzes;
    // Named before the fitting below, so the lines it sees still carry the invoice's full amounts.
    fej.megnevezes = KiegyenlitesEsemenyNev(db, header, doc.tetelek);

    // With several lines nobody can tell which one the part payment covered.
    if (doc.tetelek.size() == 1 && invoice.brutto != invoice.tartozas) {
        // An invoice of 127 000 with 50 000 outstanding gets its only line cut to 50 000. Several
        // lines keep the invoice's amounts, and pass0 in the save refuses them until their total
        // meets the control gross.
        TetelekOsszegAutomataSzamolasa(db, doc);
    }
}

AutoFillResult AutoKitoltes(const QSqlDatabase& db, KonyvelesDokumentum& doc, bool withAmounts)
{
    AutoFillResult result;
    if (doc.fej.szamlaid > 0) {
        return result; // a paired posting keeps the invoice's lines
    }
    // The search below compares the whole name, so stray spaces would hide an earlier posting.
    doc.fej.megnevezes = doc.fej.megnevezes.trimmed();
    if (doc.fej.megnevezes.isEmpty()) {
        result.figyelmeztetes = EsemenyNevNelkulUzenet;
        result.focus = EntryFocus::EventName;
        return result;
    }
    QSqlQuery q = db::exec(db,
                           u"select id, penzintezetid, pvagyb, bvagyk, brutto, megjegyzes from konyveles "
                           "where megnevezes = ? order by datum desc, sorrend desc, id desc limit 1"_s,
                           {doc.fej.megnevezes});
    if (!q.next()) {
        result.figyelmeztetes = IsmeretlenEsemenyUzenet;
        return result;
    }
    const int sourceId = q.value(0).toInt();
    doc.fej.bvagyk = q.value(3).toString().trimmed() == u"K"_s ? u"K"_s : u"B"_s;
    doc.fej.penzintezetid = q.value(1).toInt();
    doc.fej.pvagyb = q.value(2).toString().trimmed();
    doc.fej.megjegyzes = withAmounts ? nullableText(q.value(5)) : QString();
    doc.kontrollBrutto = withAmounts ? money(q.value(4)).rounded(0) : Money();

    // Emptied only now, so a missing or unknown event name leaves the user's lines alone.
    doc.tetelek.clear();
    for (const PostingLine& source : loadLines(db, LineTable::Konyvelestetel, sourceId)) {
        // Copied field by field into a fresh line, so neither id nor fejid of the source comes
        // along.
        PostingLine l;
        l.jogcimkod = source.jogcimkod;
        l.oszlopid = source.oszlopid;
        l.afakod = source.afakod;
        if (withAmounts) {
            l.netto = source.netto;
            l.afa = source.afa;
            l.brutto = source.brutto;
            l.megjegyzes = source.megjegyzes;
            l.csoport1 = source.csoport1;
            l.vtsz = source.vtsz;
            l.mennyiseg = source.mennyiseg;
        }
        doc.tetelek.append(l);
    }
    FordAfaEsedOnOff(db, doc);
    result.focus = EntryFocus::ControlGross;
    return result;
}

bool TetelekOsszegAutomataSzamolasa(const QSqlDatabase& db, KonyvelesDokumentum& doc)
{
    if (doc.tetelek.size() != 1) {
        return false;
    }
    PostingLine& l = doc.tetelek.first();
    const double rate = common::AfaKulcsErtek(l.afakod, db);
    const Money control = doc.kontrollBrutto;
    // Scaling needs two positive amounts; otherwise ratio stays 0 and the quantity is left alone.
    // It must be worked out before the gross is overwritten: a line of 127 000 with quantity 10
    // and a control gross of 63 500 gives 0.5, hence quantity 5.
    const bool scale = control > Money() && l.brutto > Money();
    const double ratio = scale ? double(control.units()) / double(l.brutto.units()) : 0;
    l.brutto = control;
    l.netto = common::NettoBruttobol(0, control, rate);
    // Taken as the remainder, so net and VAT add up to the control gross exactly, whatever
    // rounding the net had.
    l.afa = l.brutto - l.netto;
    if (ratio != 0 && l.mennyiseg && *l.mennyiseg != 0) {
        *l.mennyiseg *= ratio;
    }
    return true;
}

Totals CalcOsszesen(const KonyvelesDokumentum& doc)
{
    const LineTotals l = lineTotals(doc.tetelek);
    Totals t;
    t.netto = l.netto;
    t.afa = l.afa;
    t.osszesen = l.osszesen;
    t.mennyiseg = l.mennyiseg;
    t.nettoSzoveg = common::ForintFormazas(t.netto);
    t.afaSzoveg = common::ForintFormazas(t.afa);
    t.osszesenSzoveg = common::ForintFormazas(t.osszesen);
    t.mennyisegSzoveg = common::OsszegFormazas(6, t.mennyiseg);
    return t;
}

Money maradekBrutto(const KonyvelesDokumentum& doc)
{
    return maradekBrutto(doc.kontrollBrutto, doc.tetelek);
}

bool osszegEgyezik(const KonyvelesDokumentum& doc)
{
    return osszegEgyezik(doc.kontrollBrutto, doc.tetelek);
}

QString EgyenlegKijelzes(
    const QSqlDatabase& db, const KonyvelesDokumentum& doc, int ModositandoID, bool keepBalance, Money& napiEgyenleg)
{
    // napiEgyenleg is both input and output: when it is not recomputed, the caller's earlier value
    // goes into the label.
    if (!keepBalance && doc.fej.penzintezetid != 0) {
        // Up to the end of the posting day: the balance the day closes with.
        const QDate next = doc.fej.datum.isValid() ? doc.fej.datum.addDays(1) : QDate();
        // Leaving out ModositandoID keeps a changed posting from counting twice, once in the
        // stored balance and once through the control gross.
        napiEgyenleg = PenzkeszletEgyenleg(db, QString(), doc.fej.penzintezetid, 0, next, ModositandoID);
    }
    const bool kiadas = doc.fej.bvagyk == u"K"_s;
    // With a day's balance of 100 000 and a control gross of 30 000, an expense shows 70 000 and
    // an income 130 000.
    const Money after = kiadas ? napiEgyenleg - doc.kontrollBrutto : napiEgyenleg + doc.kontrollBrutto;
    return u"(napi záróegyenleg: "_s + common::OsszegFormazas(0, napiEgyenleg) + u" Ft, "_s
           + (kiadas ? u"kiadás"_s : u"bevétel"_s) + u" után: "_s + common::OsszegFormazas(0, after) + u" Ft)"_s;
}

bool FordAfaEsedOnOff(const QSqlDatabase& db, KonyvelesDokumentum& doc)
{
    bool visible = false;
    if (doc.fej.tipus == u"B"_s && !doc.tetelek.isEmpty()) {
        QSet<int> reverseCharge;
        QSqlQuery q = db::exec(db, u"select id from afakulcs where fordafa = 'T' and kulcs > 0"_s);
        while (q.next()) {
            reverseCharge.insert(q.value(0).toInt());
        }
        for (const PostingLine& l : doc.tetelek) {
            if (reverseCharge.contains(l.afakod)) {
                visible = true;
                break;
            }
        }
    }
    // The save reads this flag too: while it is false, fordafaesed is stored as NULL.
    doc.fordAfaEsedLathato = visible;
    return visible;
}

bool DatumOnExitFigyelo(KonyvelesDokumentum& doc, DateField field, const QDate& atEntry, const QDate& today)
{
    KonyvelesFej& f = doc.fej;
    QDate& date = field == DateField::Datum ? f.datum : f.afaesed;
    // An empty date goes on even when unchanged, so that it gets filled.
    if (date == atEntry && date.isValid()) {
        return false;
    }
    if (field == DateField::Datum) {
        if (!f.datum.isValid()) {
            f.datum = today;
        }
        // A new posting date makes both VAT dates follow it, even ones typed before.
        f.afaesed = f.datum;
        f.fordafaesed = f.datum;
    } else {
        if (!f.afaesed.isValid()) {
            f.afaesed = f.datum;
        }
        f.fordafaesed = f.afaesed;
    }
    return true;
}

bool kontrollBruttoKilepes(const QSqlDatabase& db, KonyvelesDokumentum& doc, Money atEntry)
{
    if (doc.kontrollBrutto == atEntry) {
        return false;
    }
    // Zero does not wipe the line's amounts, yet the result is still true because the balance
    // label changes.
    if (!doc.kontrollBrutto.isZero()) {
        TetelekOsszegAutomataSzamolasa(db, doc);
    }
    return true;
}

PairingState SzamlaParositasEsemenyei(const KonyvelesDokumentum& doc)
{
    PairingState s;
    // Nothing is remembered between calls, so the state must be asked for again after pairing or
    // unpairing.
    s.paired = doc.fej.szamlaid > 0;
    s.buttonVisible = doc.fej.tipus == u"K"_s || doc.fej.tipus == u"B"_s;
    s.buttonCaption = s.paired ? u"Számla hozzárendelés megszüntetése"_s : u"Számla keresése [F6]"_s;
    s.f6Shortcut = !s.paired;
    s.autoFillEnabled = !s.paired;
    s.typeBoxEnabled = !s.paired;
    return s;
}

void unpairInvoice(KonyvelesDokumentum& doc)
{
    // betoltottSzamlaId is left alone, so the save still refreshes the invoice that was let go.
    doc.fej.szamlaid = 0;
}

bool BevetelKiadasValtasEngedelyezesONOFF(const KonyvelesDokumentum& doc)
{
    return doc.tetelek.isEmpty();
}

} // namespace postings
