/*
 * Backs the partner editor from opening to save. partnerEditorStart loads the partner to change,
 * copies another or pre-fills a new one; PartnerAdatmentes checks the right to modify, runs
 * Ellenorzesok and then updates or inserts. BUILDNO links the two ends: it is read on opening and
 * must still match the row when a change is saved. The tax-number lookup goes through a registered
 * hook and serves both the pre-fill and the box itself, while the postal-code and town helpers
 * only return a proposal.
 */
#include "partnerszerkrules.h"

#include "common/lookups.h"
#include "common/settings.h"
#include "common/text.h"
#include "db/db.h"
#include "hooks.h"
#include "messages/messages.h"
#include "partnerek.h"
#include "rights.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace invoices {

namespace {

// readPartner reads these by position, 0 to 10, so a new column goes at the end or the reads are
// renumbered.
const QString columns = u"szlanev, szlaorszag, szlairsz, szlavaros, szlacim, adoszam, euadoszam, megjegyzes, "
                        u"tipus, rejtett, buildno"_s;

QString tipusOf(const QVariant& v)
{
    const QString t = v.toString().trimmed().toUpper();
    return t == u"V"_s || t == u"S"_s ? t : QString();
}

// Reads one partner; false when the row is gone.
bool readPartner(const QSqlDatabase& company, int id, PartnerAdatok& p)
{
    QSqlQuery q = db::exec(company, u"select "_s + columns + u" from ugyfel where id = ?"_s, {id});
    if (!q.next()) {
        return false;
    }
    p.SZLANEV = q.value(0).toString();
    p.SZLAORSZAG = q.value(1).toString();
    p.SZLAIRSZ = q.value(2).toString();
    p.SZLAVAROS = q.value(3).toString();
    p.SZLACIM = q.value(4).toString();
    p.ADOSZAM = q.value(5).toString();
    p.EUADOSZAM = q.value(6).toString();
    p.MEGJEGYZES = q.value(7).toString();
    p.TIPUS = tipusOf(q.value(8));
    p.rejtett = q.value(9).toString().trimmed().compare(u"T"_s, Qt::CaseInsensitive) == 0;
    p.BUILDNO = q.value(10).toInt();
    return true;
}

bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

QString clean(const QString& s)
{
    return common::SortoresNelkul(s).trimmed();
}

// An invalid QVariant is stored as null, which the register's filter takes for a general partner.
QVariant tipusValue(const QString& tipus)
{
    return tipus == u"V"_s || tipus == u"S"_s ? QVariant(tipus) : QVariant();
}

} // namespace

Elotoltes PartnerElotoltes(PartnerAdatok& p, const PartnerHivo& hivo)
{
    Elotoltes e;
    auto name = [&](const QString& text) {
        if (!blank(text)) {
            p.SZLANEV = text;
            e.nevElotoltve = true;
        }
    };
    const QString& from = hivo.HivoForm;
    if (from == PartnernyilvForm) {
        // Both boxes ticked or both clear say nothing about the kind, so it stays general; one
        // alone decides it.
        p.TIPUS = hivo.vevoSzures == hivo.szallitoSzures ? QString() : hivo.vevoSzures ? u"V"_s : u"S"_s;
        name(common::SzavakNagybetusitese(hivo.keresoSzoveg.trimmed()));
    } else if (from.startsWith(SzamlaRogzitForm)) {
        // The import form's name starts with SzamlaRogzitForm too, so it shares this branch. Any
        // SzamlaTipus but "K" gives a supplier.
        p.TIPUS = hivo.SzamlaTipus == u"K"_s ? u"V"_s : u"S"_s;
        if (from == SzamlaRogzitImportForm) {
            const LetoltottPartner& l = hivo.letoltott;
            const QString status = l.VATSTATUS.trimmed().toUpper();
            const QString szam = l.ADOSZAM.trimmed();
            if (status == u"PRIVATE_PERSON"_s) {
                p.ADOSZAM = u"-"_s;
            } else if (status == u"COMMUNITYVATNUMBER"_s && !szam.isEmpty()) {
                p.EUADOSZAM = szam;
            } else if (status == u"THIRDSTATETAXID"_s && !szam.isEmpty()) {
                p.ADOSZAM = szam;
            } else if (status == u"DOMESTIC"_s) {
                p.ADOSZAM = szam;
                // The empty previous number makes a non-empty one count as changed, so the lookup
                // runs at once. The return value concerns only the focus and is not needed here.
                AdoszamKilepes(p, QString());
            }
            // The lookup may have filled the name already, so the partner box's text is only a
            // fallback.
            if (blank(p.SZLANEV)) {
                name(hivo.partnerSzoveg);
            }
            // The download's address is taken whole or not at all: one part already filled, say by
            // the lookup, keeps it out, so two addresses do not mix. A private person gets none.
            if (status != u"PRIVATE_PERSON"_s && blank(p.SZLAIRSZ) && blank(p.SZLAVAROS) && blank(p.SZLACIM)) {
                p.SZLAORSZAG = l.SZLAORSZAG;
                p.SZLAIRSZ = l.SZLAIRSZ;
                p.SZLAVAROS = l.SZLAVAROS;
                p.SZLACIM = l.SZLACIM;
            }
        } else {
            name(hivo.partnerSzoveg);
        }
    } else if (from == KonyvelesRogzitForm) {
        p.TIPUS = tipusOf(hivo.konyvelesPartnerTipus);
        name(hivo.partnerSzoveg);
    } else {
        p.TIPUS.clear();
    }
    return e;
}

PartnerEditorStart
partnerEditorStart(const QSqlDatabase& company, int modositandoId, int masolandoId, const PartnerHivo& hivo)
{
    PartnerEditorStart start;
    if (modositandoId > 0) {
        start.caption = u"Partner adatainak módosítása"_s;
        if (!readPartner(company, modositandoId, start.adatok)) {
            start.refusal = PartnerTorolve;
        }
        return start;
    }
    start.caption = u"Új partner rögzítése"_s;
    // When the source is gone, control falls through to an ordinary new partner and MasolandoID
    // stays 0.
    if (masolandoId > 0 && readPartner(company, masolandoId, start.adatok)) {
        // A copy is a new row: neither hidden nor of the source's version.
        start.adatok.rejtett = false;
        start.adatok.BUILDNO = 0;
        start.MasolandoID = masolandoId;
        return start;
    }
    start.adatok = PartnerAdatok();
    // The country goes in before the pre-fill, which may hand it to the lookup or replace it with
    // the download's; set later, it would overwrite that.
    start.adatok.SZLAORSZAG = common::CegBeallitasOlvas(company, u"Alapértelmezett ország"_s, u"Magyarország"_s);
    start.elotoltes = PartnerElotoltes(start.adatok, hivo);
    return start;
}

void PartnerNormalizalas(PartnerAdatok& p)
{
    for (QString* s : {&p.SZLANEV, &p.SZLAORSZAG, &p.SZLAIRSZ, &p.SZLAVAROS, &p.SZLACIM, &p.ADOSZAM, &p.EUADOSZAM}) {
        *s = clean(*s);
    }
}

std::optional<PartnerFailure>
Ellenorzesok(PartnerAdatok& p, const QSqlDatabase& company, int modositandoId, const PartnerFocus& focus)
{
    // Cleans the caller's own fields first, so the checks see the same text that will be stored,
    // and a name of only spaces counts as missing.
    PartnerNormalizalas(p);
    if (p.SZLANEV.isEmpty()) {
        return PartnerFailure{u"Kérem, adja meg a partner nevét!"_s, PartnerField::Nev};
    }
    // The partner's own id is skipped, or saving it with an unchanged tax number would report it
    // as its own duplicate.
    const int dup = AdoszamDuplikacio(company, p.ADOSZAM, p.EUADOSZAM, modositandoId);
    // The box the question is about has the focus while it is asked.
    if (dup != 0 && focus) {
        focus(dup == 1 ? PartnerField::Adoszam : PartnerField::EuAdoszam);
    }
    if (dup == 1
        && !platform::messages().yesNo(u"Figyelem"_s,
                                       u"Már létezik ilyen adószámmal ("_s + p.ADOSZAM
                                           + u") felrögzített partner!\nBiztosan folytatja?"_s)) {
        // The text is empty because the user has already answered; only the box to return to is
        // passed on.
        return PartnerFailure{QString(), PartnerField::Adoszam};
    }
    if (dup == 2
        && !platform::messages().yesNo(u"Figyelem"_s,
                                       u"Már létezik ilyen EU adószámmal ("_s + p.EUADOSZAM
                                           + u") felrögzített partner!\nBiztosan folytatja?"_s)) {
        return PartnerFailure{QString(), PartnerField::EuAdoszam};
    }
    return std::nullopt;
}

namespace {

// The change of a partner, only while it is still the version that the editor read.
PartnerSaveResult update(const QSqlDatabase& company, PartnerAdatok& p, int id)
{
    db::Transaction t(company);
    // buildno is the version: if two editors read 4, the first save makes it 5 and the second
    // finds no row with 4, so it cannot overwrite the first.
    QSqlQuery q = db::exec(company,
                           u"update ugyfel set szlanev = ?, szlaorszag = ?, szlairsz = ?, szlavaros = ?, szlacim = ?, "
                           u"adoszam = ?, euadoszam = ?, megjegyzes = ?, tipus = ?, buildno = buildno + 1 "
                           u"where id = ? and buildno = ?"_s,
                           {p.SZLANEV,
                            p.SZLAORSZAG,
                            p.SZLAIRSZ,
                            p.SZLAVAROS,
                            p.SZLACIM,
                            p.ADOSZAM,
                            p.EUADOSZAM,
                            p.MEGJEGYZES,
                            tipusValue(p.TIPUS),
                            id,
                            p.BUILDNO});
    if (q.numRowsAffected() != 1) {
        // A miss has two causes; a second look by id alone tells a deleted partner from a changed
        // one.
        const bool gone = !db::scalar(company, u"select 1 from ugyfel where id = ?"_s, {id}).isValid();
        return {0,
                PartnerFailure{gone ? u"Az ügyfél adatait egy másik felhasználó kitörölte, így a mentés nem "
                                      u"lehetséges!"_s
                                    : u"Az ügyfél adatait egy másik felhasználó módosította, így a mentés nem "
                                      u"lehetséges!"_s,
                               PartnerField::None}};
    }
    t.commit();
    // Raised only after the commit, so p matches the stored row and can be saved again; a commit
    // that throws leaves it as read.
    ++p.BUILDNO;
    return {id, std::nullopt};
}

int insert(const QSqlDatabase& company, const PartnerAdatok& p)
{
    // rejtett and buildno are not named, so the table's defaults apply to a new row.
    return db::scalar(company,
                      u"insert into ugyfel (szlanev, szlaorszag, szlairsz, szlavaros, szlacim, adoszam, euadoszam, "
                      u"megjegyzes, tipus) values (?, ?, ?, ?, ?, ?, ?, ?, ?) returning id"_s,
                      {p.SZLANEV,
                       p.SZLAORSZAG,
                       p.SZLAIRSZ,
                       p.SZLAVAROS,
                       p.SZLACIM,
                       p.ADOSZAM,
                       p.EUADOSZAM,
                       p.MEGJEGYZES,
                       tipusValue(p.TIPUS)})
        .toInt();
}

} // namespace

PartnerSaveResult PartnerAdatmentes(const QSqlDatabase& company,
                                    PartnerAdatok& p,
                                    int modositandoId,
                                    const PartnerMentoKornyezet& ki,
                                    const PartnerFocus& focus)
{
    // The rights function has said why it refuses.
    if (modositandoId > 0
        && !core::JogosultsagCsendes(ki.rendszer, u"PARTNER_MODOSIT"_s, ki.cegId, ki.felhasznaloId, false)) {
        return {0, PartnerFailure{}};
    }
    // The try spans the checks too: a failed duplicate query ends as a save error instead of
    // passing for "no duplicate".
    try {
        if (std::optional<PartnerFailure> f = Ellenorzesok(p, company, modositandoId, focus)) {
            return {0, f};
        }
        if (modositandoId > 0) {
            return update(company, p, modositandoId);
        }
        const int id = insert(company, p);
        return {id, id > 0 ? std::nullopt : std::optional(PartnerFailure{MentesiHiba, PartnerField::None})};
    } catch (const db::DbError&) {
        return {0, PartnerFailure{MentesiHiba, PartnerField::None}};
    }
}

std::optional<QString>
VarosIrszAlapjan(const QSqlDatabase& company, const QString& irsz, const QString& irszBelepeskor, const QString& orszag)
{
    const QString code = irsz.trimmed();
    // No value means that the town box is left alone. An unchanged code is skipped, so merely
    // passing through the box does not replace a town typed by hand.
    if (code.isEmpty() || code == irszBelepeskor.trimmed() || !common::BelfoldiOrszag(orszag)) {
        return std::nullopt;
    }
    const QString town = common::VarosIranyitoszambol(code, company);
    return town.isEmpty() ? std::nullopt : std::optional(town);
}

std::optional<QString> IrszVarosAlapjan(const QSqlDatabase& company, const QString& varos, const QString& irsz)
{
    if (blank(varos) || !blank(irsz)) {
        return std::nullopt;
    }
    return common::IranyitoszamVarosbol(varos.trimmed(), company);
}

bool AdoszamKilepes(PartnerAdatok& p, const QString& adoszamBelepeskor)
{
    if (p.ADOSZAM.toUpper() == adoszamBelepeskor.toUpper()) {
        return false;
    }
    // A private person has nothing to look up, but the focus still moves on.
    if (p.ADOSZAM.trimmed() == u"-"_s) {
        return true;
    }
    const core::AdoszambolCimkitoltesFn& fill = core::adoszambolCimkitoltes();
    if (!fill) {
        return false;
    }
    QString result;
    // The fill works on a copy, and only the result "1" carries it into p, so any other outcome
    // leaves the fields as typed. Another non-empty result still moves the focus.
    PartnerAdatok f = p;
    fill(result, f.ADOSZAM, f.SZLANEV, f.SZLAORSZAG, f.SZLAIRSZ, f.SZLAVAROS, f.SZLACIM, QString(), true);
    if (result == u"1"_s) {
        p = f;
    }
    return !result.isEmpty();
}

} // namespace invoices
