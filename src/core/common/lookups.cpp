/*
 * Decides whether a country text means Hungary and looks up towns, postal codes, VAT keys and
 * tariff rows in the database. The country test exists in C++ and as SQL conditions, all fed from
 * one name list, so a new spelling is added in one place. The lookups return the first row of an
 * ordered query, or an empty or zero result when nothing fits, which callers must tell apart from
 * a real value. The tariff list is different: it leaves its rows open in the caller's query.
 */
#include "common/lookups.h"

#include "db/db.h"

#include <QLocale>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace common {

namespace {
// Entries must be upper case, because both the C++ and the SQL test raise the country to upper
// case before comparing. They must also hold no apostrophe, since nameList puts them between
// quotes without escaping.
const QStringList& hungaryNames()
{
    static const QStringList names = {u"MAGYARORSZÁG"_s,
                                      u"MAGYARORSZAG"_s,
                                      u"MAGYAR"_s,
                                      u"HUNGARY"_s,
                                      u"HU"_s,
                                      u"HUN"_s,
                                      u"UNGARN"_s,
                                      u"HONGRIE"_s,
                                      u"UNGHERIA"_s,
                                      u"HUNGRÍA"_s,
                                      u"MAĐARSKA"_s,
                                      u"UNGARIA"_s,
                                      u"MAĎARSKO"_s};
    return names;
}

QString aliasPrefix(const QString& tableAlias)
{
    // An empty alias gives the bare column name, "p" gives "p.".
    const QString a = tableAlias.trimmed();
    return a.isEmpty() ? QString() : a + u'.';
}

QString nameList()
{
    QStringList quoted;
    for (const QString& n : hungaryNames()) {
        quoted << u'\'' + n + u'\'';
    }
    return quoted.join(u',');
}

TAfakulcs fromRow(const QSqlQuery& q)
{
    TAfakulcs k;
    k.ID = q.value(u"id"_s).toInt();
    k.ROVIDNEV = q.value(u"rovidnev"_s).toString();
    k.HOSSZUNEV = q.value(u"hosszunev"_s).toString();
    // Only the text "T" marks the default key; a null or another letter reads as false.
    k.ALAPERTELMEZETT = q.value(u"alapertelmezett"_s).toString() == u"T"_s;
    k.KULCS = q.value(u"kulcs"_s).toDouble();
    return k;
}

// The text read as a number with "." as the decimal mark, or with "," when that fails.
std::optional<double> readNumber(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok) {
        // Both marks change places, so "27,5" is read as "27.5".
        QString swapped = t;
        for (QChar& c : swapped) {
            if (c == u',') {
                c = u'.';
            } else if (c == u'.') {
                c = u',';
            }
        }
        v = QLocale::c().toDouble(swapped, &ok);
    }
    if (!ok) {
        return std::nullopt;
    }
    return v;
}
} // namespace

bool BelfoldiOrszag(const QString& country)
{
    // A blank country counts as domestic. " Hungary " is trimmed and raised to "HUNGARY", which is
    // in the list; only whole names match.
    const QString c = country.trimmed().toUpper();
    return c.isEmpty() || hungaryNames().contains(c);
}

// The server compares without regard to case and trailing blanks, as the books always did.
QString BelfoldiOrszagFeltetel(const QString& tableAlias)
{
    const QString c = aliasPrefix(tableAlias) + u"szlaorszag"_s;
    return u"( ("_s + c + u" is null) or (length(rtrim("_s + c + u"))=0) or (upper(rtrim("_s + c + u")) in ("_s
           + nameList() + u")) )"_s;
}

QString KulfoldiOrszagFeltetel(const QString& tableAlias)
{
    // The exact negation of BelfoldiOrszagFeltetel: each test is reversed and "or" becomes "and",
    // so a row meets one of the two conditions and never both. A change to one has to be mirrored
    // in the other.
    const QString c = aliasPrefix(tableAlias) + u"szlaorszag"_s;
    return u"( ("_s + c + u" is not null) and (length(rtrim("_s + c + u"))>0) and (upper(rtrim("_s + c
           + u")) not in ("_s + nameList() + u")) )"_s;
}

QString VarosIranyitoszambol(const QString& postalCode, const QSqlDatabase& db)
{
    // Four characters starting with "1", such as "1052", are answered without a query. For other
    // codes shared by several towns the first town by name is returned.
    if (postalCode.size() == 4 && postalCode.startsWith(u'1')) {
        return u"Budapest"_s;
    }
    const QVariant v = db::scalar(db, u"select varos from irsz where irsz = ? order by varos"_s, {postalCode});
    return v.isValid() ? v.toString() : QString();
}

QString IranyitoszamVarosbol(const QString& town, const QSqlDatabase& db)
{
    // A town with several postal codes gives the one with the lowest id, so this does not reliably
    // undo VarosIranyitoszambol.
    const QVariant v = db::scalar(db, u"select irsz from irsz where varos = ? order by id"_s, {town});
    return v.isValid() ? v.toString() : QString();
}

double AfaKulcsErtek(int vatKeyId, const QSqlDatabase& db)
{
    // 0 is returned for an id that is not positive, for a missing key and for a key with fordafa
    // or bruttositas filled, so the caller can't tell these from a real zero rate.
    if (vatKeyId <= 0) {
        return 0;
    }
    const QVariant v = db::scalar(
        db, u"select kulcs from afakulcs where id = ? and fordafa is null and bruttositas is null"_s, {vatKeyId});
    return v.isValid() ? v.toDouble() : 0;
}

TAfakulcs AfaKulcsKereses(const QString& text, bool byId, const QSqlDatabase& db)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return {};
    }
    const QString columns = u"select id, rovidnev, hosszunev, alapertelmezett, kulcs from afakulcs "_s;
    // With byId the text must be a whole number, and there is no fallback to the rate or the name.
    // "0" asks for the default key; its "nulls last" is needed because PostgreSQL puts nulls first
    // in a descending order.
    if (byId) {
        if (t == u"0"_s) {
            // The default key, else the key with the lowest id.
            QSqlQuery q = db::exec(db, columns + u"order by (alapertelmezett = 'T') desc nulls last, id"_s);
            return q.next() ? fromRow(q) : TAfakulcs{};
        }
        bool ok = false;
        const int id = t.toInt(&ok);
        if (!ok) {
            return {};
        }
        QSqlQuery q = db::exec(db, columns + u"where id = ?"_s, {id});
        return q.next() ? fromRow(q) : TAfakulcs{};
    }
    if (const auto number = readNumber(t)) {
        double rate = *number;
        // Fractions are taken as rates: "0,27" becomes 27, while "27" and "1" stay as they are.
        if (rate < 1) {
            rate *= 100;
        }
        // 0.27 * 100 is not exactly 27: compare the rate as it is written.
        rate = QString::number(rate, 'g', 15).toDouble();
        // A rate search that fails is swallowed here, but an error in the name search below still
        // reaches the caller.
        try {
            QSqlQuery q =
                db::exec(db,
                         columns + u"where kulcs = ? and ( (fordafa is null) or (length(fordafa)=0) ) order by id"_s,
                         {rate});
            QList<TAfakulcs> found;
            while (q.next()) {
                found << fromRow(q);
            }
            // The rate decides only when it is unambiguous. With two keys at 27, or none, the text
            // "27" is tried as a name instead.
            if (found.size() == 1) {
                return found.first();
            }
        } catch (const db::DbError&) {
            // falls back to the name search
        }
    }
    // Also the way for texts that are no number, such as "27%". The whole short or long name must
    // match, and the lowest id wins.
    QSqlQuery q = db::exec(db, columns + u"where rovidnev = ? or hosszunev = ? order by id"_s, {t, t});
    return q.next() ? fromRow(q) : TAfakulcs{};
}

void VtszListaMegnyitas(QSqlQuery& query, const QString& mode, int year)
{
    QString sql = u"select * from vtszjegyzek where id>0 "_s;
    QVariantList values;
    if (!mode.isEmpty()) {
        sql += u"and mode = ? "_s;
        values << mode;
    }
    // Return years before 2025 leave out the rows with this wording; a row with a null megnevezes
    // drops out with them, as "not like" is not true for null.
    if (year < 2025) {
        sql += u"and megnevezes not like '%Gáz Közösség területén%' "_s;
    }
    sql += u"order by vtsz "_s;
    // The previous result is released before the same query object is prepared again.
    query.finish();
    if (!query.prepare(sql)) {
        const QSqlError e = query.lastError();
        throw db::DbError(db::errorText(e), e.nativeErrorCode(), sql);
    }
    // Bound in the order the placeholders were added to the SQL, so a further condition must
    // append its text and its value together.
    for (const QVariant& v : values) {
        query.addBindValue(v);
    }
    db::execOrThrow(query);
}

QString VtszModAbevSorbol(const QString& returnYear, const QString& rowCode)
{
    const QString code = rowCode.trimmed().toUpper();
    const QString year = returnYear.trimmed();
    // For these two years the rows 100 and 101 have no letter, and "100A" gives an empty result.
    // For other years it is the bare "100" that gives one. Passed on as the mode of
    // VtszListaMegnyitas, an empty result would switch the mode condition off.
    if (year == u"2013"_s || year == u"2014"_s) {
        return (code == u"100"_s || code == u"101"_s) ? u"M"_s : QString();
    }
    if (code == u"100A"_s || code == u"101A"_s) {
        return u"M"_s;
    }
    if (code == u"100B"_s || code == u"101B"_s) {
        return u"V"_s;
    }
    if (code == u"102"_s || code == u"103"_s) {
        return u"G"_s;
    }
    return {};
}

QString VtszMertekegyseg(const QString& vtszText)
{
    const QString v = vtszText.trimmed().toUpper();
    if (v.isEmpty()) {
        return {};
    }
    // Only the whole text "gáz", in either case, gives m3; longer texts containing it give kg.
    return v == u"GÁZ"_s ? u"m3"_s : u"kg"_s;
}

} // namespace common
