/*
 * Compares an invoice's account assignment with that of its settlement, and turns an invoice into
 * the posting that settles it. Lines come from the caller or from the database through loadLines
 * and are paired by position, so their order matters throughout. Storing spreads the line amounts
 * over the money columns, inserts the posting and then its lines, and last has the invoice
 * recomputed, all under one transaction or savepoint. The check and the storing functions turn a
 * db::DbError into their result; the header and event-name functions let it pass.
 */
#include "kiegyenlites.h"

#include "common/settings.h"
#include "db/db.h"
#include "messages/messages.h"
#include "szamlakiegyenlites.h"

#include <QHash>
#include <QSet>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace postings {

namespace {

Money money(const QVariant& v)
{
    return v.isNull() ? Money() : Money::fromDecimalText(v.toString());
}

// Only a null QString turns into SQL NULL. An empty but non-null text is stored as an empty text,
// so the two stay apart in the table.
QVariant nullable(const QString& text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

QVariant nullable(const QDate& date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

} // namespace

std::optional<InvoiceHeader> loadInvoiceHeader(const QSqlDatabase& db, int id)
{
    QSqlQuery q = db::exec(db,
                           u"select id, tipus, teljesites, afaesed, bizonylatszam, ugyfelid, netto, afa, brutto, "
                           "megjegyzes from szamla where id = ?"_s,
                           {id});
    if (!q.next()) {
        return std::nullopt;
    }
    InvoiceHeader h;
    h.id = q.value(0).toInt();
    h.tipus = q.value(1).toString();
    h.teljesites = q.value(2).toDate();
    h.afaesed = q.value(3).isNull() ? QDate() : q.value(3).toDate();
    h.bizonylatszam = q.value(4).toString();
    h.ugyfelid = q.value(5).toInt();
    h.netto = money(q.value(6));
    h.afa = money(q.value(7));
    h.brutto = money(q.value(8));
    h.megjegyzes = q.value(9).isNull() ? QString() : q.value(9).toString();
    return h;
}

AssignmentMatch matchAssignment(const QList<PostingLine>& invoiceLines, const QList<PostingLine>& settlementLines)
{
    // Must come before the size check: two empty lists would otherwise skip the loop and count as
    // Equal, and a settlement with lines would give Different instead of NoInvoiceLines.
    if (invoiceLines.isEmpty()) {
        return AssignmentMatch::NoInvoiceLines;
    }
    if (invoiceLines.size() != settlementLines.size()) {
        return AssignmentMatch::Different;
    }
    // Lines are paired by index, so the same lines in another order do not match: titles 5, 7
    // against 7, 5 give Different at the first pair.
    for (int i = 0; i < invoiceLines.size(); ++i) {
        const PostingLine& a = invoiceLines.at(i);
        const PostingLine& b = settlementLines.at(i);
        if (a.jogcimkod != b.jogcimkod || a.oszlopid != b.oszlopid || a.afakod != b.afakod) {
            return AssignmentMatch::Different;
        }
        if (a.vtsz.trimmed() != b.vtsz.trimmed()) {
            return AssignmentMatch::TariffDifferent;
        }
    }
    return AssignmentMatch::Equal;
}

bool SzamlaKontirozasEgyezes(const QSqlDatabase& db,
                             int invoiceId,
                             const std::optional<QList<PostingLine>>& invoiceLines,
                             const std::optional<QList<PostingLine>>& settlementLines)
{
    AssignmentMatch match = AssignmentMatch::Different;
    try {
        const QList<PostingLine> invoiceSide =
            invoiceLines ? *invoiceLines : loadLines(db, LineTable::Szamlatetel, invoiceId);
        QList<PostingLine> settlementSide;
        if (settlementLines) {
            settlementSide = *settlementLines;
        } else if (!invoiceSide.isEmpty()) {
            const QVariant first =
                db::scalar(db, u"select id from konyveles where szamlaid = ? order by id limit 1"_s, {invoiceId});
            if (first.isValid()) {
                settlementSide = loadLines(db, LineTable::Konyvelestetel, first.toInt());
            }
        }
        match = matchAssignment(invoiceSide, settlementSide);
    } catch (const db::DbError&) {
        // A failed read counts as a mismatch, so the check cannot pass on lines that were not
        // loaded; the user gets the warning for Different.
        match = AssignmentMatch::Different;
    }
    switch (match) {
    case AssignmentMatch::Equal:
        return true;
    case AssignmentMatch::NoInvoiceLines:
        platform::messages().warning(u"A kiegyenlítendő számlát egy másik felhasználó törölte a rendszerből!"_s);
        break;
    case AssignmentMatch::TariffDifferent:
        platform::messages().warning(u"A számla és a kiegyenlítés VTSZ szerinti bontásának egyeznie kell!"_s);
        break;
    case AssignmentMatch::Different:
        platform::messages().warning(
            invoiceLines ? u"Ehhez a számlához már tartozik kiegyenlítés, így a számla és a kiegyenlítés "
                           "kontírozásának egyeznie kell!"_s
                         : u"A számla és a kiegyenlítés kontírozásának egyeznie kell!"_s);
        break;
    }
    return false;
}

QString KiegyenlitesEsemenyNev(const QSqlDatabase& db, const InvoiceHeader& invoice, const QList<PostingLine>& lines)
{
    const QString setting = common::CegBeallitasOlvas(db, EsemenyNeveSzamlaKipontozaskor, u"ELSOJOGCIM,MEGJEGYZES"_s);
    QString text;
    // Exactly MEGJEGYZES means the note alone, with a fixed text by invoice type when the note is
    // blank. Other values are searched for their parts below, so ELSOJOGCIM,MEGJEGYZES gives the
    // first title followed by the note.
    if (setting == u"MEGJEGYZES"_s) {
        if (!invoice.megjegyzes.trimmed().isEmpty()) {
            text = invoice.megjegyzes;
        } else {
            text = invoice.tipus == u"K"_s ? u"Kimenő számla kiegyenlítése"_s : u"Bejövő számla kiegyenlítése"_s;
        }
        return text.left(50);
    }
    const bool firstOnly = setting.contains(u"ELSOJOGCIM"_s);
    QHash<int, std::optional<QString>> titleNames;
    QSet<QString> listed;
    for (const PostingLine& l : lines) {
        // Each title is looked up once per call. A missing one is remembered as nullopt, so later
        // lines do not query it again.
        if (!titleNames.contains(l.jogcimkod)) {
            const QVariant name = db::scalar(db, u"select megnevezes from jogcimek where id = ?"_s, {l.jogcimkod});
            titleNames.insert(l.jogcimkod, name.isValid() ? std::optional<QString>(name.toString()) : std::nullopt);
        }
        const std::optional<QString>& name = titleNames.value(l.jogcimkod);
        if (!name) {
            continue; // a title that is gone names nothing
        }
        // Whole names are compared: a title whose name ends another listed one still counts.
        if (!listed.contains(*name)) {
            listed.insert(*name);
            text += *name + u", "_s;
        }
        if (firstOnly) {
            break;
        }
    }
    // Takes off the last separator: "Bér, Áru, " is trimmed to "Bér, Áru," and then loses the
    // comma. With no title found the text is empty and chop does nothing.
    text = text.trimmed();
    text.chop(1);
    if (setting.contains(u"MEGJEGYZES"_s)) {
        text += u' ' + invoice.megjegyzes;
    }
    return text.left(50);
}

QString KiegyenlitesEsemenyNev(const QSqlDatabase& db, const InvoiceHeader& invoice, LineTable table, int fejid)
{
    return KiegyenlitesEsemenyNev(db, invoice, loadLines(db, table, fejid));
}

int SzamlaKiegyenlitesRogzites(const QSqlDatabase& db,
                               bool ownTransaction,
                               const InvoiceHeader& invoice,
                               const QList<PostingLine>& lines,
                               const QString& invoiceType,
                               int invoiceId,
                               bool reverseChargeDate,
                               bool cash)
{
    try {
        // Exactly one of the two is filled. Leaving the function without commit or release undoes
        // the inserts; with the savepoint, what the caller did earlier in its transaction remains.
        std::optional<db::Transaction> tx;
        std::optional<db::Savepoint> sp;
        if (ownTransaction) {
            tx.emplace(db);
        } else {
            sp.emplace(db);
        }
        MoneyColumns columns;
        OszlopSzetosztas(db, columns, lines, true);
        const bool outgoing = invoiceType == u"K"_s;
        // Filled after OszlopSzetosztas, which with true zeroes BEVETEL and KIADAS as well; values
        // set earlier would be lost.
        if (outgoing) {
            columns[u"BEVETEL"_s] = invoice.brutto;
        } else {
            columns[u"KIADAS"_s] = invoice.brutto;
        }
        const QDate datum = invoice.teljesites;
        // Only type B keeps the invoice's own afaesed. With teljesites on the 5th and afaesed on
        // the 20th, a B posting gets the 20th, a K posting the 5th.
        const QDate afaesed = invoiceType == u"B"_s && invoice.afaesed.isValid() ? invoice.afaesed : datum;
        const QString pvagyb = cash ? u"P"_s : u"B"_s;

        // Names, marks and values must stay in step: fourteen fixed entries each, then one more of
        // each per money column, 28 in total.
        QString names = u"tipus, datum, afaesed, fordafaesed, bizonylatszam, megnevezes, ugyfelid, penzintezetid, "
                        "pvagyb, bvagyk, netto, afa, brutto, szamlaid"_s;
        QString marks = u"?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?"_s;
        QVariantList values{invoiceType,
                            datum,
                            afaesed,
                            reverseChargeDate ? nullable(afaesed) : QVariant(),
                            invoice.bizonylatszam.left(26),
                            KiegyenlitesEsemenyNev(db, invoice, lines),
                            invoice.ugyfelid,
                            AlapertelmezettPenzintezet(db, pvagyb),
                            pvagyb,
                            outgoing ? u"B"_s : u"K"_s,
                            invoice.netto.toDecimalText(),
                            invoice.afa.toDecimalText(),
                            invoice.brutto.toDecimalText(),
                            invoiceId};
        for (int i = 0; i < int(columns.values.size()); ++i) {
            names += u", "_s + moneyColumnNames().at(i).toLower();
            marks += u", ?"_s;
            values << columns.values[i].toDecimalText();
        }
        const int newId =
            db::scalar(db, u"insert into konyveles ("_s + names + u") values ("_s + marks + u") returning id"_s, values)
                .toInt();
        // One by one in list order: the identities then keep the invoice's line order.
        for (const PostingLine& l : lines) {
            // left() returns a null text unchanged, so a line without a note or vtsz is stored
            // with NULL, not with an empty text.
            db::exec(db,
                     u"insert into konyvelestetel (fejid, jogcimkod, oszlopid, afakod, netto, afa, brutto, megjegyzes, "
                     "csoport1, vtsz, mennyiseg) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                     {newId,
                      l.jogcimkod,
                      l.oszlopid,
                      l.afakod,
                      l.netto.toDecimalText(),
                      l.afa.toDecimalText(),
                      l.brutto.toDecimalText(),
                      nullable(l.megjegyzes.left(255)),
                      l.csoport1,
                      nullable(l.vtsz.left(15)),
                      l.mennyiseg ? QVariant(*l.mennyiseg) : QVariant()});
        }
        // Runs after the inserts and in the same transaction, so the recomputation can see the new
        // posting. On false the function returns before release or commit and nothing is kept.
        if (!SzamlaKiegyenlitesFrissites(db, QString(), invoiceId, false)) {
            return 0;
        }
        if (sp) {
            sp->release();
        }
        if (tx) {
            tx->commit();
        }
        return newId;
    } catch (const db::DbError&) {
        return 0;
    }
}

int SzamlaKiegyenlitesRogzites(const QSqlDatabase& db,
                               bool ownTransaction,
                               const InvoiceHeader& invoice,
                               const QString& invoiceType,
                               int invoiceId,
                               bool reverseChargeDate,
                               bool cash)
{
    QList<PostingLine> lines;
    try {
        lines = loadLines(db, LineTable::Szamlatetel, invoiceId);
    } catch (const db::DbError&) {
        return 0;
    }
    return SzamlaKiegyenlitesRogzites(
        db, ownTransaction, invoice, lines, invoiceType, invoiceId, reverseChargeDate, cash);
}

} // namespace postings
