/*
 * Imports partners from a spreadsheet in two stages: reading turns rows into checked records and a
 * log, and storing writes those records in one transaction. Reading only queries the database, so
 * its result can be previewed and dropped. Both stages must get the same mode and column mapping,
 * because storing writes a datum for each mapped column and a record holds only what was read
 * under that mapping. A faulty row is logged and left out without stopping the sheet, while a
 * database error during storing undoes the whole import.
 */
#include "importpartner.h"

#include "common/settings.h"
#include "db/db.h"

#include <QSet>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace invoices {

QString PartnerTipusCellabol(const QString& text)
{
    // Upper-casing first makes "v", "Vevő" and "VEVŐ" match; the text must already be trimmed, as
    // CellaSzoveg delivers it.
    const QString t = text.toUpper();
    if (t == u"V" || t == u"VEVŐ") {
        return u"V"_s;
    }
    if (t == u"S" || t == u"SZÁLLÍTÓ") {
        return u"S"_s;
    }
    return {};
}

QString PartnerTipusNev(const QString& tipus)
{
    if (tipus == u"V") {
        return u"Vevő"_s;
    }
    if (tipus == u"S") {
        return u"Szállító"_s;
    }
    return u"Általános"_s;
}

namespace {

// Pairs a mapping member with the record member it fills, so one loop can read and cut the fields
// listed below. The width counts QString units, as truncate does.
struct TextField
{
    int PartnerImportOszlopok::*column;
    QString ImportPartner::*target;
    int width;
    const char16_t* cutMessage;
};

const TextField textFields[] = {
    {&PartnerImportOszlopok::szlairsz, &ImportPartner::szlairsz, 10, u"10 betűnél hosszabb irányítószám!"},
    {&PartnerImportOszlopok::szlavaros, &ImportPartner::szlavaros, 40, u"40 betűnél hosszabb városnév!"},
    {&PartnerImportOszlopok::szlacim, &ImportPartner::szlacim, 100, u"100 betűnél hosszabb cím!"},
    {&PartnerImportOszlopok::adoszam, &ImportPartner::adoszam, 20, u"20 betűnél hosszabb adószám!"},
    {&PartnerImportOszlopok::euadoszam, &ImportPartner::euadoszam, 20, u"20 betűnél hosszabb EU adószám!"},
};

} // namespace

PartnerBeolvasas PartnerTablazatBeolvasasa(const QSqlDatabase& db,
                                           const spreadsheet::Workbook& wb,
                                           PartnerBeemelesMod mod,
                                           int first,
                                           int last,
                                           const PartnerImportOszlopok& o,
                                           const SorHaladas& haladas)
{
    PartnerBeolvasas out;
    // For rows 5 to 9 this is 5, and the callback sees (1, 5) up to (5, 5); a reversed range gives
    // 0 and the loop does not run.
    const int n = last >= first ? last - first + 1 : 0;
    // The names there are, compared as the database's case-insensitive text does.
    QSet<QString> nevek;
    if (mod == PartnerBeemelesMod::Uj && o.szlanev > 0) {
        QSqlQuery q = db::exec(db, u"select szlanev from ugyfel"_s);
        while (q.next()) {
            nevek.insert(q.value(0).toString().toLower());
        }
    }
    // The r > 0 test makes a first row below 1 read nothing, since sheet rows count from 1.
    for (int r = first; r <= last && r > 0; ++r) {
        if (haladas) {
            haladas(r - first + 1, n);
        }
        ImportPartner p;
        p.sor = r;
        // Setting this does not end the row at once: the other columns are still read, so their
        // faults reach the log in the same pass.
        bool kihagy = false;
        auto log = [&](const QString& kind, int column, const QString& text) {
            out.naplo.append(u"%1 (%2): %3"_s.arg(kind, CellaCim(column, r), text));
        };

        if (mod == PartnerBeemelesMod::Modositas) {
            const spreadsheet::Cell c = wb.cell(o.azonosito, r);
            bool ok = false;
            qint64 code = 0;
            if (c.kind == spreadsheet::Cell::Kind::Number) {
                // 12 passes, while 12.5, 0 and anything from 2147483648 up fail; the upper bound
                // keeps the later int(code) from overflowing.
                ok = std::isfinite(c.number) && c.number == std::trunc(c.number) && c.number > 0
                     && c.number < 2147483648.0;
                code = ok ? qint64(c.number) : 0;
            } else if (c.kind == spreadsheet::Cell::Kind::Text) {
                code = CellaSzoveg(c).toLongLong(&ok);
                ok = ok && code > 0 && code < 2147483648LL;
            }
            if (!ok) {
                log(u"Hibás cella"_s, o.azonosito, u"hiányzó/érvénytelen ügyfélkód!"_s);
                kihagy = true;
            } else {
                QSqlQuery q = db::exec(db, u"select szlanev from ugyfel where id = ?"_s, {int(code)});
                if (q.next()) {
                    p.ugyfelid = int(code);
                    // The stored name serves when no name column is mapped; without it the
                    // empty-name test below would reject the row.
                    p.szlanev = q.value(0).toString();
                } else {
                    log(u"Hibás cella"_s, o.azonosito, u"nincs ilyen ügyfélkód a rendszerben!"_s);
                    kihagy = true;
                }
            }
        }

        if (o.szlanev > 0) {
            const QString nev = CellaSzoveg(wb.cell(o.szlanev, r));
            if (nev.isEmpty()) {
                log(u"Hibás cella"_s, o.szlanev, u"hiányzó/érvénytelen megnevezés!"_s);
                // In update mode this also drops the name loaded from the database, so an empty
                // mapped cell rejects the row instead of keeping the old name.
                p.szlanev.clear();
            } else {
                // Only a warning: the row is still accepted. The full text is compared, before the
                // cut to 100 units.
                if (mod == PartnerBeemelesMod::Uj && nevek.contains(nev.toLower())) {
                    log(u"Lehetséges duplikáció"_s, o.szlanev, u"már van ilyen nevű ügyfél!"_s);
                }
                p.szlanev = nev;
                if (p.szlanev.size() > 100) {
                    p.szlanev.truncate(100);
                    log(u"Csonkított cella"_s, o.szlanev, u"100 betűnél hosszabb név!"_s);
                }
            }
        }
        if (o.szlaorszag > 0) {
            p.szlaorszag = CellaSzoveg(wb.cell(o.szlaorszag, r));
            if (p.szlaorszag.size() > 40) {
                p.szlaorszag.truncate(40);
                log(u"Csonkított cella"_s, o.szlaorszag, u"40 betűnél hosszabb országnév!"_s);
            }
        }
        for (const TextField& f : textFields) {
            const int column = o.*(f.column);
            if (column > 0) {
                QString& v = p.*(f.target);
                v = CellaSzoveg(wb.cell(column, r));
                if (v.size() > f.width) {
                    v.truncate(f.width);
                    log(u"Csonkított cella"_s, column, QString::fromUtf16(f.cutMessage));
                }
            }
        }
        if (o.megjegyzes > 0) {
            p.megjegyzes = CellaNyersSzoveg(wb.cell(o.megjegyzes, r));
        }
        if (o.tipus > 0) {
            // Unknown text gives an empty type without a log entry, and storing then writes null,
            // which stands for a general partner.
            p.tipus = PartnerTipusCellabol(CellaSzoveg(wb.cell(o.tipus, r)));
        }
        // A row without a name cannot be stored.
        if (kihagy || p.szlanev.isEmpty()) {
            out.naplo.append(u"A táblázat %1. sora hiba miatt kihagyva!"_s.arg(r));
            continue;
        }
        out.sorok.append(p);
    }
    return out;
}

std::optional<QString> PartnerImportalasVeglegesitese(const QSqlDatabase& db,
                                                      PartnerBeemelesMod mod,
                                                      const QList<ImportPartner>& sorok,
                                                      const PartnerImportOszlopok& o,
                                                      const SorHaladas& haladas)
{
    if (sorok.isEmpty()) {
        return u"A táblázat egyetlen beemelhető sort sem tartalmaz!"_s;
    }
    // The mapped columns only, from a fixed list.
    struct Column
    {
        // mapped decides whether the column takes part and value supplies the bound datum; name
        // goes into the SQL text itself, so it has to come from literals and never from the sheet.
        int PartnerImportOszlopok::*mapped;
        QString ImportPartner::*value;
        const char16_t* name;
    };
    static const Column columns[] = {
        {&PartnerImportOszlopok::szlanev, &ImportPartner::szlanev, u"szlanev"},
        {&PartnerImportOszlopok::szlaorszag, &ImportPartner::szlaorszag, u"szlaorszag"},
        {&PartnerImportOszlopok::szlairsz, &ImportPartner::szlairsz, u"szlairsz"},
        {&PartnerImportOszlopok::szlavaros, &ImportPartner::szlavaros, u"szlavaros"},
        {&PartnerImportOszlopok::szlacim, &ImportPartner::szlacim, u"szlacim"},
        {&PartnerImportOszlopok::adoszam, &ImportPartner::adoszam, u"adoszam"},
        {&PartnerImportOszlopok::euadoszam, &ImportPartner::euadoszam, u"euadoszam"},
        {&PartnerImportOszlopok::megjegyzes, &ImportPartner::megjegyzes, u"megjegyzes"},
        {&PartnerImportOszlopok::tipus, &ImportPartner::tipus, u"tipus"},
    };
    QList<const Column*> used;
    for (const Column& c : columns) {
        // The name is always written in new partners; in an update only when mapped.
        if (o.*(c.mapped) > 0 || (mod == PartnerBeemelesMod::Uj && c.mapped == &PartnerImportOszlopok::szlanev)) {
            used.append(&c);
        }
    }
    QString sql;
    if (mod == PartnerBeemelesMod::Uj) {
        // With name and address mapped this gives "insert into ugyfel (buildno, szlanev, szlacim)
        // values (0, ?, ?)"; both lists start with buildno, so they stay in step.
        QStringList names{u"buildno"_s};
        QStringList marks{u"0"_s};
        for (const Column* c : used) {
            names.append(QString::fromUtf16(c->name));
            marks.append(u"?"_s);
        }
        sql = u"insert into ugyfel (%1) values (%2)"_s.arg(names.join(u", "_s), marks.join(u", "_s));
    } else {
        // With the same mapping this gives "update ugyfel set buildno = buildno + 1, szlanev = ?,
        // szlacim = ? where id = ?". As buildno leads the list, the statement stays valid even
        // with no other column mapped.
        QStringList sets{u"buildno = buildno + 1"_s};
        for (const Column* c : used) {
            sets.append(QString::fromUtf16(c->name) + u" = ?"_s);
        }
        sql = u"update ugyfel set %1 where id = ?"_s.arg(sets.join(u", "_s));
    }
    try {
        db::Transaction tx(db);
        db::Prepared statement(db, sql);
        for (int i = 0; i < sorok.size(); ++i) {
            if (haladas) {
                haladas(i + 1, int(sorok.size()));
            }
            const ImportPartner& p = sorok[i];
            QVariantList values;
            for (const Column* c : used) {
                const QString v = p.*(c->value);
                // An empty mapped cell empties the datum; the name is never empty here.
                values.append(v.isEmpty() ? QVariant() : QVariant(v));
            }
            if (mod == PartnerBeemelesMod::Modositas) {
                // The values follow the order of used, and the id comes last because its
                // placeholder closes the update statement.
                values.append(p.ugyfelid);
            }
            // A partner deleted since the reading matches no row and is skipped.
            statement.run(values);
        }
        // An exception in any row skips this line, so either every row takes effect or none does.
        tx.commit();
    } catch (const db::DbError&) {
        return u"Az adatok beemelése során hiba lépett fel, a művelet megszakítva!"_s;
    }
    return std::nullopt;
}

} // namespace invoices
