#include "szamlarogzitrules.h"

#include "common/amounts.h"
#include "common/lookups.h"
#include "common/settings.h"
#include "common/sql.h"
#include "db/db.h"

#include <QSqlQuery>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using postings::PostingLine;

namespace invoices {

namespace {

// Goes through decimal text rather than a floating-point number, so the stored digits are kept;
// NULL becomes a default Money.
Money money(const QVariant& v)
{
    return v.isNull() ? Money() : Money::fromDecimalText(v.toString());
}

QDate date(const QVariant& v)
{
    return v.isNull() ? QDate() : v.toDate();
}

// Integer division drops the remainder, so a difference of 99 units counts as 0 and one of 100
// units as 1.
std::int64_t cents(Money m)
{
    return m.units() / 100;
}

// readHeader takes these columns by position, so a change in their order or number must be made in
// both places. loadInvoice and AutoKitoltes share the list.
const QString headerColumns = u"id, tipus, ugyfelid, bizonylatszam, megjegyzes, kelt, teljesites, esedekesseg, "
                              "kiegyenlites, afaesed, fordafaesed, fizmodkod, netto, mnetto, afa, brutto, "
                              "kiegyenlitve, penzforgalmiafas, evas, buildno, elozmenyszla"_s;

// Expects the query to stand on a row already and to have been selected with headerColumns.
SzamlaFej readHeader(const QSqlQuery& q)
{
    SzamlaFej f;
    f.id = q.value(0).toInt();
    f.tipus = q.value(1).toString().trimmed();
    f.ugyfelid = q.value(2).toInt();
    f.bizonylatszam = q.value(3).toString();
    f.megjegyzes = q.value(4).isNull() ? QString() : q.value(4).toString();
    f.kelt = date(q.value(5));
    f.teljesites = date(q.value(6));
    f.esedekesseg = date(q.value(7));
    f.kiegyenlites = date(q.value(8));
    f.afaesed = date(q.value(9));
    f.fordafaesed = date(q.value(10));
    f.fizmodkod = q.value(11).toInt();
    f.netto = money(q.value(12));
    f.mnetto = money(q.value(13));
    f.afa = money(q.value(14));
    f.brutto = money(q.value(15));
    f.kiegyenlitve = money(q.value(16));
    // Flags are text columns: only "T" after trimming is true, so NULL and every other text read
    // as false.
    f.penzforgalmiafas = q.value(17).toString().trimmed() == u"T"_s;
    f.evas = q.value(18).toString().trimmed() == u"T"_s;
    f.buildno = q.value(19).toInt();
    f.elozmenyszla = q.value(20).isNull() ? QString() : q.value(20).toString();
    return f;
}

// The header values the document shows once lines, partner and boxes are known.
void afterLoad(const QSqlDatabase& db, SzamlaDokumentum& doc)
{
    // The control gross starts from the sum of the lines, not from the stored gross in the header,
    // so the lines must be loaded before this runs.
    const SzamlaOsszegek o = CalcOsszesen(doc);
    doc.kontrollBrutto = o.osszesen;
    doc.eredetiNetto = doc.fej.mnetto.rounded(0);
    // Partial deduction is not read from a flag of its own: it is inferred when the original net
    // and the net differ by at least 100 units.
    doc.reszlegesAfa = doc.fej.tipus == u"B"_s && cents(doc.fej.mnetto - doc.fej.netto) != 0;
    // These two fields are kept only for type B, so values loaded from a row are dropped for other
    // types.
    if (doc.fej.tipus != u"B"_s) {
        doc.fej.evas = false;
        doc.fej.elozmenyszla.clear();
    }
    doc.evaLathato = evaLathato(doc);
    FordAfaEsedOnOff(db, doc);
}

} // namespace

// The fallback passed to each read equals the member's initial value in the struct; keep the two
// in step when changing a default. Switches are on only when the stored text is exactly "1".
SzamlaBeallitasok SzamlaBeallitasok::olvas(const QSqlDatabase& db)
{
    SzamlaBeallitasok s;
    s.afa45 = common::CegBeallitasOlvas(db, u"45 napos ÁFA halasztás"_s, u"0"_s) == u"1"_s;
    s.teljesitesFelajanlas =
        common::CegBeallitasOlvas(db, u"Teljesítés felajánlás dátuma"_s, u"ESEDEKESSEG"_s).trimmed();
    s.sorszamNoveloMode = common::CegBeallitasOlvas(db, u"Szamla sorszam novelo mode"_s, u"HATUL"_s).trimmed();
    s.vtsz = common::CegBeallitasOlvas(db, u"VTSZ adatok rogzitese"_s, u"0"_s) == u"1"_s;
    s.kerekitesMod = common::CegBeallitasOlvas(db, u"Pénztár kerekítés módja"_s, u"KÉZI"_s).trimmed();
    s.fizmodFelajanlas =
        common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Fizetési mód felajánlás"_s, u"1"_s) == u"1"_s;
    s.folyamatosUzenet =
        common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Folyamatos rögzítés közben üzenet"_s, u"0"_s) == u"1"_s;
    s.datumElutesVedelem =
        common::RegBeallitasOlvas(true, u"Beállítások"_s, u"Dátum elütés védelem"_s, u"1"_s) == u"1"_s;
    return s;
}

// The pointer refers to an element of fizmodok, so it must not be kept across a change of that
// list. Callers must handle null for an unknown id.
const Fizmod* SzamlaKornyezet::fizmod(int id) const
{
    for (const Fizmod& f : fizmodok) {
        if (f.id == id) {
            return &f;
        }
    }
    return nullptr;
}

int SzamlaKornyezet::napok(int fizmodId) const
{
    const Fizmod* f = fizmod(fizmodId);
    return f ? f->napok : 0;
}

QList<Fizmod> fizmodLista(const QSqlDatabase& db)
{
    QList<Fizmod> r;
    QSqlQuery q = db::exec(
        db, u"select id, megnevezes, esedekesseg, kp, autokiegy, alapertelmezett from fizmod order by megnevezes"_s);
    while (q.next()) {
        // The values are given in the order of Fizmod's members, so reordering either the struct
        // or the select would mix them up without an error for the flags.
        r.append({q.value(0).toInt(),
                  q.value(1).toString(),
                  q.value(2).toInt(),
                  q.value(3).toString().trimmed() == u"T"_s,
                  q.value(4).toString().trimmed() == u"T"_s,
                  q.value(5).toString().trimmed() == u"T"_s});
    }
    return r;
}

// If several methods are marked default, the first in list order wins.
int alapertelmezettFizmod(const QList<Fizmod>& fizmodok)
{
    for (const Fizmod& f : fizmodok) {
        if (f.alapertelmezett) {
            return f.id;
        }
    }
    return fizmodok.isEmpty() ? 0 : fizmodok.first().id;
}

void Afaesedfelajanlas(SzamlaDokumentum& doc, const SzamlaKornyezet& k)
{
    SzamlaFej& f = doc.fej;
    // The dates are left as they are here, not cleared; PenzforgalmiValtas does the clearing when
    // the box is ticked.
    if (f.penzforgalmiafas) {
        return;
    }
    f.afaesed = f.teljesites;
    // For example, a performance date of 2024-01-10 gives a VAT date of 2024-02-24. An empty
    // performance date leaves both VAT dates empty.
    if (k.beallitasok.afa45 && f.tipus == u"K"_s && f.afaesed.isValid()) {
        f.afaesed = f.afaesed.addDays(45);
    }
    f.fordafaesed = f.afaesed;
}

void EsedekessegAllitas(SzamlaDokumentum& doc, const SzamlaKornyezet& k)
{
    SzamlaFej& f = doc.fej;
    const QString& mode = k.beallitasok.teljesitesFelajanlas;
    if (!f.kelt.isValid() || k.importMod) {
        return;
    }
    const int days = k.napok(f.fizmodkod);
    // In this mode the due date follows the performance date, so only the due date is set and the
    // performance and VAT dates stay untouched.
    if (mode == u"TELJBOLFIZHAT"_s) {
        // Counted from an empty performance date it would be no date at all.
        if (f.teljesites.isValid()) {
            f.esedekesseg = f.teljesites.addDays(days);
        }
        return;
    }
    f.esedekesseg = f.kelt.addDays(days);
    // An empty mode keeps a performance date that is already filled in; other modes overwrite it.
    // With issue date 2024-03-01 and 8 days, the due date is 2024-03-09, and the performance date
    // becomes 2024-03-09 under "ESEDEKESSEG" but 2024-03-01 otherwise.
    if (!(mode.isEmpty() && f.teljesites.isValid())) {
        f.teljesites = mode == u"ESEDEKESSEG"_s ? f.esedekesseg : f.kelt;
    }
    // Both calls read the performance date, so they must come after it is settled.
    doc.evaLathato = evaLathato(doc);
    Afaesedfelajanlas(doc, k);
}

bool evaLathato(const SzamlaDokumentum& doc)
{
    // The validity test is needed because a null QDate compares as earlier than any real date and
    // would pass the limit.
    return doc.fej.tipus == u"B"_s && doc.fej.teljesites.isValid() && doc.fej.teljesites <= QDate(2020, 12, 31);
}

bool DatumOnExitFigyelo(
    SzamlaDokumentum& doc, const SzamlaKornyezet& k, DatumMezo mezo, const QDate& atEntry, const QDate& today)
{
    SzamlaFej& f = doc.fej;
    const QString& mode = k.beallitasok.teljesitesFelajanlas;
    const bool teljbol = mode == u"TELJBOLFIZHAT"_s;
    // An empty date never counts as unchanged, so leaving an empty box still runs its rule even if
    // it was empty on entry.
    auto unchanged = [&](const QDate& d) { return d.isValid() && d == atEntry; };
    switch (mezo) {
    case DatumMezo::Kelt:
        if (unchanged(f.kelt)) {
            return false;
        }
        if (!f.kelt.isValid()) {
            f.kelt = today;
        }
        // Under "TELJBOLFIZHAT" the issue date does not determine the due date, so changing it has
        // no further effect.
        if (!teljbol) {
            EsedekessegAllitas(doc, k);
        }
        return true;
    case DatumMezo::Teljesites:
        if (unchanged(f.teljesites)) {
            return false;
        }
        if (!f.teljesites.isValid()) {
            f.teljesites = mode == u"ESEDEKESSEG"_s ? f.esedekesseg : f.kelt;
        }
        doc.evaLathato = evaLathato(doc);
        Afaesedfelajanlas(doc, k);
        // Here the due date counts from the performance date, so it is computed after an empty box
        // has been given its default above.
        if (teljbol) {
            EsedekessegAllitas(doc, k);
        }
        return true;
    case DatumMezo::Esedekesseg: {
        // Unlike the other boxes, a filled due date is accepted as typed and atEntry is ignored;
        // only an empty one is computed.
        if (f.esedekesseg.isValid()) {
            return false;
        }
        // An empty base date leaves the box empty rather than making a day-0 date.
        const QDate base = teljbol ? f.teljesites : f.kelt;
        if (base.isValid()) {
            f.esedekesseg = base.addDays(k.napok(f.fizmodkod));
        }
        return true;
    }
    case DatumMezo::Afaesed:
        if (unchanged(f.afaesed)) {
            return false;
        }
        // Emptying the VAT date empties the reverse-charge date as well, as no default is offered
        // for this box.
        f.fordafaesed = f.afaesed;
        return true;
    }
    return false;
}

void PenzforgalmiValtas(SzamlaDokumentum& doc, const SzamlaKornyezet& k, bool ticked)
{
    // The flag must be set first, because Afaesedfelajanlas returns without doing anything while
    // it is true.
    doc.fej.penzforgalmiafas = ticked;
    if (ticked) {
        doc.fej.afaesed = QDate();
        doc.fej.fordafaesed = QDate();
    } else {
        Afaesedfelajanlas(doc, k);
    }
}

void FizmodValtas(SzamlaDokumentum& doc, const SzamlaKornyezet& k, int fizmodId)
{
    doc.fej.fizmodkod = fizmodId;
    EsedekessegAllitas(doc, k);
}

// Mode "ELOL" steps the first digit run, other modes the run at the very end. Stepping up,
// "2024/0099" becomes "2024/0100" by the end run, and "12/2024" becomes "13/2024" by the first.
QString UpDown1Click(const QString& number, bool up, const QString& mode)
{
    const QString s = number.trimmed();
    if (s.isEmpty()) {
        return number;
    }
    int start = 0;
    int end = 0; // one past the run
    if (mode == u"ELOL"_s) {
        start = 0;
        while (start < s.size() && !s[start].isDigit()) {
            ++start;
        }
        // This counts the characters from the first digit to the end of the text, not the digits
        // of the run: "A7" is left alone, while "A7/" steps to "A8/".
        if (s.size() - start < 2) {
            return number;
        }
        end = start;
        while (end < s.size() && s[end].isDigit()) {
            ++end;
        }
    } else {
        end = s.size();
        if (!s[end - 1].isDigit()) {
            return number;
        }
        start = end;
        while (start > 0 && s[start - 1].isDigit()) {
            --start;
        }
    }
    const QString run = s.mid(start, end - start);
    bool ok = false;
    const qint64 value = run.toLongLong(&ok);
    // The value is parsed as 64-bit so that a run above the 32-bit limit can be recognised; one
    // too long even for that clears ok.
    if (!ok || value > std::numeric_limits<qint32>::max()) {
        return number;
    }
    qint64 next = value;
    if (up) {
        if (value == std::numeric_limits<qint32>::max()) {
            return number; // the step would leave the integer range
        }
        // Stepping down from 1 or 0 falls through both branches, so next keeps the old value.
        next = value + 1;
    } else if (value > 1) {
        next = value - 1;
    }
    QString digits = QString::number(next);
    // Padding applies only to runs that had a leading zero: "0100" down gives "0099", but "100"
    // down gives "99". "0999" up needs no padding and gives "1000".
    if (run.startsWith(u'0') && digits.size() < run.size()) {
        digits = digits.rightJustified(run.size(), u'0');
    }
    return s.left(start) + digits + s.mid(end);
}

bool kontrollBruttoKilepes(const QSqlDatabase& db, SzamlaDokumentum& doc, Money atEntry)
{
    // A zero control gross counts as not given, and with several lines there is no telling which
    // one should take the amount.
    if (doc.kontrollBrutto.isZero() || doc.kontrollBrutto == atEntry || doc.tetelek.size() != 1) {
        return false;
    }
    PostingLine& l = doc.tetelek.first();
    l.brutto = doc.kontrollBrutto;
    l.netto = common::NettoBruttobol(0, l.brutto, l.afakod > 0 ? common::AfaKulcsErtek(l.afakod, db) : 0.0);
    // VAT is taken as the remainder, so net plus VAT equals the control gross however the net was
    // rounded.
    l.afa = l.brutto - l.netto;
    return true;
}

std::optional<Money> reszlegesAfaJavaslat(const QSqlDatabase& db, const SzamlaDokumentum& doc)
{
    if (doc.tetelek.size() != 2) {
        return std::nullopt;
    }
    std::optional<Money> c;
    double r = 0;
    std::optional<Money> d;
    // A keyed line whose rate is not positive sets neither value, and two lines of the same kind
    // fill only one of them, so both cases end without a proposal.
    for (const PostingLine& l : doc.tetelek) {
        if (l.afakod == 0) {
            d = l.netto;
        } else if (const double rate = common::AfaKulcsErtek(l.afakod, db); rate > 0) {
            c = l.netto;
            r = rate;
        }
    }
    if (!c || !d) {
        return std::nullopt;
    }
    // d / (r / 100 + 1) in ten-thousandths of a percent, so the rate keeps four decimals.
    const std::int64_t rate = std::llround(r * 10000);
    // With a rate of 27, a keyless line of 12700 and a keyed net of 5000: 12700 * 1000000 /
    // 1270000 = 10000, plus 5000 proposes 15000. Rounding comes last, on the sum.
    return (d->mulDiv(1'000'000, 1'000'000 + rate) + *c).rounded(0);
}

bool FordAfaEsedOnOff(const QSqlDatabase& db, SzamlaDokumentum& doc)
{
    bool visible = false;
    if (doc.fej.tipus == u"B"_s) {
        // Collects distinct keys first, so that several lines with one key cost a single query.
        QList<int> keys;
        for (const PostingLine& l : doc.tetelek) {
            if (l.afakod > 0 && !keys.contains(l.afakod)) {
                keys.append(l.afakod);
            }
        }
        for (int key : keys) {
            if (db::scalar(db, u"select 1 from afakulcs where id = ? and fordafa = 'T' and kulcs > 0"_s, {key})
                    .isValid()) {
                visible = true;
                break;
            }
        }
    }
    doc.fordAfaEsedLathato = visible;
    return visible;
}

bool NincsKiegyHozzarendeles(const SzamlaDokumentum& doc)
{
    // The flag is set while loading an invoice to modify, from the postings that refer to it; it
    // is not queried again here.
    return doc.kiegyenlitett;
}

SzamlaOsszegek CalcOsszesen(const SzamlaDokumentum& doc)
{
    return postings::lineTotals(doc.tetelek);
}

Money maradekBrutto(const SzamlaDokumentum& doc)
{
    // Measured against the control gross being edited, not the gross stored in the header.
    return postings::maradekBrutto(doc.kontrollBrutto, doc.tetelek);
}

bool osszegEgyezik(const SzamlaDokumentum& doc)
{
    return postings::osszegEgyezik(doc.kontrollBrutto, doc.tetelek);
}

void UgyfelAdatokBeallitasa(const QSqlDatabase& db, SzamlaDokumentum& doc, const SzamlaKornyezet& k, int id, bool offer)
{
    // Cleared before the lookup, so an id that is zero, negative or no longer in the table leaves
    // the document without a partner.
    doc.fej.ugyfelid = 0;
    doc.ugyfelnev.clear();
    if (id <= 0) {
        return;
    }
    QSqlQuery q = db::exec(db, u"select id, szlanev from ugyfel where id = ?"_s, {id});
    if (!q.next()) {
        return;
    }
    doc.fej.ugyfelid = id;
    doc.ugyfelnev = q.value(1).toString();
    // The lookup depends on the document's type, which must be set before. Loading passes offer as
    // false, since FizmodValtas would recompute the dates that were just read.
    if (offer && !k.importMod && k.beallitasok.fizmodFelajanlas) {
        const QVariant last = db::scalar(
            db,
            u"select fizmodkod from szamla where ugyfelid = ? and tipus = ? order by kelt desc, id desc limit 1"_s,
            {id, doc.fej.tipus});
        // A method missing from the current list is ignored, because its days would count as 0.
        if (last.isValid() && k.fizmod(last.toInt())) {
            FizmodValtas(doc, k, last.toInt());
        }
    }
}

std::optional<SzamlaFej> loadInvoice(const QSqlDatabase& db, int id)
{
    QSqlQuery q = db::exec(db, u"select "_s + headerColumns + u" from szamla where id = ?"_s, {id});
    if (!q.next()) {
        return std::nullopt;
    }
    return readHeader(q);
}

// For a modification the header is read by BetoltendoID but the lines and settlements by
// ModositandoID, so the request must carry the same id in both.
SzamlaBetoltes BizonylatAdatokBetoltese(const QSqlDatabase& db, const SzamlaBetoltesKeres& r, const SzamlaKornyezet& k)
{
    SzamlaBetoltes out;
    out.BetoltendoID = r.BetoltendoID;
    SzamlaDokumentum& doc = out.doc;
    const bool kimeno = r.SzamlaTipus == u"K"_s;
    std::optional<SzamlaFej> loaded;
    if (r.BetoltendoID != 0) {
        loaded = loadInvoice(db, r.BetoltendoID);
    }
    if (r.ModositandoID != 0) {
        out.caption = kimeno ? u"Kimenő számla módosítása"_s : u"Bejövő számla módosítása"_s;
        if (!loaded) {
            out.torolt = true;
            return out;
        }
        doc.fej = *loaded;
        doc.tetelek = postings::loadLines(db, postings::LineTable::Szamlatetel, r.ModositandoID);
        doc.kiegyenlitett = common::RekordHivatkozott(db, r.ModositandoID, u"KONYVELES"_s, u"SZAMLAID"_s);
    } else {
        out.caption = kimeno ? u"Új kimenő számla rögzítése"_s : u"Új bejövő számla rögzítése"_s;
        if (loaded) {
            doc.fej = *loaded;
            doc.tetelek = postings::loadLines(db, postings::LineTable::Szamlatetel, r.BetoltendoID);
            // The copied lines lose their ids so that they no longer point to the source invoice's
            // rows.
            for (PostingLine& l : doc.tetelek) {
                l.id = 0;
                l.fejid = 0;
            }
        } else {
            out.BetoltendoID = 0;
            SzamlaFej& f = doc.fej;
            f.fizmodkod = alapertelmezettFizmod(k.fizmodok);
            // Continues from the session's last issue date, which suits entering a batch of
            // invoices from the same day.
            f.kelt = r.utolsoKelt.isValid() ? r.utolsoKelt : r.today;
            f.esedekesseg = f.kelt.addDays(k.napok(f.fizmodkod));
            f.teljesites = k.beallitasok.teljesitesFelajanlas == u"ESEDEKESSEG"_s ? f.esedekesseg : f.kelt;
            // A new outgoing invoice takes over the cash accounting flag of the latest one; with
            // no earlier invoice the empty result reads as false.
            if (kimeno) {
                f.penzforgalmiafas =
                    db::scalar(db,
                               u"select penzforgalmiafas from szamla where tipus = 'K' order by kelt desc, id desc "
                               "limit 1"_s)
                        .toString()
                        .trimmed()
                    == u"T"_s;
            }
            // Type and cash accounting flag must both be set before the VAT date offer, which
            // tests them.
            f.tipus = r.SzamlaTipus;
            Afaesedfelajanlas(doc, k);
            out.autoKitoltesElerheto = !k.importMod;
        }
        doc.fej.id = 0;
        doc.fej.buildno = 0;
        doc.fej.kiegyenlites = QDate();
        doc.fej.kiegyenlitve = Money();
    }
    // The requested type overrides the one stored in a loaded row, and afterLoad decides by it
    // which fields to keep.
    doc.fej.tipus = r.SzamlaTipus;
    if (doc.fej.ugyfelid > 0) {
        UgyfelAdatokBeallitasa(db, doc, k, doc.fej.ugyfelid, false);
    }
    afterLoad(db, doc);
    return out;
}

AutoKitoltesEredmeny
AutoKitoltes(const QSqlDatabase& db, SzamlaDokumentum& doc, const SzamlaKornyezet& k, bool byPartner)
{
    SzamlaFej& f = doc.fej;
    // A typed name without an id passes this check, but the search then looks for partner id 0.
    if (byPartner && f.ugyfelid == 0 && doc.ugyfelnev.trimmed().isEmpty()) {
        return {u"Kérem, előbb válasszon ki egy partnert!"_s, true};
    }
    QString sql = u"select "_s + headerColumns + u" from szamla where tipus = ? "_s;
    QVariantList values{f.tipus};
    if (byPartner) {
        sql += u"and ugyfelid = ? "_s;
        values << f.ugyfelid;
    }
    QSqlQuery q = db::exec(db, sql + u"order by kelt desc, id desc limit 1"_s, values);
    if (!q.next()) {
        return {f.tipus == u"B"_s ? u"Ehhez a partnerhez még nem rögzített bejövő számlát!"_s
                                  : u"Ehhez a partnerhez még nem rögzített kimenő számlát!"_s,
                false};
    }
    // Fields are copied one by one so that the document keeps its own id, row version, partner and
    // settlement data.
    const SzamlaFej src = readHeader(q);
    f.bizonylatszam = src.bizonylatszam;
    f.fizmodkod = src.fizmodkod;
    f.kelt = src.kelt;
    f.teljesites = src.teljesites;
    f.esedekesseg = src.esedekesseg;
    f.afaesed = src.afaesed;
    f.fordafaesed = src.fordafaesed;
    f.megjegyzes = src.megjegyzes;
    f.netto = src.netto;
    f.mnetto = src.mnetto;
    // Here the control gross is the stored gross of the source, whereas afterLoad derives it from
    // the lines.
    doc.kontrollBrutto = src.brutto;
    f.penzforgalmiafas = src.penzforgalmiafas;
    doc.eredetiNetto = src.mnetto.rounded(0);
    if (f.tipus == u"B"_s) {
        doc.reszlegesAfa = cents(src.mnetto - src.netto) != 0;
        f.evas = src.evas;
        f.elozmenyszla.clear();
    }
    doc.tetelek = postings::loadLines(db, postings::LineTable::Szamlatetel, src.id);
    for (PostingLine& l : doc.tetelek) {
        l.id = 0;
        l.fejid = 0;
    }
    // These run after the performance date and the lines have been replaced, because the flags are
    // derived from them.
    doc.evaLathato = evaLathato(doc);
    FordAfaEsedOnOff(db, doc);
    // Only this case steps the number, for example "2024/0099" to "2024/0100" in the default mode;
    // otherwise the source's number is left as copied.
    if (!byPartner && f.tipus == u"K"_s) {
        f.bizonylatszam = UpDown1Click(f.bizonylatszam, true, k.beallitasok.sorszamNoveloMode);
    }
    return {};
}

} // namespace invoices
