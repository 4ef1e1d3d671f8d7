/*
 * Supplies the pieces the reports build their lists from. SzuresPartner adds the partner to a
 * filter, Rendezes turns a requested sort into an ORDER BY made of the list's own names, and
 * EvLista finds the years on offer. The check functions hand back a refusal text or nothing,
 * except egeszForint, which answers yes or no.
 */
#include "kimutatas.h"

#include "common/amounts.h"
#include "db/db.h"
#include "settings/settings.h"

using namespace Qt::Literals::StringLiterals;

namespace reports {

bool SzuresElobb()
{
    return platform::Settings::read(true, u"Beállítások"_s, SzuresElobbKulcs, u"0"_s) != u"0"_s;
}

const QStringList& szovegModok()
{
    static const QStringList m = {u"kezdődik:"_s, u"pontosan:"_s, u"tartalmazza:"_s};
    return m;
}

const QStringList& partnerModok()
{
    // The partner's own mode is appended to the three text modes, which puts it at index 3, the
    // value of TorzsbolMod; a new text mode would shift it.
    static const QStringList m = szovegModok() + QStringList{u"törzsből:"_s};
    return m;
}

bool SzuresPartner(common::FilterConditions& f,
                   const QString& name,
                   int mode,
                   int partnerId,
                   const QString& idExpr,
                   const QString& nameExpr,
                   const QString& label)
{
    if (mode == TorzsbolMod) {
        if (partnerId == 0) {
            // False also tells the caller that this criterion does not make the list a filtered
            // one.
            return false;
        }
        f.addSql(u"AND ("_s + idExpr + u"=?) "_s, {partnerId});
        f.leiras.append(u"partner kódja: "_s + QString::number(partnerId) + u',');
        return true;
    }
    return common::SzuresSzoveg(f, name, mode, nameExpr, label);
}

QString Rendezes::field(const QString& f) const
{
    for (const QString& allowed : fields) {
        if (allowed.compare(f, Qt::CaseInsensitive) == 0) {
            // Gives back the list's own spelling instead of the caller's text, so what reaches the
            // statement is a name from fields or the fallback.
            return allowed;
        }
    }
    return fallback;
}

QString Rendezes::orderBy(const QString& f, const QString& direction) const
{
    const QString sortField = field(f);
    // Any direction other than "DESC", an empty one included, sorts ascending.
    const QString dir = direction.compare(u"DESC"_s, Qt::CaseInsensitive) == 0 ? u" DESC"_s : u" ASC"_s;
    const auto expr = [this](const QString& name) {
        // An unset std::function throws when called, so it is tested first; without a mapping the
        // field name itself is used in lower case.
        const QString c = column ? column(name) : QString();
        return c.isEmpty() ? name.toLower() : c;
    };
    // Sorting by "DATUM" descending with the tie-breaks "DATUM" and "ID" and no mapping gives
    // "datum DESC, id DESC": the sort field is not repeated.
    QStringList parts{expr(sortField) + dir};
    for (const QString& t : tieBreaks) {
        if (t.compare(sortField, Qt::CaseInsensitive) != 0) {
            parts << expr(t) + dir;
        }
    }
    return parts.join(u", "_s);
}

// With postings in 2019 and 2022 only, the walk starts at 2019, looks from 1 January 2020 and
// finds 2022, then looks from 1 January 2023 and gets null. That null ends the recursion and is
// left out of the result; an empty table gives it at once.
QList<int> EvLista(const QSqlDatabase& db, const QDate& today)
{
    // From the first posting's year on, the next year that has one: a short walk on the
    // date index instead of reading every posting.
    QSqlQuery q = db::exec(db,
                           u"with recursive ev(ev) as ("
                           u" select extract(year from min(datum))::int from konyveles"
                           u" union all"
                           u" select (select extract(year from min(k.datum))::int from konyveles k"
                           u"         where k.datum >= make_date(ev.ev + 1, 1, 1))"
                           u" from ev where ev.ev is not null)"
                           u" select ev from ev where ev is not null order by ev"_s);
    QList<int> years;
    while (q.next()) {
        years << q.value(0).toInt();
    }
    if (years.isEmpty()) {
        years << today.year();
    }
    return years;
}

std::optional<QString> iktatoszamEllenorzes(const QString& text)
{
    if (text.size() > 12) {
        return IktatoszamHiba;
    }
    for (const QChar c : text) {
        // Compared with '0' and '9' directly, because QChar::isDigit would also let through the
        // digits of other scripts.
        if (c < u'0' || c > u'9') {
            return IktatoszamHiba;
        }
    }
    return std::nullopt;
}

// Strips the blanks, one "Ft" at the end and one leading minus, then wants one to twelve digits:
// "-1 234 Ft" becomes "1234" and passes, "12,5 Ft" fails on the comma, and a lone "-" or "Ft"
// fails because nothing is left.
bool egeszForint(const QString& pasted)
{
    QString t = pasted.trimmed();
    // The no-break space is removed as well, since formatted amounts often use it between the
    // thousands.
    t.remove(u' ').remove(QChar(0x00A0));
    if (t.endsWith(u"Ft"_s)) {
        t.chop(2);
    }
    if (t.startsWith(u'-')) {
        t.remove(0, 1);
    }
    if (t.isEmpty() || t.size() > 12) {
        return false;
    }
    for (const QChar c : t) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

std::optional<QString> TipusIranyEllenorzes(bool k, bool b, bool e, bool bevetel, bool kiadas)
{
    // The posting type is checked first, so when both groups are empty only its message is
    // returned.
    if (!k && !b && !e) {
        return u"Kérem, határozza meg a könyvelés típusát legalább 1 szempont szerint!"_s;
    }
    if (!bevetel && !kiadas) {
        return u"Kérem, határozza meg a pénzmozgás jellegét legalább 1 szempont szerint!"_s;
    }
    return std::nullopt;
}

QString Ft(common::Money m)
{
    return common::OsszegFormazas(0, m) + u" Ft"_s;
}

} // namespace reports
