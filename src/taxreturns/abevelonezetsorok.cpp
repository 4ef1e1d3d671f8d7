/*
 * Reads the computed lines of the VAT return from tempabev and prepares them for display:
 * captions, amount texts, grey cells and the spreadsheet description. AbevSorokOlvasas produces
 * the rows, and the other functions work on those rows or on the caption alone, without going back
 * to the database. The window's caption is also the source of the printed period and of the
 * spreadsheet's file name, so its form matters beyond the screen. A missing amount is kept apart
 * from a zero all the way: it shows as an empty text or cell.
 */
#include "abevelonezetsorok.h"

#include "common/amounts.h"
#include "common/settings.h"
#include "common/text.h"
#include "db/db.h"

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace taxreturns {

namespace {

// NULL becomes no value instead of 0, so a line without an amount can be told from one that holds
// zero.
std::optional<Money> osszeg(const QVariant& v)
{
    if (v.isNull()) {
        return std::nullopt;
    }
    return Money::fromDecimalText(v.toString());
}

} // namespace

// The comparison is by prefix: "CALCVEGAFA" with any ending matches, while "CALCVEGATVIHETO" does
// not, as it differs after "CALCVEGA".
bool AbevSor::felkover() const
{
    const QString p = parancs1.trimmed();
    return fejlec() || p.startsWith(u"SUM"_s, Qt::CaseInsensitive)
           || p.startsWith(u"CALCVEGAFA"_s, Qt::CaseInsensitive);
}

int AbevNezetOlvasas()
{
    bool ok = false;
    const int n = common::RegBeallitasOlvas(true, AbevNezetSzakasz, AbevNezetErtek, u"0"_s).toInt(&ok);
    // With the two views of the list only "0" and "1" are accepted; "2", "-1" or a text that is no
    // number gives 0.
    return ok && n >= 0 && n < AbevNezetek.size() ? n : 0;
}

void AbevNezetIras(int nezet)
{
    common::RegBeallitasIr(true, AbevNezetSzakasz, AbevNezetErtek, QString::number(nezet));
}

QList<AbevSor> AbevSorokOlvasas(const QSqlDatabase& db, bool nullasSorok)
{
    QString sql = u"select id, sorrend, bevallsor, calcmegnevezes, valaszthato, alsorok, afakulcsok, netto, afa, "
                  "parancs1, impidnetto, impidafa from tempabev "_s;
    if (!nullasSorok) {
        // The headings and the closing total are kept even when their amounts are zero or NULL.
        // The space that ends each piece of the statement separates it from the next one.
        sql += u"where (bevallsor is null) or (parancs1 like 'CALCVEGAFA%') or (netto <> 0 and netto is not null) "
               "or (afa <> 0 and afa is not null) "_s;
    }
    // The id settles the order of lines with the same sorrend, so repeated reads list them alike.
    sql += u"order by sorrend, id"_s;
    QSqlQuery q = db::exec(db, sql);
    QList<AbevSor> out;
    while (q.next()) {
        AbevSor s;
        // The values are taken by position, so the numbers 0 to 11 must follow the column list of
        // the select above.
        s.id = q.value(0).toInt();
        s.sorrend = q.value(1).toInt();
        s.bevallsor = q.value(2).toString();
        s.calcmegnevezes = q.value(3).toString();
        s.valaszthato = q.value(4).toString();
        s.alsorok = q.value(5).toString();
        s.afakulcsok = q.value(6).toString();
        s.netto = osszeg(q.value(7));
        s.afa = osszeg(q.value(8));
        s.parancs1 = q.value(9).toString();
        s.impidnetto = q.value(10).toInt();
        s.impidafa = q.value(11).toInt();
        out.append(s);
    }
    return out;
}

QString AbevElonezetFelirat(const QDate& tol, const QDate& ig)
{
    // A fixed form: the file names made of the caption must not follow the locale.
    return u"ÁFA analitika ("_s + tol.toString(u"yyyy.MM.dd."_s) + u" - "_s + ig.toString(u"yyyy.MM.dd."_s) + u")"_s;
}

QString AbevIdoszakFelirat(const QString& felirat)
{
    QString s = felirat;
    // The text searched for is the beginning that AbevElonezetFelirat writes; the two must change
    // together. "ÁFA analitika (2024.01.01. - 2024.01.31.)" gives "(2024.01.01. - 2024.01.31.)",
    // and a caption without it comes back unchanged.
    const qsizetype at = s.indexOf(u"ÁFA analitika "_s);
    if (at >= 0) {
        s.remove(at, QStringLiteral("ÁFA analitika ").size());
    }
    return s;
}

QString AbevExcelFajlnev(const QString& felirat)
{
    // The dots of the dates go as well, so an extension can only be added after this call.
    return common::FajlnevTisztitas(felirat).remove(u'.');
}

QString EzerFormazas(const std::optional<Money>& osszeg, const QString& egyseg)
{
    if (!osszeg) {
        return QString();
    }
    return common::OsszegFormazas(0, *osszeg) + u' ' + egyseg;
}

bool AbevSzurkeCella(const AbevSor& sor, AbevOszlop oszlop)
{
    if (!sor.kivalaszthato()) {
        return true;
    }
    switch (oszlop) {
    case AbevOszlop::Netto:
        return sor.impidnetto == 0;
    case AbevOszlop::Afa:
        return sor.impidafa == 0;
    case AbevOszlop::Megnevezes:
        break;
    }
    return false;
}

core::ExportTabla AbevExportTabla(const QList<AbevSor>& sorok, const QList<std::pair<QString, QString>>& oszlopok)
{
    // The field names are matched once per column and kept as this enum, so the cell function
    // needs no text comparison for each cell. An unknown name becomes Egyeb: its column keeps the
    // caption and its cells stay empty.
    enum class Mezo { Nev, Netto, Afa, Egyeb };
    QList<Mezo> mezok;
    core::ExportTabla t;
    for (const auto& [field, felirat] : oszlopok) {
        core::ExportOszlop o;
        o.felirat = felirat;
        const Mezo m = field.compare(u"CALCMEGNEVEZES"_s, Qt::CaseInsensitive) == 0 ? Mezo::Nev
                       : field.compare(u"CALCNETTO"_s, Qt::CaseInsensitive) == 0    ? Mezo::Netto
                       : field.compare(u"CALCAFA"_s, Qt::CaseInsensitive) == 0      ? Mezo::Afa
                                                                                    : Mezo::Egyeb;
        if (m == Mezo::Netto || m == Mezo::Afa) {
            o.tipus = core::ExportOszlop::Tipus::Penz;
            o.igazitas = Qt::AlignRight;
            // The display format "#,###0 ezer" with its word as a literal of the workbook.
            o.formatum = u"#,###0 [$ ezer]"_s;
        }
        t.oszlopok.append(o);
        mezok.append(m);
    }
    t.sorok = int(sorok.size());
    // This function and the next capture the lists by value, because the table outlives the
    // arguments. They index directly, so r must be below sorok.size() and c below the number of
    // columns.
    t.sorStilus = [sorok](int r) { return core::ExportSorStilus{sorok[r].felkover(), {}}; };
    t.ertek = [sorok, mezok](int r, int c) -> QVariant {
        const AbevSor& s = sorok[r];
        switch (mezok[c]) {
        case Mezo::Nev:
            return s.calcmegnevezes;
        case Mezo::Netto:
            return s.calcNetto() ? QVariant::fromValue(*s.calcNetto()) : QVariant();
        case Mezo::Afa:
            return s.calcAfa() ? QVariant::fromValue(*s.calcAfa()) : QVariant();
        case Mezo::Egyeb:
            break;
        }
        return QVariant();
    };
    return t;
}

} // namespace taxreturns
