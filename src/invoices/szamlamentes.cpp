/*
 * Checks an invoice from the entry window and stores it with its lines. AdatmentesElokeszitese
 * must run first: it asks the user's questions, may change the document and fills in the header
 * sums that VeglegesMentes writes as they stand. What is to happen to the partner is only noted in
 * the context and carried out during the save. VeglegesMentes repeats the database checks inside
 * its transaction, works on a copy and hands it back after the commit. Automatic settlement comes
 * after that commit, so its failure leaves the invoice stored and is only reported by
 * MentesUtaniUzenetek.
 */
#include "szamlamentes.h"

#include "common/amounts.h"
#include "common/lookups.h"
#include "common/settings.h"
#include "common/sql.h"
#include "common/text.h"
#include "db/db.h"
#include "hooks.h"
#include "kiegyenlites.h"
#include "messages/messages.h"
#include "szamlakiegyenlites.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using postings::PostingLine;

namespace invoices {

namespace {

using Mezo = SzamlaMezo;
using Teendo = SzamlaUgyfelDontes::Teendo;

// An empty text stops the save without an error message, as after a No to a question or when a
// right is missing. The field still names the place concerned.
std::optional<SzamlaHiba> fail(const QString& text, Mezo mezo)
{
    return SzamlaHiba{text, mezo};
}

// Money counts in ten-thousandths, so dividing by 100 gives hundredths; the rest is cut towards
// zero: 123.4567 is 1234567 units and gives 12345. Comparing these values ignores finer digits.
std::int64_t cents(Money m)
{
    return m.units() / 100;
}

// The preselected answer is Yes unless the caller passes false, as the predecessor warnings do.
bool yes(const QString& caption, const QString& text, bool defaultYes = true)
{
    return platform::messages().yesNo(caption, text, defaultYes);
}

const QString reszlegesVeg =
    u"\n(Konkrét példát az ÁFA részleges levonásának könyveléséhez a jobb felső sarokban található Segítség gombra "
    "kattintva olvashat!)"_s;

// The downloaded partner's tax data and address for a partner made from its name.
void letoltottAdatok(SzamlaUgyfelDontes& d, const core::LetoltottSzamlaFej& l)
{
    // Each status fills a different field, so a community number goes to euadoszam and the others
    // to adoszam. A status not listed below leaves both as they are.
    const QString status = l.VATSTATUS.trimmed();
    const QString number = l.ADOSZAM.trimmed();
    // Returns early, so no address of a private person is taken over.
    if (status == u"PRIVATE_PERSON"_s) {
        d.adoszam = u"-"_s;
        return;
    }
    if (status == u"COMMUNITYVATNUMBER"_s && !number.isEmpty()) {
        d.euadoszam = number;
    } else if (status == u"THIRDSTATETAXID"_s && !number.isEmpty()) {
        d.adoszam = number;
    } else if (status == u"DOMESTIC"_s) {
        d.adoszam = number;
        // The lookup is a hook that may not be registered; the number alone is stored then.
        if (const auto& fill = core::adoszambolCimkitoltes()) {
            // The lookup writes into local copies. They are taken over only when it answers "1",
            // so a failed lookup leaves the name and number as they were.
            QString result;
            QString adoszam = number;
            QString nev = d.szlanev;
            QString orszag;
            QString irsz;
            QString varos;
            QString cim;
            fill(result, adoszam, nev, orszag, irsz, varos, cim, u"Online címmegállapítás"_s, true);
            if (result == u"1"_s) {
                d.adoszam = adoszam;
                d.szlanev = nev;
                d.szlaorszag = orszag;
                d.szlairsz = irsz;
                d.szlavaros = varos;
                d.szlacim = cim;
            }
        }
    }
    // The downloaded address is used only when the lookup left postcode, town and street all
    // blank. That way the address is not mixed from two sources; the country is replaced along
    // with the rest.
    if (d.szlairsz.trimmed().isEmpty() && d.szlavaros.trimmed().isEmpty() && d.szlacim.trimmed().isEmpty()) {
        d.szlaorszag = l.SZLAORSZAG;
        d.szlairsz = l.SZLAIRSZ;
        d.szlavaros = l.SZLAVAROS;
        d.szlacim = l.SZLACIM;
    }
}

// Finds the partner by the typed name when no id is set. One match sets the id, several are an
// error, and none leads to a decision to create the partner. Nothing is written to the database
// here.
std::optional<SzamlaHiba> resolvePartner(SzamlaDokumentum& doc, SzamlaMentesKornyezet& ctx)
{
    SzamlaFej& f = doc.fej;
    if (f.ugyfelid > 0) {
        // An earlier run may have found this partner by name, set the id and decided to clear its
        // type. On the next run the id is already there, so that decision is kept; one for a
        // different partner is dropped.
        if (ctx.ugyfelDontes.teendo != Teendo::TipusTorles || ctx.ugyfelDontes.ugyfelid != f.ugyfelid) {
            ctx.ugyfelDontes = {};
        }
        return std::nullopt;
    }
    ctx.ugyfelDontes = {};
    // Not an error here: phase0 reports the missing partner right after this call.
    if (doc.ugyfelnev.isEmpty()) {
        return std::nullopt;
    }
    // The partner type that fits the invoice: "V" for outgoing, "S" for incoming.
    const QString kind = f.tipus == u"K"_s ? u"V"_s : u"S"_s;
    QSqlQuery q = db::exec(ctx.db, u"select id, tipus from ugyfel where szlanev = ? order by id"_s, {doc.ugyfelnev});
    QList<std::pair<int, QString>> found;
    while (q.next()) {
        found.append({q.value(0).toInt(), q.value(1).toString().trimmed()});
    }
    if (found.size() > 1) {
        return fail(u"Ilyen néven %1 ügyfél is szerepel a törzsben!\nVálassza ki az ügyfelet a "
                    "partnernyilvántartásból vagy rögzítse fel új ügyfélként!"_s.arg(found.size()),
                    Mezo::Ugyfel);
    }
    if (found.size() == 1) {
        f.ugyfelid = found[0].first;
        // A partner stored as "S" but now used on an outgoing invoice no longer fits one type, so
        // the save sets its type to NULL. An empty type fits both directions.
        if (!found[0].second.isEmpty() && found[0].second != kind) {
            ctx.ugyfelDontes.teendo = Teendo::TipusTorles;
            ctx.ugyfelDontes.ugyfelid = f.ugyfelid;
        }
        return std::nullopt;
    }
    // A new partner needs the right the new-partner key asks for.
    if (ctx.jogosultsag && !ctx.jogosultsag(u"PARTNER_UJ"_s)) {
        return fail(QString(), Mezo::Ugyfel);
    }
    // Only noted here; VeglegesMentes inserts the row, in the same transaction as the invoice. The
    // id stays 0 until then.
    SzamlaUgyfelDontes& d = ctx.ugyfelDontes;
    d.teendo = Teendo::Felvetel;
    d.szlanev = doc.ugyfelnev.left(100);
    d.tipus = kind;
    // Must come after szlanev is set, because the address lookup receives that name.
    if (ctx.rogzites.importMod && ctx.letoltott) {
        letoltottAdatok(d, ctx.letoltott->fej);
    }
    return std::nullopt;
}

// Checks a partly deductible invoice, where lines without a VAT key carry the non-deductible VAT
// inside their net. Net 1000 with 270 VAT, half deductible, is a keyed line of 500 and a keyless
// one of 635: s is 1135 and a is 500 + 635 * 100 / 127 = 1000. The original net must then lie
// between 998 and 1137.
std::optional<SzamlaHiba> reszlegesAfa(const SzamlaDokumentum& doc)
{
    if (doc.tetelek.size() < 2) {
        return fail(u"Kérem, rögzítsen legalább két sort a számlához!"_s + reszlegesVeg, Mezo::Tetelek);
    }
    // a estimates the original net, taking 27% VAT out of the keyless lines; s is the plain sum of
    // the line nets.
    Money a;
    Money s;
    bool keyless = false;
    for (const PostingLine& l : doc.tetelek) {
        s += l.netto;
        if (l.afakod == 0) {
            keyless = true;
            a += l.netto.mulDiv(100, 127);
        } else {
            a += l.netto;
        }
    }
    if (cents(doc.eredetiNetto - s) == 0) {
        return fail(u"Kérem, adja meg a számláról leolvasható eredeti nettó összeget, ami részleges ÁFA levonás "
                    "esetén matematikailag nem lehet azonos a kontírsorok összesen nettó összegével!"_s
                        + reszlegesVeg,
                    Mezo::EredetiNetto);
    }
    // Without a keyless line nothing holds the non-deductible part.
    if (!keyless) {
        return fail(u"A részleges ÁFA levonás nem megfelelően van kontírozva!"_s + reszlegesVeg, Mezo::None);
    }
    const Money am = a.rounded(0).abs();
    const Money sm = s.rounded(0).abs();
    // Both limits allow 2 Ft for rounding. With lines of mixed sign s can be smaller than a: 1000
    // keyed and -1016 keyless give s = -16 and a = 200. The max then keeps the upper limit from
    // falling below the lower one.
    const Money lower = am - Money::forint(2);
    const Money upper = std::max(sm + Money::forint(2), lower);
    const Money given = doc.eredetiNetto;
    // The limits are compared as absolute values so that credit notes work too, which is why the
    // sign has to be checked apart. Zero counts as positive.
    const bool sameSign = (given.units() < 0) == (a.units() < 0);
    const std::int64_t g = cents(given.abs());
    if (!sameSign || g < cents(lower) || g > cents(upper)) {
        return fail(u"A megadott nettó összeg nem helyes vagy a részleges ÁFA levonás nem megfelelően van "
                    "kontírozva!"_s
                        + reszlegesVeg,
                    Mezo::EredetiNetto);
    }
    return std::nullopt;
}

// Adds a line for the cash rounding difference. It applies only to a new invoice with a cash
// method, when the setting is "AUTO" or, after a question, "KÉRDÉSKELL".
void cashRounding(SzamlaDokumentum& doc, const SzamlaMentesKornyezet& ctx, Money total)
{
    const Fizmod* fm = ctx.rogzites.fizmod(doc.fej.fizmodkod);
    const QString& mode = ctx.rogzites.beallitasok.kerekitesMod;
    if (ctx.ModositandoID != 0 || !fm || !fm->kp || (mode != u"AUTO"_s && mode != u"KÉRDÉSKELL"_s)) {
        return;
    }
    const Money rounded = common::KeszpenzKerekites(total);
    // Nothing to round. This also keeps a repeated check from adding a second line, since the
    // total already includes the first one.
    if (cents(rounded) == cents(total)) {
        return;
    }
    if (mode == u"KÉRDÉSKELL"_s
        && !yes(u"Kérdés"_s, u"Szeretné, hogy a program elvégezze az 5 Ft-os kerekítés kontírozását?"_s)) {
        return;
    }
    PostingLine line;
    const bool kimeno = doc.fej.tipus == u"K"_s;
    // Fixed title and column ids, chosen by direction. phase1 looks the title up like that of any
    // other line, so it has to exist in jogcimek.
    line.jogcimkod = kimeno ? 1 : 2;
    line.oszlopid = kimeno ? 2 : 9;
    // The line has no VAT, so net and gross are equal. If 1003 rounds to 1005, it is 2; if 1002
    // rounds to 1000, it is -2.
    line.netto = rounded - total;
    line.brutto = line.netto;
    line.megjegyzes = u"készpénzes fizetés miatti kerekítés"_s;
    doc.tetelek.append(line);
    // The control gross has to follow the new line, or the comparison in phase0 would fail when
    // the checks run again.
    doc.kontrollBrutto = CalcOsszesen(doc).osszesen;
}

// Checks the predecessor number of an incoming invoice. References may be only one level deep: the
// predecessor must not have one itself, and this invoice must not already be the predecessor of
// another.
std::optional<SzamlaHiba> elozmeny(const SzamlaDokumentum& doc, const SzamlaMentesKornyezet& ctx)
{
    const SzamlaFej& f = doc.fej;
    const QString& e = f.elozmenyszla;
    if (e.isEmpty()) {
        Money netto;
        Money afa;
        for (const PostingLine& l : doc.tetelek) {
            netto += l.netto;
            afa += l.afa;
        }
        const QDate limit(2020, 7, 1);
        // A null QDate sorts before any valid date, so a missing fulfilment date counts as early
        // too.
        const bool early = (!f.afaesed.isValid() || f.afaesed < limit) && f.kelt < limit && f.teljesites < limit;
        // Passes without a question when the VAT is above -100000 Ft and the gross is not negative
        // or the invoice is early. Net -100000 with VAT -27000 dated 2021 is asked about, the same
        // invoice dated 2019 is not. VAT of -100000 or less is asked about at any date.
        if (afa.rounded(0) > Money::forint(-100000) && ((netto + afa).rounded(0) >= Money() || early)) {
            return std::nullopt;
        }
        if (!yes(u"Figyelmeztetés"_s,
                 u"FIGYELEM!\n\nNem adta meg az előzmény számla sorszámát, így ez a számla nem fog rákerülni az M-es "
                 "nyomtatványra!\nBiztosan folytatja?"_s,
                 false)) {
            return fail(QString(), Mezo::Elozmeny);
        }
        return std::nullopt;
    }
    // An invoice cannot be its own predecessor; letter case does not count.
    if (e.compare(f.bizonylatszam, Qt::CaseInsensitive) == 0) {
        return fail(u"Az előzmény számla sorszáma nem egyezhet meg a rögzíteni kívánt számla bizonylatszámával!"_s,
                    Mezo::Elozmeny);
    }
    QSqlQuery q = db::exec(
        ctx.db,
        u"select id, bizonylatszam, elozmenyszla from szamla where tipus = 'B' and ugyfelid = ? and bizonylatszam = ?"_s,
        {f.ugyfelid, e});
    bool found = false;
    while (q.next()) {
        found = true;
        // The number found is itself a correction of another invoice; the reference has to name
        // the starting invoice instead.
        if (!q.value(2).toString().trimmed().isEmpty()) {
            return fail(u"Az előzmény számla nem mutathat egy másik számla stornó/módosító számlájára!\nAz eredeti "
                        "(kiinduló) számla bizonylatszámát szükséges itt megadni!"_s,
                        Mezo::Elozmeny);
        }
    }
    // A predecessor that is not recorded only raises a question, as the user may still go on
    // without it.
    if (!found
        && !yes(u"Figyelmeztetés"_s,
                u"FIGYELEM!\n\nA(z) %1 sorszámú előzmény számla nem található ennél az ügyfélnél (ügyfélkód: %2), így "
                "az M-02-K lap kitöltése hiányos lehet!\nBiztosan folytatja?"_s.arg(e)
                    .arg(f.ugyfelid),
                false)) {
        return fail(QString(), Mezo::Elozmeny);
    }
    // The number is bound, never written into the statement.
    QSqlQuery chain = db::exec(
        ctx.db,
        u"select id, bizonylatszam from szamla where tipus = 'B' and ugyfelid = ? and elozmenyszla = ? and id <> ? "
        "order by id limit 1"_s,
        {f.ugyfelid, f.bizonylatszam, ctx.ModositandoID});
    // If invoice B already names A as its predecessor, A cannot get one of its own. The invoice
    // being modified is left out of the search.
    if (chain.next()) {
        return fail(u"Az előzmény számla kitöltése során a program körbehivatkozást észlelt!\nA jelenleg rögzíteni "
                    "kívánt %1 bizonylatszámra már történik hivatkozás előzmény számlaként ennél a számlánál: %2"_s.arg(
                        f.bizonylatszam, chain.value(1).toString()),
                    Mezo::Elozmeny);
    }
    return std::nullopt;
}

// The checks that may question the user and change the document: they clean texts, set the partner
// id and add the rounding line. The first problem ends the run, so the order decides which message
// the user sees.
std::optional<SzamlaHiba> phase0(SzamlaDokumentum& doc, SzamlaMentesKornyezet& ctx)
{
    SzamlaFej& f = doc.fej;
    // Cleaned first, because the checks below test these texts for emptiness and search the
    // database with them.
    doc.ugyfelnev = common::cleanedText(doc.ugyfelnev);
    f.bizonylatszam = common::cleanedText(f.bizonylatszam);
    f.megjegyzes = common::cleanedText(f.megjegyzes);
    f.elozmenyszla = common::cleanedText(f.elozmenyszla);
    if (f.tipus != u"B"_s) {
        f.elozmenyszla.clear();
    }

    // Guards against a mistyped year on new invoices by comparing with the date of the last one
    // saved, which VeglegesMentes keeps in utolsoKelt. With no earlier date there is no question.
    if (ctx.ModositandoID == 0 && ctx.utolsoKelt.isValid() && f.kelt.isValid() && ctx.utolsoKelt.year() != f.kelt.year()
        && ctx.rogzites.beallitasok.datumElutesVedelem
        && !yes(
            u"Figyelem"_s,
            u"Biztos benne, hogy ebben a tárgyévben kiállított számlát kíván rögzíteni: %1?"_s.arg(f.kelt.year()))) {
        return fail(QString(), Mezo::Kelt);
    }
    if (auto h = resolvePartner(doc, ctx)) {
        return h;
    }
    // Id 0 passes only when the save is going to create the partner.
    if (f.ugyfelid == 0 && ctx.ugyfelDontes.teendo != Teendo::Felvetel) {
        return fail(u"Kérem, válasszon ki egy partnert!"_s, Mezo::Ugyfel);
    }
    if (f.bizonylatszam.isEmpty()) {
        return fail(u"Kérem, adja meg a bizonylatszámot!"_s, Mezo::Bizonylatszam);
    }
    if (!f.kelt.isValid()) {
        return fail(u"Kérem, adja meg a számla keltét!"_s, Mezo::Kelt);
    }
    // The VAT date is required without cash accounting, while with it a filled date has to be
    // confirmed.
    if (!f.penzforgalmiafas && !f.afaesed.isValid()) {
        return fail(u"Kérem, határozza meg az ÁFA esedékesség időpontját!"_s, Mezo::Afaesed);
    }
    if (f.penzforgalmiafas && f.afaesed.isValid()
        && !yes(u"Figyelem"_s,
                u"Pénzforgalmi elszámolás esetén csak speciális esetben (lásd Súgó) van szükség az ÁFA esedékesség "
                "megadására!\nBiztos benne, hogy ebben az esetben speciális eset áll fent?"_s)) {
        return fail(QString(), Mezo::Afaesed);
    }
    if (f.afaesed.isValid() && f.teljesites.isValid() && f.afaesed < f.teljesites
        && !yes(u"Figyelem"_s, u"Biztos benne, hogy az ÁFA esedékesség időpontja korábbi, mint a teljesítés?"_s)) {
        return fail(QString(), Mezo::Afaesed);
    }
    // Checked only while the field is shown; AdatmentesElokeszitese clears a hidden date.
    if (doc.fordAfaEsedLathato && f.fordafaesed.isValid()) {
        if (f.afaesed.isValid() && f.fordafaesed < f.afaesed) {
            return fail(u"A fordított ÁFA levonásba helyezése nem lehet korábbi, mint az ÁFA esedékesség!"_s,
                        Mezo::Fordafaesed);
        }
        if (!f.afaesed.isValid()) {
            return fail(u"A fordított ÁFA levonásba helyezésének dátuma nem lehet kitöltve, ha az ÁFA esedékesség "
                        "mező is üres!"_s,
                        Mezo::Fordafaesed);
        }
    }
    if (f.tipus == u"B"_s && doc.reszlegesAfa) {
        if (auto h = reszlegesAfa(doc)) {
            return h;
        }
    }
    if (doc.tetelek.isEmpty()) {
        return fail(u"Kérem, rögzítsen legalább egy sort a számlához!"_s, Mezo::Tetelek);
    }
    const Money total = CalcOsszesen(doc).osszesen;
    // The absolute value makes the limit hold for credit notes as well.
    if (total.abs() >= Money::forint(100'000'000'000)) {
        return fail(u"A bruttó végösszeg túl nagy!"_s, Mezo::Tetelek);
    }
    if (cents(doc.kontrollBrutto) != cents(total)) {
        return fail(u"A megadott bruttó végösszeg nem egyezik a kontírsorok végösszegével!"_s, Mezo::KontrollBrutto);
    }
    // Comes after the control gross check, because the user typed the total without rounding, and
    // before the predecessor check, whose sums then include the rounding line.
    cashRounding(doc, ctx, total);
    if (f.tipus == u"B"_s) {
        if (auto h = elozmeny(doc, ctx)) {
            return h;
        }
    }
    // A method that is not in the loaded list is reset to 0, so the document does not keep an
    // unknown code.
    if (f.fizmodkod <= 0 || !ctx.rogzites.fizmod(f.fizmodkod)) {
        f.fizmodkod = 0;
        return fail(u"Kérem, adja meg a fizetési módot!"_s, Mezo::Fizmod);
    }
    return std::nullopt;
}

// With lock (inside the save's transaction) the rows checked stay until the commit.
std::optional<SzamlaHiba> phase1(const SzamlaDokumentum& doc, const SzamlaMentesKornyezet& ctx, bool lock)
{
    // Checks the document against the current database. It runs without locks for an early answer,
    // and with them inside the save, since other users may have changed the data in between.
    const SzamlaFej& f = doc.fej;
    const QSqlDatabase& d = ctx.db;
    // A key share lock keeps others from deleting the row or changing its key until the
    // transaction ends, but lets them edit its other columns.
    const QString keyShare = lock ? u" for key share"_s : QString();
    if (f.fizmodkod <= 0
        || !db::scalar(d, u"select 1 from fizmod where id = ?"_s + keyShare, {f.fizmodkod}).isValid()) {
        return fail(u"Kérem, adja meg a fizetési módot!"_s, Mezo::Fizmod);
    }
    const bool newPartner = f.ugyfelid == 0 && ctx.ugyfelDontes.teendo == Teendo::Felvetel;
    // The partner gets the stronger share lock, which holds off edits by others too. A partner
    // still to be created has no row to check.
    if (!newPartner
        && !db::scalar(d, u"select 1 from ugyfel where id = ?"_s + (lock ? u" for share"_s : QString()), {f.ugyfelid})
                .isValid()) {
        return fail(u"A kiválasztott partnert egy másik felhasználó törölte a rendszerből!"_s, Mezo::Ugyfel);
    }
    // An incoming number must be unique for its partner, as different suppliers may use the same
    // one; an outgoing number must be unique among all outgoing invoices. The invoice being
    // modified does not count as its own duplicate.
    if (f.tipus == u"B"_s) {
        if (!newPartner
            && db::scalar(d,
                          u"select count(id) from szamla where id <> ? and tipus = ? and bizonylatszam = ? and "
                          "ugyfelid = ?"_s,
                          {ctx.ModositandoID, f.tipus, f.bizonylatszam, f.ugyfelid})
                       .toInt()
                   > 0) {
            return fail(u"Ezzel a bizonylatszámmal már rögzített számlát ehhez a partnerhez!"_s, Mezo::Bizonylatszam);
        }
    } else if (db::scalar(d,
                          u"select count(id) from szamla where id <> ? and tipus = ? and bizonylatszam = ?"_s,
                          {ctx.ModositandoID, f.tipus, f.bizonylatszam})
                   .toInt()
               > 0) {
        return fail(u"Ezt a bizonylatszámot korábban már rögzítette a rendszerben!"_s, Mezo::Bizonylatszam);
    }
    // A VAT key or group of 0 or less means none and is accepted, but the title must exist.
    for (const PostingLine& l : doc.tetelek) {
        const bool title = db::scalar(d, u"select 1 from jogcimek where id = ?"_s + keyShare, {l.jogcimkod}).isValid();
        const bool key =
            l.afakod <= 0 || db::scalar(d, u"select 1 from afakulcs where id = ?"_s + keyShare, {l.afakod}).isValid();
        const bool group =
            l.csoport1 <= 0
            || db::scalar(d, u"select 1 from csoportok where id = ?"_s + keyShare, {l.csoport1}).isValid();
        if (!title || !key || !group) {
            // In an import, title 0 means that none was chosen yet, not that another user deleted
            // it, so the message differs.
            if (ctx.rogzites.importMod && l.jogcimkod == 0) {
                return fail(u"A jogcím kézi meghatározása szükséges!"_s, Mezo::Tetelek);
            }
            return fail(u"A mentés nem lehetséges, mert a bizonylatot érintő adatokat (pl. termék, áfakulcs) egy "
                        "másik felhasználó kitörölte!"_s,
                        Mezo::Tetelek);
        }
    }
    // Once postings refer to the invoice, its new lines must still agree with them.
    if (ctx.ModositandoID != 0 && common::RekordHivatkozott(d, ctx.ModositandoID, u"KONYVELES"_s, u"SZAMLAID"_s)
        && !postings::SzamlaKontirozasEgyezes(d, ctx.ModositandoID, doc.tetelek, std::nullopt)) {
        return fail(QString(), Mezo::Tetelek);
    }
    if (ctx.ModositandoID != 0) {
        // buildno is the row's version. If this window loaded version 4 and 5 is stored, somebody
        // else saved in between. A negative answer means that the row is gone.
        const int stored = common::BuildSzamOlvas(d, ctx.ModositandoID, u"szamla"_s);
        if (stored < 0) {
            return fail(u"Ezt a számlát egy másik felhasználó kitörölte, így a mentés nem lehetséges!"_s, Mezo::Mentes);
        }
        if (f.buildno < stored) {
            return fail(u"Ezt a számlát egy másik felhasználó módosította, így a mentés nem lehetséges!"_s,
                        Mezo::Mentes);
        }
    }
    return std::nullopt;
}

// headerValues lists its values in this same order, and both the insert and the update pair them
// by position. Change the two together.
const QStringList& headerColumns()
{
    static const QStringList c{u"tipus"_s,
                               u"bizonylatszam"_s,
                               u"ugyfelid"_s,
                               u"fizmodkod"_s,
                               u"kelt"_s,
                               u"teljesites"_s,
                               u"esedekesseg"_s,
                               u"afaesed"_s,
                               u"fordafaesed"_s,
                               u"netto"_s,
                               u"mnetto"_s,
                               u"afa"_s,
                               u"brutto"_s,
                               u"megjegyzes"_s,
                               u"buildno"_s,
                               u"penzforgalmiafas"_s,
                               u"evas"_s,
                               u"elozmenyszla"_s};
    return c;
}

// Texts are cut to 26 or 255 characters, amounts go in as exact decimal text, and flags are stored
// as "T" or NULL. The version is passed in, because an insert starts at 0 and an update writes the
// next one.
QVariantList headerValues(const SzamlaFej& f, int buildno)
{
    return {f.tipus,
            f.bizonylatszam.left(26),
            f.ugyfelid,
            f.fizmodkod,
            f.kelt,
            f.teljesites,
            f.esedekesseg,
            common::nullIfEmpty(f.afaesed),
            common::nullIfEmpty(f.fordafaesed),
            f.netto.toDecimalText(),
            f.mnetto.toDecimalText(),
            f.afa.toDecimalText(),
            f.brutto.toDecimalText(),
            common::nullIfEmpty(f.megjegyzes.left(255)),
            buildno,
            f.penzforgalmiafas ? QVariant(u"T"_s) : QVariant(),
            f.evas ? QVariant(u"T"_s) : QVariant(),
            common::nullIfEmpty(f.elozmenyszla.left(26))};
}

// The header must be stored first, since each line carries its id. A quantity that is not set
// becomes NULL.
void insertLines(const QSqlDatabase& d, int fejid, const QList<PostingLine>& lines)
{
    for (const PostingLine& l : lines) {
        db::exec(d,
                 u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto, megjegyzes, "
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

// Copies the parts of the header that the automatic settlement needs, with the id the save has
// just given.
postings::InvoiceHeader invoiceHeader(const SzamlaFej& f, int id)
{
    postings::InvoiceHeader h;
    h.id = id;
    h.tipus = f.tipus;
    h.teljesites = f.teljesites;
    h.afaesed = f.afaesed;
    h.bizonylatszam = f.bizonylatszam;
    h.ugyfelid = f.ugyfelid;
    h.netto = f.netto;
    h.afa = f.afa;
    h.brutto = f.brutto;
    h.megjegyzes = f.megjegyzes;
    return h;
}

} // namespace

// Makes the saves of outgoing invoices wait for each other. The lock lasts until the transaction
// ends, so call this inside the one that checks and inserts the number; outside a transaction it
// would be released at once.
void KimenoSzamlaZar(const QSqlDatabase& db)
{
    // "KV" 3: the program's lock class, the outgoing invoice numbers.
    db::exec(db, u"select pg_advisory_xact_lock(19286, 3)"_s);
}

// Phase 0 may change the document and the context; any other number runs the database checks
// without locks.
std::optional<SzamlaHiba> Ellenorzesok(int phase, SzamlaDokumentum& doc, SzamlaMentesKornyezet& ctx)
{
    if (phase == 0) {
        return phase0(doc, ctx);
    }
    return phase1(doc, ctx, false);
}

std::optional<SzamlaHiba> AdatmentesElokeszitese(SzamlaDokumentum& doc, SzamlaMentesKornyezet& ctx)
{
    if (auto h = phase0(doc, ctx)) {
        return h;
    }
    SzamlaFej& f = doc.fej;
    // Summed only after phase0, which may have added a rounding line.
    const SzamlaOsszegek o = CalcOsszesen(doc);
    f.netto = o.netto;
    // With partial deduction mnetto keeps the original net typed by the user, while netto holds
    // the sum of the lines: 1000 and 1135 in the example at reszlegesAfa.
    f.mnetto = f.tipus == u"B"_s && doc.reszlegesAfa ? doc.eredetiNetto.rounded(0) : f.netto;
    f.afa = o.afa;
    f.brutto = (f.netto + f.afa).rounded(0);
    // A hidden box must not leave its flag or date in the stored invoice.
    f.evas = f.evas && doc.evaLathato;
    if (!doc.fordAfaEsedLathato) {
        f.fordafaesed = QDate();
    }
    return std::nullopt;
}

// Writes partner, header and lines in one transaction. An id of 0 in the result means that nothing
// was stored and the error says why; doc is then unchanged.
SzamlaMentesEredmeny VeglegesMentes(SzamlaDokumentum& doc, SzamlaMentesKornyezet& ctx)
{
    SzamlaDokumentum work = doc;
    SzamlaFej& f = work.fej;
    const QSqlDatabase& d = ctx.db;
    const bool change = ctx.ModositandoID != 0;
    int id = 0;
    try {
        db::Transaction tx(d);
        // Must precede the number check in phase1. Otherwise two saves could both find the number
        // free, because neither sees the other's uncommitted row.
        if (f.tipus == u"K"_s) {
            KimenoSzamlaZar(d);
        }
        if (auto h = phase1(work, ctx, true)) {
            return {0, 0, false, h};
        }
        const SzamlaUgyfelDontes& p = ctx.ugyfelDontes;
        if (p.teendo == Teendo::Felvetel && f.ugyfelid == 0) {
            // Caught here so that a failed insert is reported at the partner field instead of as a
            // general save error. The savepoint limits the failure to this statement.
            try {
                db::Savepoint sp(d);
                f.ugyfelid = db::scalar(d,
                                        u"insert into ugyfel (szlanev, tipus, adoszam, euadoszam, szlaorszag, "
                                        "szlairsz, szlavaros, szlacim) values (?, ?, ?, ?, ?, ?, ?, ?) returning id"_s,
                                        {p.szlanev,
                                         common::nullIfEmpty(p.tipus),
                                         common::nullIfEmpty(p.adoszam),
                                         common::nullIfEmpty(p.euadoszam),
                                         common::nullIfEmpty(p.szlaorszag),
                                         common::nullIfEmpty(p.szlairsz),
                                         common::nullIfEmpty(p.szlavaros),
                                         common::nullIfEmpty(p.szlacim)})
                                 .toInt();
                sp.release();
            } catch (const db::DbError&) {
                return {0,
                        0,
                        false,
                        SzamlaHiba{u"Az ügyfél automatikus rögzítése nem sikerült! Rögzítse fel kézzel az ügyfelet a "
                                   "partnernyilvántartásba!"_s,
                                   Mezo::Ugyfel}};
            }
            // phase1 skipped this check because the partner had no id; it is made now with the new
            // one.
            if (f.tipus == u"B"_s
                && db::scalar(
                       d,
                       u"select count(id) from szamla where tipus = 'B' and bizonylatszam = ? and ugyfelid = ?"_s,
                       {f.bizonylatszam, f.ugyfelid})
                           .toInt()
                       > 0) {
                return {0,
                        0,
                        false,
                        SzamlaHiba{u"Ezzel a bizonylatszámmal már rögzített számlát ehhez a partnerhez!"_s,
                                   Mezo::Bizonylatszam}};
            }
        } else if (p.teendo == Teendo::TipusTorles && p.ugyfelid == f.ugyfelid) {
            // A changed partner row gets a new version, so an open partner editor notices it.
            db::exec(d, u"update ugyfel set tipus = null, buildno = buildno + 1 where id = ?"_s, {f.ugyfelid});
        }

        const QStringList& columns = headerColumns();
        if (change) {
            QString sets;
            for (const QString& c : columns) {
                sets += (sets.isEmpty() ? QString() : u", "_s) + c + u" = ?"_s;
            }
            // The old version in the where clause is what detects a parallel save: version 4 is
            // written as 5 only if 4 is still stored. The two extra values belong to that clause
            // and must come last.
            QVariantList values = headerValues(f, f.buildno + 1);
            values << ctx.ModositandoID << f.buildno;
            QSqlQuery q = db::exec(d, u"update szamla set "_s + sets + u" where id = ? and buildno = ?"_s, values);
            // No row matched, so another user was faster. Reading the version again tells a
            // deleted invoice from a modified one.
            if (q.numRowsAffected() != 1) {
                const bool gone = common::BuildSzamOlvas(d, ctx.ModositandoID, u"szamla"_s) < 0;
                return {0,
                        0,
                        false,
                        SzamlaHiba{gone ? u"Ezt a számlát egy másik felhasználó kitörölte, így a mentés nem "
                                          "lehetséges!"_s
                                        : u"Ezt a számlát egy másik felhasználó módosította, így a mentés nem "
                                          "lehetséges!"_s,
                                   Mezo::Mentes}};
            }
            id = ctx.ModositandoID;
            // The lines are not compared one by one: the old ones are deleted and the current list
            // is inserted.
            db::exec(d, u"delete from szamlatetel where fejid = ?"_s, {id});
        } else {
            // Builds one placeholder per column, so the statement follows the length of
            // headerColumns.
            QString marks;
            for (int i = 0; i < columns.size(); ++i) {
                marks += i == 0 ? u"?"_s : u", ?"_s;
            }
            id = db::scalar(d,
                            u"insert into szamla ("_s + columns.join(u", "_s) + u") values ("_s + marks
                                + u") returning id"_s,
                            headerValues(f, 0))
                     .toInt();
        }
        insertLines(d, id, work.tetelek);
        // Runs before the commit, so when it fails the invoice is not stored either.
        if (!postings::SzamlaKiegyenlitesFrissites(d, QString(), id, false)) {
            return {0, 0, false, SzamlaHiba{SzamlaMentesHiba, Mezo::Mentes}};
        }
        tx.commit();
    } catch (const db::DbError&) {
        return {0, 0, false, SzamlaHiba{SzamlaMentesHiba, Mezo::Mentes}};
    }

    // The invoice is stored from here on; what follows only brings the caller's data in line and
    // tries the settlement.
    SzamlaMentesEredmeny r;
    r.id = id;
    f.id = id;
    if (change) {
        // Follows the version just written, so the same document can be saved again without
        // looking outdated.
        ++f.buildno;
    }
    for (PostingLine& l : work.tetelek) {
        l.fejid = id;
    }
    doc = work;
    // The decision has been carried out and must not be applied to the next invoice.
    ctx.ugyfelDontes = {};
    if (!change) {
        // Only a new invoice sets the date that the year question compares with.
        ctx.utolsoKelt = f.kelt;
        const Fizmod* fm = ctx.rogzites.fizmod(f.fizmodkod);
        // A zero invoice has nothing to settle, and only methods marked autokiegy are settled
        // automatically.
        if (!f.brutto.isZero() && fm && fm->autokiegy) {
            // An exception here must not reach the caller as a failed save, because the invoice is
            // already committed. It ends as id 0, which sets kiegyenlitesHiba.
            try {
                r.kiegyenlitesId = postings::SzamlaKiegyenlitesRogzites(
                    d, true, invoiceHeader(f, id), work.tetelek, f.tipus, id, doc.fordAfaEsedLathato, fm->kp);
            } catch (const db::DbError&) {
                r.kiegyenlitesId = 0;
            }
            r.kiegyenlitesHiba = r.kiegyenlitesId == 0;
        }
    }
    return r;
}

// Shows the outcome after a save that succeeded; with id 0 there is nothing to tell.
void MentesUtaniUzenetek(const SzamlaMentesKornyezet& ctx, const SzamlaMentesEredmeny& r)
{
    if (r.id == 0) {
        return;
    }
    if (r.kiegyenlitesHiba) {
        platform::messages().warning(KiegyenlitesNemKeszult);
    }
    const QString kiegy =
        u"A számla kiegyenlítése a következő iktatószámmal került a stelvarodnikbe: %1"_s.arg(r.kiegyenlitesId);
    const bool uzenet = ctx.rogzites.beallitasok.folyamatosUzenet;
    // In continuous entry with messages switched on, the block below shows the settlement number
    // instead, so the user does not get it twice.
    if (r.kiegyenlitesId > 0 && (!ctx.FolyamatosRogzites || !uzenet)) {
        platform::messages().information(kiegy);
    }
    // Continuous entry confirms each save: with the settlement number if there is one, otherwise
    // with a note that the next invoice can follow.
    if (ctx.FolyamatosRogzites && uzenet) {
        platform::messages().information(
            r.kiegyenlitesId > 0 ? kiegy : u"A számla rögzítése megtörtént, rögzítheti a következőt!"_s);
    }
}

} // namespace invoices
