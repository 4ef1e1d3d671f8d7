/*
 * Turns filter criteria into SQL fragments, bound values and description lines, all gathered in
 * one FilterConditions. Input is first reduced to a bound, a date, a text or a list of ticks; an
 * unset criterion then leaves the collector untouched and gives false. A true result means that
 * the criterion counts as set, not that SQL was added: an unknown text mode gives true with
 * nothing appended. Because placeholders are matched by position, the order of the builder calls
 * fixes the order of both the SQL and the values. SzuresLeirasLezaras closes the description and
 * belongs after the last builder.
 */
#include "common/filters.h"

#include "common/sql.h"
#include "db/db.h"

#include <QSqlQuery>

namespace common {

void FilterConditions::addSql(const QString& line, const QVariantList& lineValues)
{
    // Line and values go in by the same call, so the nth "?" of the joined text keeps meeting the
    // nth value. A line with a placeholder but no value would shift the values after it.
    sql.append(line);
    values.append(lineValues);
}

void FilterConditions::append(const FilterConditions& other)
{
    // The first refusal wins, as in SzuresSzoveg, so one message is kept even when both sides hold
    // one.
    if (hiba.isEmpty()) {
        hiba = other.hiba;
    }
    sql.append(other.sql);
    values.append(other.values);
    leiras.append(other.leiras);
}

QString leirasDatum(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy.MM.dd."));
}

RangeBound filingNumberBound(const QString& typed)
{
    // Letters and separators go before the cut to twelve, so they use up none of the digits:
    // "AB-2024/00017" becomes "202400017". The description shows these digits and not the typed
    // text; leading zeros survive there, while the bound integer loses them.
    QString digits;
    for (const QChar c : typed) {
        if (c >= u'0' && c <= u'9') {
            digits += c;
        }
    }
    digits.truncate(12);
    if (digits.isEmpty()) {
        return {};
    }
    return {QVariant(digits.toLongLong()), digits, QStringLiteral("::bigint")};
}

RangeBound moneyBound(Money value, const QString& shownText)
{
    if (value.isZero()) {
        return {};
    }
    return {QVariant(value.toDecimalText()), shownText};
}

RangeBound moneyBound(const QString& typed)
{
    // The "Ft" has to go before the blanks are removed and the number is read, since Money accepts
    // no letters: "1 000 Ft" becomes "1000". Unlike the Money overload, a typed "0" does set a
    // bound here, because only empty or unreadable text gives none.
    QString t = typed.trimmed();
    if (t.endsWith(QStringLiteral("Ft"), Qt::CaseInsensitive)) {
        t.chop(2);
    }
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    if (t.isEmpty()) {
        return {};
    }
    bool ok = false;
    const Money m = Money::fromDecimalText(t, &ok);
    if (!ok) {
        return {};
    }
    return {QVariant(m.toDecimalText()), typed.trimmed()};
}

bool SzuresTartomany(
    FilterConditions& f, const RangeBound& from, const RangeBound& to, const QString& fieldExpr, const QString& label)
{
    if (!from.isSet() && !to.isSet()) {
        return false;
    }
    QString part;
    if (from.isSet()) {
        f.addSql(QStringLiteral(" AND ") + fieldExpr + QStringLiteral(">=?") + from.cast, {from.value});
        part = QStringLiteral("nagyobb egyenlő, mint ") + from.text;
    }
    if (to.isSet()) {
        f.addSql(QStringLiteral(" AND ") + fieldExpr + QStringLiteral("<=?") + to.cast, {to.value});
        // With both bounds set, this replaces the one-sided wording made above, so the description
        // reads "a - b" while the SQL keeps its two separate lines.
        part = from.isSet() ? from.text + QStringLiteral(" - ") + to.text
                            : QStringLiteral("kisebb egyenlő, mint ") + to.text;
    }
    f.leiras.append(label + u' ' + part + u',');
    return true;
}

bool SzuresTartomany(
    FilterConditions& f, const QString& fromText, const QString& toText, const QString& fieldExpr, const QString& label)
{
    return SzuresTartomany(f, moneyBound(fromText), moneyBound(toText), fieldExpr, label);
}

bool SzuresDatumTartomany(
    FilterConditions& f, const QString& fieldExpr, const QDate& from, const QDate& to, const QString& label)
{
    const bool hasFrom = from.isValid();
    const bool hasTo = to.isValid();
    if (!hasFrom && !hasTo) {
        return false;
    }
    QString part;
    if (hasFrom) {
        f.addSql(QStringLiteral(" AND ") + fieldExpr + QStringLiteral(">=?"), {from});
        part = leirasDatum(from) + QStringLiteral(" dátumtól");
    }
    if (hasTo) {
        f.addSql(QStringLiteral(" AND ") + fieldExpr + QStringLiteral("<=?"), {to});
        // Both ends are inclusive. January 2024 reads "2024.01.01. - 2024.01.31.", and the
        // one-sided wording set above is dropped.
        part = hasFrom ? leirasDatum(from) + QStringLiteral(" - ") + leirasDatum(to)
                       : leirasDatum(to) + QStringLiteral(" dátumig");
    }
    f.leiras.append(label + u' ' + part + u',');
    return true;
}

QString SzuresSzovegHiba(const QString& text)
{
    for (const QChar c : text) {
        // This is the Unicode control category, so a tab is refused too, not just a NUL or a line
        // break. The first hit settles it.
        if (c.category() == QChar::Other_Control) {
            return VezerloKarakterHiba;
        }
    }
    return QString();
}

bool SzuresSzoveg(FilterConditions& f, const QString& value, int mode, const QString& fieldExpr, const QString& label)
{
    if (value.isEmpty()) {
        return false;
    }
    // Checked before the mode is looked at, so a refused text is never bound or described. The
    // "1=0" line keeps the result empty even if the caller runs the query without looking at hiba,
    // and an earlier refusal is not overwritten.
    if (const QString refusal = SzuresSzovegHiba(value); !refusal.isEmpty()) {
        if (f.hiba.isEmpty()) {
            f.hiba = refusal;
        }
        f.addSql(QStringLiteral(" AND 1=0"));
        return true;
    }
    switch (mode) {
    case Kezdodik:
        f.addSql(QStringLiteral(" AND ") + fieldExpr + QStringLiteral(" like ?"), {LikeMinta(value) + u'%'});
        f.leiras.append(label + QStringLiteral(" \"") + value + QStringLiteral("\" részlettel kezdődik,"));
        break;
    case Pontosan:
        f.addSql(QStringLiteral(" AND ") + fieldExpr + QStringLiteral(" = ?"), {value});
        f.leiras.append(label + QStringLiteral(": \"") + value + QStringLiteral("\" ,"));
        break;
    case Tartalmazza:
        f.addSql(QStringLiteral(" AND ") + fieldExpr + QStringLiteral(" like ?"), {u'%' + LikeMinta(value) + u'%'});
        f.leiras.append(label + QStringLiteral(" \"") + value + QStringLiteral("\" részletet tartalmazza,"));
        break;
    default:
        break;
    }
    return true;
}

bool SzuresSzovegReszlet(
    FilterConditions& f, const QString& value, int mode, const QString& fieldExpr, const QString& label)
{
    // The numbers must be translated: 1 means "contains" here but Pontosan in SzovegMod. Anything
    // other than 0 and 1 becomes -1, which falls to the default branch of SzuresSzoveg and adds no
    // condition.
    return SzuresSzoveg(f, value, mode == 0 ? Kezdodik : mode == 1 ? Tartalmazza : -1, fieldExpr, label);
}

void SzuresLeirasLezaras(QStringList& leiras)
{
    if (leiras.isEmpty()) {
        return;
    }
    QString& last = leiras.last();
    // Relies on the last line ending in the builders' ",". A date range ending in "2024.01.31.,"
    // is left with its own full stop, so no second one is added. A second call would cut that full
    // stop and put it back.
    last.chop(1);
    if (!last.endsWith(u'.')) {
        last += u'.';
    }
}

TSzuresCsopArray CsoportListaFeltoltes(const QSqlDatabase& db,
                                       const QString& table,
                                       const QString& whereCond,
                                       const QString& orderBy,
                                       const QString& codeField,
                                       const QString& nameField,
                                       bool withEmpty)
{
    // When code and name are the same column it is selected once, and column 0 then serves as both
    // Kod and Nev. The comparison ignores case, as unquoted SQL names do.
    const bool sameField = codeField.compare(nameField, Qt::CaseInsensitive) == 0;
    QString sql = QStringLiteral("select ") + db::plainName(codeField);
    if (!sameField) {
        sql += u',' + db::plainName(nameField);
    }
    sql += QStringLiteral(" from ") + db::plainName(table) + u' ';
    if (!whereCond.trimmed().isEmpty()) {
        sql += QStringLiteral("\nwhere ") + whereCond;
    }
    sql += QStringLiteral("\norder by ") + (orderBy.trimmed().isEmpty() ? nameField : orderBy);

    TSzuresCsopArray groups;
    try {
        QSqlQuery q = db::exec(db, sql);
        while (q.next()) {
            groups.append({q.value(0).toString(), q.value(sameField ? 0 : 1).toString(), false});
        }
    } catch (const db::DbError& e) {
        // An unreadable table leaves the list empty; a lost connection is the recovery's.
        if (e.connectionLost()) {
            throw;
        }
        // A probe on the same connection: if this statement throws as well, the error reaches the
        // caller instead of passing for an empty list. After a successful probe the rows read so
        // far are dropped and no "(Üres)" entry is added, even with withEmpty.
        db::scalar(db, QStringLiteral("select 1"));
        return {};
    }
    if (withEmpty) {
        groups.append({QStringLiteral("0"), UresNev, false});
    }
    return groups;
}

bool SemmiNincsKijelolve(const TSzuresCsopArray& groups)
{
    for (const TSzuresCsopRecord& g : groups) {
        if (g.Kijelolt) {
            return false;
        }
    }
    return true;
}

void UtolsoOrLevagas(QStringList& sql)
{
    // "f = ? OR" becomes "f = ? ". Only the text changes, so the bound values still fit their
    // placeholders.
    if (!sql.isEmpty()) {
        sql.last().chop(2);
    }
    sql.append(QStringLiteral(")"));
}

void CsoportFeltetel(const TSzuresCsopArray& groups, FilterConditions& f, const QString& fieldExpr, bool withBrackets)
{
    // Leaving here with no tick keeps an empty " AND ()" out of the statement; the bracket code
    // below counts on at least one "OR" line.
    if (SemmiNincsKijelolve(groups)) {
        return;
    }
    if (withBrackets) {
        f.addSql(QStringLiteral(" AND ("));
    }
    for (const TSzuresCsopRecord& g : groups) {
        if (!g.Kijelolt) {
            continue;
        }
        bool isNumber = false;
        // "12" and " 12 " both bind as the integer 12, while a code such as "A1" binds as text,
        // untrimmed. Two ticks give " AND (", "f = ? OR", "f = ? " and ")".
        const qlonglong code = g.Kod.trimmed().toLongLong(&isNumber);
        f.addSql(fieldExpr + QStringLiteral(" = ? OR"), {isNumber ? QVariant(code) : QVariant(g.Kod)});
    }
    if (withBrackets) {
        UtolsoOrLevagas(f.sql);
    }
}

void CsoportLeiras(const TSzuresCsopArray& groups, QStringList& leiras, const QString& label)
{
    QStringList names;
    for (const TSzuresCsopRecord& g : groups) {
        if (g.Kijelolt) {
            names.append(u'"' + g.Nev + QStringLiteral("\","));
        }
    }
    if (names.isEmpty()) {
        return;
    }
    QString joined = names.join(u' ');
    joined.chop(1);
    leiras.append(label + u' ' + joined + u',');
}

bool SzuresCsoport(FilterConditions& f, const TSzuresCsopArray& groups, const QString& fieldExpr, const QString& label)
{
    if (SemmiNincsKijelolve(groups)) {
        return false;
    }
    // The condition and the description both skip unticked entries, so they cover the same set of
    // codes.
    CsoportFeltetel(groups, f, fieldExpr, true);
    CsoportLeiras(groups, f.leiras, label);
    return true;
}

bool SzuresTipus(FilterConditions& f,
                 bool boxK,
                 bool boxB,
                 bool boxE,
                 const QString& column,
                 const QString& label,
                 const TipusFeliratok& captions)
{
    if (boxK && boxB && boxE) {
        return false;
    }
    const struct
    {
        bool ticked;
        QChar code;
        const QString& caption;
    } boxes[] = {{boxK, u'K', captions.k}, {boxB, u'B', captions.b}, {boxE, u'E', captions.e}};
    QString line = label + u':';
    // Types are excluded rather than listed: with only K ticked the lines are col<>'B' and
    // col<>'E'. A null column passes no "<>" test, so such rows drop out as soon as one box is
    // unticked. The codes are fixed letters written into the SQL, hence no values are added.
    for (const auto& b : boxes) {
        if (!b.ticked) {
            f.addSql(QStringLiteral(" AND (") + column + QStringLiteral("<>'") + b.code + QStringLiteral("') "));
        }
    }
    for (const auto& b : boxes) {
        if (b.ticked) {
            line += u' ' + b.caption + u',';
        }
    }
    f.leiras.append(line);
    return true;
}

bool SzuresIrany(FilterConditions& f, bool income, bool expense, const QString& column, const QString& label)
{
    if (income && expense) {
        return false;
    }
    // 'B' stands for income and 'K' for expense in this column. Both are literals, so the value
    // list stays as it is.
    if (income) {
        f.addSql(QStringLiteral(" AND ") + column + QStringLiteral("='B' "));
        f.leiras.append(label + QStringLiteral(": csak bevételek,"));
    } else if (expense) {
        f.addSql(QStringLiteral(" AND ") + column + QStringLiteral("='K' "));
        f.leiras.append(label + QStringLiteral(": csak kiadások,"));
    }
    return true;
}

} // namespace common
