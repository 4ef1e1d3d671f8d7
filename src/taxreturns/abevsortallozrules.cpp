/*
 * Offers the VAT return lines that fit a rate and a direction, lists the special cases of a chosen
 * line and decides whether line and case may be used. GenerateQuery gives the rows,
 * SpecialisEsetek the cases of one row, EllenorzesOk judges the pair and Kivalasztas turns it into
 * the ids to keep. The rate rule exists twice, as an SQL condition in
 * GenerateSQLScriptAfakulcsSzures and as a text test in listaTartalmaz. Both get the rate through
 * kulcsVesszo, so a change to how rate lists are written has to reach both.
 */
#include "abevsortallozrules.h"

#include "abevsorok.h"
#include "afacase.h"
#include "common/sql.h"
#include "db/db.h"
#include "messages/messages.h"

#include <QSqlQuery>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace taxreturns {

namespace {

// readSor picks the columns by position, so the order here and the indexes there have to change
// together.
const QString sorMezok =
    u"select id, bevallsor, megnevezes, valaszthato, alsorok, afakulcsok, parancs1 from abevafa "_s;

AbevsorSor readSor(const QSqlQuery& q)
{
    AbevsorSor s;
    s.ID = q.value(0).toInt();
    s.BEVALLSOR = q.value(1).toString();
    const QString megnevezes = q.value(2).toString();
    // A row without a line number shows its name alone; otherwise the number goes in front, as in
    // "37. " and the name.
    s.CALCMEGNEVEZES = q.value(1).isNull() ? megnevezes : s.BEVALLSOR + u". "_s + megnevezes;
    s.VALASZTHATO = q.value(3).toString().trimmed().compare(u"T"_s, Qt::CaseInsensitive) == 0;
    s.ALSOROK = q.value(4).toString();
    s.AFAKULCSOK = q.value(5).toString();
    s.PARANCS1 = q.value(6).toString();
    return s;
}

// In the rate lists the zero rate of case 19 is written "0!", apart from the other zero rates
// written "0". With case 19 "0" becomes "0!", while "27" stays "27" whatever the case.
QString kulcsVesszo(const QString& kulcs, int vatCase)
{
    return kulcs == u"0"_s && vatCase == 19 ? u"0!"_s : kulcs;
}

// The commas make sure a whole element matches: "5" is found in "5,27" and in "18,5", but not in
// "25,27".
bool listaTartalmaz(const QString& lista, const QString& elem)
{
    return lista == elem || lista.contains(u","_s + elem + u","_s) || lista.startsWith(elem + u","_s)
           || lista.endsWith(u","_s + elem);
}

QString esetNev()
{
    // The same case number as in kulcsVesszo, so the refusals name the reason that "0!" stands
    // for.
    return onlineinvoice::GetAfaCaseReason(19, false, false, true);
}

} // namespace

QString KulcsSzoveg(double kulcs)
{
    // Empty text is what GenerateQuery and SpecialisEsetek take as "no rate filter".
    if (std::isnan(kulcs)) {
        return QString();
    }
    // Rates are compared as text, so the number must come without trailing zeros: 27.0 gives "27"
    // and 5.5 gives "5.5".
    return QString::number(kulcs, 'g', 15);
}

SqlFeltetel GenerateSQLScriptAfakulcsSzures(const QString& column, const QString& kulcs, int vatCase)
{
    const QString c = db::plainName(column);
    const QString k = kulcsVesszo(kulcs, vatCase);
    // LIKE sees the rate as written: a "_" or "%" in it would be no wildcard.
    QString l = k;
    l.replace(u"\\"_s, u"\\\\"_s).replace(u"%"_s, u"\\%"_s).replace(u"_"_s, u"\\_"_s);
    // A null list accepts every rate. The four values follow the order of the question marks: the
    // rate as the whole list, as its first, its last and a middle element; for 27 these are "27",
    // "27,%", "%,27" and "%,27,%".
    return {u"(%1 is null or %1 = ? or %1 like ? or %1 like ? or %1 like ?)"_s.arg(c),
            {k, l + u",%"_s, u"%,"_s + l, u"%,"_s + l + u",%"_s}};
}

AbevsorLista GenerateQuery(const QSqlDatabase& db, const AbevsorListaKeres& keres)
{
    AbevsorLista lista;
    QString sql = sorMezok + u"where verzio = ?"_s;
    QVariantList values{keres.AbevVerzio.trimmed()};
    if (!keres.SzuroKulcs.isEmpty()) {
        const SqlFeltetel f = GenerateSQLScriptAfakulcsSzures(u"afakulcsok"_s, keres.SzuroKulcs, keres.KulcsNavCaseID);
        // Placeholders are filled by position, so each piece of SQL added here needs its values
        // appended in the same step.
        sql += u" and valaszthato = 'T' and "_s + f.sql;
        values += f.values;
        // The closing comma is needed: LeirasLezaras cuts the last character of the final entry
        // and puts a full stop there.
        lista.leiras << keres.SzuroKulcs + u"%-os ÁFA kulcshoz felajánlott sorok,"_s;
    }
    // The two headings split a year's lines into the payable side, the deductible side
    // and the details; the ids follow the line order within a year.
    const int levonhato = AbevSorIdMegnevezesbol(db, u"LEVONHATÓ ÁLTALÁNOS FORGALMI ADÓ"_s, keres.AbevVerzio, false);
    if (keres.Irany == u"B"_s) {
        const int reszletezo = AbevSorIdMegnevezesbol(db, u"A BEVALLÁS RÉSZLETEZ"_s, keres.AbevVerzio, false);
        // If either heading is not found, the side is not narrowed and no description is added, so
        // the list shows the lines of both sides.
        if (levonhato > 0 && reszletezo > 0) {
            sql += u" and (id < ? or id > ?)"_s;
            values << levonhato << reszletezo;
            lista.leiras << u"Fizetendő ÁFA és részletező adatsorok,"_s;
        }
    } else if (keres.Irany == u"K"_s && levonhato > 0) {
        QStringList sorok;
        for (int n = 11; n <= 29; ++n) {
            sorok << QString::number(n);
        }
        sorok << u"31"_s;
        sql += u" and (id > ? or bevallsor in ("_s + common::placeholders(sorok.size()) + u"))"_s;
        values << levonhato;
        for (const QString& s : sorok) {
            values << s;
        }
        lista.leiras << u"Levonható ÁFA és részletező adatsorok,"_s;
    }
    sql += u" order by sorrend, id"_s;
    QSqlQuery q = db::exec(db, sql, values);
    while (q.next()) {
        lista.sorok.append(readSor(q));
    }
    LeirasLezaras(lista.leiras);
    return lista;
}

QList<SpecialisEset> SpecialisEsetek(
    const QSqlDatabase& db, const QString& verzio, const AbevsorSor& sor, const QString& szuroKulcs, int kulcsNavCaseId)
{
    // The first entry, with id 0, stands for no special case. The result is therefore never empty,
    // and EllenorzesOk and Kivalasztas read 0 as "none chosen".
    QList<SpecialisEset> esetek{{NincsSpecialisEset, 0}};
    QString szoveg = sor.ALSOROK.trimmed();
    // The line's own list of sublines goes first; the command text is used only when that is
    // blank.
    if (szoveg.isEmpty() && sor.parja()) {
        szoveg = sor.PARANCS1;
    }
    if (szoveg.isEmpty()) {
        return esetek;
    }
    const QString year = verzio.trimmed();
    auto add = [&](const QString& sql, const QVariantList& values) {
        QSqlQuery q = db::exec(db, sql, values);
        while (q.next()) {
            const AbevsorSor s = readSor(q);
            esetek.append({s.CALCMEGNEVEZES, s.ID});
        }
    };
    auto codes = [](const QString& list) {
        QStringList out;
        for (const QString& c : list.split(u',', Qt::SkipEmptyParts)) {
            out << c.trimmed();
        }
        return out;
    };
    // Without the word PARJA the text is a plain list of line numbers. The rate does not narrow
    // these cases, so an unsuitable one can be offered and is refused later by EllenorzesOk.
    if (!szoveg.contains(u"PARJA"_s, Qt::CaseInsensitive)) {
        const QStringList kodok = codes(szoveg);
        QVariantList values{year};
        for (const QString& k : kodok) {
            values << k;
        }
        add(sorMezok + u"where verzio = ? and valaszthato = 'T' and bevallsor in ("_s
                + common::placeholders(kodok.size()) + u") order by sorrend, id"_s,
            values);
        return esetek;
    }
    const QStringList kodok = codes(AbevSorlistaKifejtes(szoveg));
    QString rate;
    QVariantList rateValues;
    if (!szuroKulcs.isEmpty()) {
        const SqlFeltetel f = GenerateSQLScriptAfakulcsSzures(u"afakulcsok"_s, szuroKulcs, kulcsNavCaseId);
        rate = u" and "_s + f.sql;
        rateValues = f.values;
    }
    QVariantList values{year};
    for (const QString& k : kodok) {
        values << k;
    }
    // The values go in the order of the text: year, line numbers, then those of the rate. The rows
    // are also kept in fosorok, because their sublines are looked up next.
    QSqlQuery q = db::exec(db,
                           sorMezok + u"where verzio = ? and valaszthato = 'T' and bevallsor in ("_s
                               + common::placeholders(kodok.size()) + u")"_s + rate + u" order by sorrend, id"_s,
                           values + rateValues);
    QList<AbevsorSor> fosorok;
    while (q.next()) {
        fosorok.append(readSor(q));
        esetek.append({fosorok.last().CALCMEGNEVEZES, fosorok.last().ID});
    }
    QStringList alkodok;
    for (const AbevsorSor& s : fosorok) {
        alkodok += codes(s.ALSOROK);
    }
    // With no sublines the "in" list would have no elements. A number named by two main lines is
    // bound twice, but its row still comes back once.
    if (!alkodok.isEmpty()) {
        QVariantList v{year};
        for (const QString& k : alkodok) {
            v << k;
        }
        add(sorMezok + u"where verzio = ? and valaszthato = 'T' and bevallsor in ("_s
                + common::placeholders(alkodok.size()) + u")"_s + rate + u" order by sorrend, id"_s,
            v + rateValues);
    }
    return esetek;
}

std::optional<QString> AfakulcsEllenorzes(const QString& lista, const QString& kulcs, int kulcsNavCaseId)
{
    const QString l = lista.trimmed();
    if (l.isEmpty()) {
        return std::nullopt;
    }
    // Tells whether the list takes any zero rate at all: with the "!" removed, "0!" counts as "0"
    // too. It only helps to choose the message further down.
    const bool z = listaTartalmaz(QString(l).remove(u'!'), u"0"_s);
    const QString k = kulcsVesszo(kulcs, kulcsNavCaseId);
    if (listaTartalmaz(l, k)) {
        return std::nullopt;
    }
    if (l.contains(u"NH"_s, Qt::CaseInsensitive)) {
        if (!platform::messages().yesNo(u"Kérdés"_s,
                                        u"A megadni kívánt "_s + kulcs + u"%-os ÁFA kulcs a tárgyévben hatályos?"_s)) {
            return std::nullopt;
        }
        return u"Az Ön által megadott ÁFA kulcs csak akkor szerepeltethető ebben a sorban, ha tárgyévben nem hatályos!"_s;
    }
    if (kulcs != u"0"_s) {
        return u"A megadott sor "_s + kulcs + u"%-os ÁFA kulcs esetén nem választható ki!"_s;
    }
    if (!z) {
        return u"A megadott sor 0%-os, adómentes ÁFA kulcs esetén nem választható ki!"_s;
    }
    // Here the rate is zero and the list has a zero rate, but the other kind. A plain "0" against
    // "0!,27" gets this message, naming the reason required; "0!" against "0,27" gets the one
    // below.
    if (k != u"0!"_s) {
        return u"A megadott sor csak olyan 0%-os ÁFA kulcs esetén választható ki, melynek adómentességi oka: "_s
               + esetNev();
    }
    return u"A megadott sor csak adómentes ÁFA kulcs esetén választható ki, 0%-os kulcs ("_s + esetNev()
           + u") esetén nem!"_s;
}

std::optional<Elutasitas>
EllenorzesOk(const QSqlDatabase& db, const AbevsorSor& sor, int eset, const QString& kulcs, int kulcsNavCaseId)
{
    if (!sor.VALASZTHATO) {
        return Elutasitas{
            u"A megadott sor nem választható ki, mivel annak tartalmát a program/bevallás automatikusan tölti ki!"_s,
            true};
    }
    if (const auto r = AfakulcsEllenorzes(sor.AFAKULCSOK, kulcs, kulcsNavCaseId)) {
        return Elutasitas{*r, false};
    }
    // No case was chosen. That is enough for an ordinary line, but a line for which parja() holds
    // cannot stand without one.
    if (eset <= 0) {
        if (sor.parja()) {
            return Elutasitas{
                u"A megadott sor esetén kötelező kiválasztani egy esetet a táblázat alatti felsorolásból!"_s, true};
        }
        return std::nullopt;
    }
    // coalesce turns a null list into empty text, so an invalid result can only mean that the row
    // is missing. An empty list then passes the rate check.
    const QVariant lista = db::scalar(db, u"select coalesce(afakulcsok, '') from abevafa where id = ?"_s, {eset});
    if (!lista.isValid()) {
        return Elutasitas{u"A kiválasztott ÁFA sor nem található!"_s, false};
    }
    // The case has a rate list of its own, which may be narrower than that of the line, so both
    // have to accept the rate.
    if (const auto r = AfakulcsEllenorzes(lista.toString(), kulcs, kulcsNavCaseId)) {
        return Elutasitas{*r, false};
    }
    return std::nullopt;
}

Valasztas Kivalasztas(const AbevsorSor& sor, int eset)
{
    if (eset > 0) {
        return {eset, sor.parja() ? sor.ID : 0};
    }
    return {sor.ID, 0};
}

void LeirasLezaras(QStringList& leiras)
{
    if (leiras.isEmpty()) {
        return;
    }
    QString& last = leiras.last();
    // Cuts the last character without looking at it, so entries are expected to end with a comma:
    // "adatsorok," becomes "adatsorok."
    last.chop(1);
    if (!last.endsWith(u'.')) {
        last += u'.';
    }
}

} // namespace taxreturns
