/*
 * Reads, checks, saves and deletes the rows of five lookup tables along one shared path driven by
 * a fixed category list. A caller picks a TorzsKategoria, and its table decides the columns,
 * checks and refusals in the switches below. TorzsAdatmentes runs TorzsEllenorzes first and then
 * writes in a transaction, with BUILDNO tying an update to the version that was read. Deleting
 * takes two calls, TorzsTorlesElozetes before the question and TorzsTorles after it, and the
 * second repeats the checks because the data may have changed in between. The exemption causes
 * come through hooks that may be unset.
 */
#include "torzsadatok.h"

#include "common/sql.h"
#include "common/text.h"
#include "db/db.h"
#include "hooks.h"
#include "messages/messages.h"

#include <QSqlQuery>

#include <cmath>

using namespace Qt::StringLiterals;

namespace core {

namespace {

// Serves both as the text shown when no cause is set and as the value AfaCaseAzonosito compares
// with, so both directions must share this constant.
const QString nincsMegadva = u"<Nincs megadva>"_s;

// A set flag is stored as 'T' and a cleared one as SQL null; the delete and the clearing of other
// defaults test the column with "is null" and rely on this.
QVariant flag(bool on)
{
    return on ? QVariant(u"T"_s) : QVariant();
}

// Trimming lets a blank-padded 'T' count as set; null turns into an empty string and so reads as
// false.
bool isFlag(const QVariant& v)
{
    return v.toString().trimmed() == u"T"_s;
}

// Rates are compared as whole hundredths so that floating-point noise does not count as a change:
// 27.5 gives 2750, while 27.001 and 27 both give 2700.
qint64 hundredths(double rate)
{
    return std::llround(rate * 100);
}

// The references that keep a row from being deleted (and a VAT key's rate from changing).
struct Hivatkozas
{
    // Table names separated by commas, all searched for the column in field.
    QString tables;
    QString field;
};

// A new table that other rows point to needs its entry here, or TorzsTorles will delete its rows
// without looking for references. Postal codes have none and give nullopt.
std::optional<Hivatkozas> hivatkozas(TorzsTabla t)
{
    switch (t) {
    case TorzsTabla::Afakulcs:
        return Hivatkozas{u"jogcimek,konyvelestetel,szamlatetel"_s, u"afakod"_s};
    case TorzsTabla::Fizmod:
        return Hivatkozas{u"szamla"_s, u"fizmodkod"_s};
    case TorzsTabla::Penzintezet:
        return Hivatkozas{u"konyveles"_s, u"penzintezetid"_s};
    case TorzsTabla::Csoportok:
        return Hivatkozas{u"konyvelestetel,szamlatetel"_s, u"csoport1"_s};
    case TorzsTabla::Irsz:
        break;
    }
    return std::nullopt;
}

// False without a query when the table has no entry in hivatkozas. Both the delete and the check
// of a changed VAT key use it.
bool hivatkozott(const QSqlDatabase& db, const TorzsKategoria& k, int id)
{
    const auto h = hivatkozas(k.tabla);
    return h && common::RekordHivatkozottTobbTabla(db, h->tables, h->field, QString::number(id), false);
}

// "Ilyen nevű ..." of the table; for AFAKULCS the short name has its own.
QString duplicateText(const TorzsKategoria& k, bool rovidnev)
{
    switch (k.tabla) {
    case TorzsTabla::Afakulcs:
        return rovidnev ? u"Ilyen nevű rövidítés már szerepel a nyilvántartásban!"_s
                        : u"Ilyen nevű ÁFA kulcs már szerepel a nyilvántartásban!"_s;
    case TorzsTabla::Fizmod:
        return u"Ilyen nevű fizetési mód már szerepel a nyilvántartásban!"_s;
    case TorzsTabla::Csoportok:
        return u"Ilyen nevű csoport megnevezés már szerepel a nyilvántartásban!"_s;
    case TorzsTabla::Penzintezet:
        return u"Ilyen nevű pénzmozgás hely (bank vagy pénztár) már szerepel a nyilvántartásban!"_s;
    case TorzsTabla::Irsz:
        break;
    }
    return {};
}

// The statement has to select the rows that clash, with the edited row's own id excluded by the
// caller; one row found is enough.
bool nameTaken(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    return db::exec(db, sql, values).next();
}

// The last item of a table that must keep one (per kind for cash desks and banks).
bool utolsoTetel(const QSqlDatabase& db, const TorzsKategoria& k)
{
    // Banks and cash desks share a table but are counted apart, so with three banks and one cash
    // desk the cash desk is refused and a bank is not. Groups and postal codes may be emptied
    // completely.
    switch (k.tabla) {
    case TorzsTabla::Penzintezet:
        return common::RekordSzam(db, u"id"_s, u"penzintezet"_s, u"pvagyb = ?"_s, {k.pvagyb}) <= 1;
    case TorzsTabla::Afakulcs:
    case TorzsTabla::Fizmod:
        return common::RekordSzam(db, u"id"_s, k.sqlTable()) <= 1;
    case TorzsTabla::Csoportok:
    case TorzsTabla::Irsz:
        break;
    }
    return false;
}

const QString alapertelmezettTorles = u"Alapértelmezettnek kijelölt tétel biztonsági okokból nem törölhető!\r"
                                      u"Amennyiben mindenképp szeretné törölni ezt a tételt, úgy szüntesse meg az "
                                      u"alapértelmezett kijelölést!"_s;
const QString utolsoTorles = u"Ez a tétel nem törölhető, mert legalább 1 tételnek kell szerepelnie ebben a törzsben!"_s;
const QString hivatkozottTorles = u"Ez a tétel nem törölhető, mert a rendszerben hivatkozás történik rá!"_s;
const QString nyitoTorles =
    u"Ez a tétel nem törölhető, mert a Beállításoknál adott meg hozzátartozó nyitóegyenleget!"_s;

} // namespace

QString TorzsKategoria::select() const
{
    QString sql = u"select * from "_s + db::plainName(sqlTable());
    if (!pvagyb.isEmpty()) {
        // The kind is written as a literal because the caller gets bare SQL without values to
        // bind. Anything other than "P" counts as a bank, the same rule the save follows.
        sql += pvagyb == u"P"_s ? u" where pvagyb = 'P'"_s : u" where pvagyb = 'B'"_s;
    }
    return sql;
}

// Built on the first call and kept until the program ends, so pointers to its items stay valid.
// Bank and Pénztár name the same table and differ in pvagyb.
const QList<TorzsKategoria>& torzsKategoriak()
{
    static const QList<TorzsKategoria> list = {
        {u"Bank"_s,
         TorzsTabla::Penzintezet,
         u"Penzintezet"_s,
         u"PenzintezetQ"_s,
         u"B"_s,
         {{u"MEGNEVEZES"_s, u"Megnevezés"_s, 75}},
         u"MEGNEVEZES"_s,
         false,
         u"torzsadat_penzintezet.htm"_s},
        {u"Pénztár"_s,
         TorzsTabla::Penzintezet,
         u"Penzintezet"_s,
         u"PenzintezetQ"_s,
         u"P"_s,
         {{u"MEGNEVEZES"_s, u"Megnevezés"_s, 75}},
         u"MEGNEVEZES"_s,
         false,
         u"torzsadat_penzintezet.htm"_s},
        {u"ÁFA kulcs"_s,
         TorzsTabla::Afakulcs,
         u"Afakulcs"_s,
         u"AfakulcsQ"_s,
         QString(),
         {{u"HOSSZUNEV"_s, u"Megnevezés"_s, 56}, {u"ROVIDNEV"_s, u"Rövidítés"_s, 10}, {u"KULCS"_s, u"Kulcs"_s, 8}},
         u"KULCS"_s,
         true,
         u"torzsadat_afakulcs.htm"_s},
        {u"Fizetési mód"_s,
         TorzsTabla::Fizmod,
         u"Fizmod"_s,
         u"FizmodQ"_s,
         QString(),
         {{u"MEGNEVEZES"_s, u"Megnevezés"_s, 62}, {u"ESEDEKESSEG"_s, u"Esedékesség"_s, 13}},
         u"MEGNEVEZES"_s,
         false,
         u"torzsadat_fizetesimod.htm"_s},
        {u"Csoportosítás"_s,
         TorzsTabla::Csoportok,
         u"Csoportok"_s,
         u"CsoportokQ"_s,
         QString(),
         {{u"MEGNEVEZES"_s, u"Csoport megnevezése"_s, 75}},
         u"MEGNEVEZES"_s,
         false,
         u"torzsadat_csoportok.htm"_s},
        {u"Irányítószám"_s,
         TorzsTabla::Irsz,
         u"Irsz"_s,
         u"IrszQ"_s,
         QString(),
         {{u"VAROS"_s, u"Város"_s, 69}, {u"IRSZ"_s, u"Irsz."_s, 6}},
         u"VAROS"_s,
         false,
         u"torzsadat_iranyitoszamok.htm"_s},
    };
    return list;
}

// Needs the exact caption, accents and case included; the caller must handle nullptr for an
// unknown one.
const TorzsKategoria* torzsKategoria(const QString& caption)
{
    for (const TorzsKategoria& k : torzsKategoriak()) {
        if (k.caption == caption) {
            return &k;
        }
    }
    return nullptr;
}

std::optional<TorzsRekord> TorzsRekordOlvasas(const QSqlDatabase& db, const TorzsKategoria& k, int id)
{
    QSqlQuery q = db::exec(db, u"select * from "_s + db::plainName(k.sqlTable()) + u" where id = ?"_s, {id});
    if (!q.next()) {
        return std::nullopt;
    }
    auto v = [&q](const char* field) { return q.value(QString::fromLatin1(field)); };
    TorzsRekord r;
    r.ID = id;
    r.BUILDNO = v("buildno").toInt();
    r.ALAPERTELMEZETT = isFlag(v("alapertelmezett"));
    // Fields that belong to other tables keep their defaults, so a record is meaningful only
    // together with the category it was read with.
    switch (k.tabla) {
    case TorzsTabla::Afakulcs:
        r.HOSSZUNEV = v("hosszunev").toString();
        r.ROVIDNEV = v("rovidnev").toString();
        r.KULCS = v("kulcs").toDouble();
        r.FORDAFA = isFlag(v("fordafa"));
        r.BRUTTOSITAS = isFlag(v("bruttositas"));
        r.NAVCASEID = v("navcaseid").toInt();
        break;
    case TorzsTabla::Fizmod:
        r.MEGNEVEZES = v("megnevezes").toString();
        r.ESEDEKESSEG = v("esedekesseg").toInt();
        r.KP = isFlag(v("kp"));
        r.AUTOKIEGY = isFlag(v("autokiegy"));
        break;
    case TorzsTabla::Irsz:
        r.VAROS = v("varos").toString();
        r.IRSZ = v("irsz").toString();
        break;
    case TorzsTabla::Penzintezet:
    case TorzsTabla::Csoportok:
        r.MEGNEVEZES = v("megnevezes").toString();
        break;
    }
    return r;
}

QStringList AfaCaseLista()
{
    // Without the hook the list still has its one "not given" item, so a selection remains
    // possible.
    if (const auto& fn = afaCaseFeltolt()) {
        return fn();
    }
    return {nincsMegadva};
}

QString AfaCaseSzoveg(int caseId)
{
    const auto& fn = getAfaCaseReason();
    if (caseId <= 0 || !fn) {
        return nincsMegadva;
    }
    // The last argument is false for 13 and 19 and true for other causes; it decides the form of
    // the text, which must match the list item letter for letter to be found below.
    const QString text = fn(caseId, false, false, caseId != 13 && caseId != 19);
    // A text that the list does not contain could not be selected there, so it falls back to the
    // "not given" item.
    return !text.isEmpty() && AfaCaseLista().contains(text) ? text : nincsMegadva;
}

// The way back from AfaCaseSzoveg; with no hook set, every item gives 0, which the checks treat as
// no cause.
int AfaCaseAzonosito(const QString& item)
{
    const auto& fn = getAfaCaseReasonID();
    if (item == nincsMegadva || !fn) {
        return 0;
    }
    return fn(item, QString());
}

bool ForditottAdozasiOk(int caseId)
{
    if (caseId <= 0) {
        return false;
    }
    if (const auto& fn = getAfaCaseReason()) {
        const QString code = fn(caseId, false, true, false);
        return code == u"EUFAD37"_s || code == u"EUFADE"_s || code == u"FAD"_s;
    }
    // Without the hook no codes can be asked for, so the decision falls back to fixed ids: 10 is a
    // reverse-charge cause, 11 is not.
    return caseId == 9 || caseId == 10 || caseId == 13;
}

void TorzsNormalizalas(TorzsRekord& r)
{
    // All five names are cleaned whatever the table; the ones it does not use are empty and stay
    // so.
    for (QString* t : {&r.MEGNEVEZES, &r.HOSSZUNEV, &r.ROVIDNEV, &r.VAROS, &r.IRSZ}) {
        *t = common::SortoresNelkul(*t).trimmed();
    }
}

std::optional<TorzsFailure> TorzsEllenorzes(const QSqlDatabase& db,
                                            const TorzsKategoria& k,
                                            TorzsRekord& r,
                                            const std::function<void(TorzsMezo)>& focus)
{
    // Must come before the checks: a name of blanks becomes empty and is refused, and the
    // duplicate queries compare the text that will be stored. The caller's record is changed even
    // when a check fails.
    TorzsNormalizalas(r);
    const QString table = db::plainName(k.sqlTable());
    switch (k.tabla) {
    case TorzsTabla::Afakulcs: {
        if (r.HOSSZUNEV.isEmpty()) {
            return TorzsFailure{u"Kérem, adja meg az ÁFA kulcs nevét!"_s, TorzsMezo::Nev};
        }
        if (r.ROVIDNEV.isEmpty()) {
            return TorzsFailure{u"Kérem, adja meg az ÁFA kulcs rövidített nevét!"_s, TorzsMezo::RovidNev};
        }
        if (r.BRUTTOSITAS && r.FORDAFA) {
            return TorzsFailure{u"A fordított ÁFA esetén az ÁFA bruttósítás jelleg nem lehet bekapcsolva!"_s,
                                TorzsMezo::Bruttositas};
        }
        if (r.BRUTTOSITAS && r.KULCS == 0) {
            return TorzsFailure{u"ÁFA bruttósítás jelleg esetén az ÁFA kulcs nem lehet 0%-os!"_s, TorzsMezo::Kulcs};
        }
        const bool causeShown = AfaCaseLathato(r.KULCS, r.FORDAFA);
        // The focus moves before the question, so the cause list is already active if the user
        // answers no. A yes lets the row through with cause 0.
        if (causeShown && r.NAVCASEID == 0) {
            if (focus) {
                focus(TorzsMezo::NavCase);
            }
            if (!platform::messages().yesNo(
                    u"Figyelem"_s,
                    u"Figyelem! Nem adta meg az adómentesség okát, így amennyiben később kimenő- vagy bejövő "
                    u"számlákat töltene le a NAV Online számla rendszerből, úgy az ÁFA kulcs beazonosítása "
                    u"sikertelen lesz!\rBiztosan folytatja?"_s)) {
                return TorzsFailure{QString(), TorzsMezo::NavCase};
            }
        }
        // A missing cause is left out here because the question above has already dealt with it;
        // without the test for 0, answering yes would still end in a refusal.
        if (r.FORDAFA && r.NAVCASEID != 0 && !ForditottAdozasiOk(r.NAVCASEID)) {
            return TorzsFailure{u"A kiválaszott adómentességi ok, nem fordított adózásra vonatkozik!"_s,
                                TorzsMezo::NavCase};
        }
        // The opposite mismatch. A 27 % key without reverse charge is not checked, since its cause
        // list is hidden and TorzsAdatmentes resets the cause to 0.
        if (r.KULCS == 0 && !r.FORDAFA && ForditottAdozasiOk(r.NAVCASEID)) {
            return TorzsFailure{u"A kiválaszott adómentességi ok fordított adózásra vonatkozik, de a Fordított ÁFA "
                                u"szerinti ÁFA kulcs nincs bejelölve!"_s,
                                TorzsMezo::NavCase};
        }
        // A new row has ID 0, so the id condition excludes no stored row with a positive id; an
        // existing row does not clash with itself.
        if (nameTaken(db, u"select id from afakulcs where id <> ? and hosszunev = ?"_s, {r.ID, r.HOSSZUNEV})) {
            return TorzsFailure{duplicateText(k, false), TorzsMezo::Nev};
        }
        if (nameTaken(db, u"select id from afakulcs where id <> ? and rovidnev = ?"_s, {r.ID, r.ROVIDNEV})) {
            return TorzsFailure{duplicateText(k, true), TorzsMezo::RovidNev};
        }
        // Once other records use the key, its rate and character are frozen, but its names may
        // still change. The stored row is read again because r already holds the edited values.
        if (r.ID > 0 && hivatkozott(db, k, r.ID)) {
            if (const auto stored = TorzsRekordOlvasas(db, k, r.ID)) {
                if (hundredths(stored->KULCS) != hundredths(r.KULCS)) {
                    return TorzsFailure{
                        u"Az ÁFA kulcs százaléka nem módosítható, mert a rendszerben hivatkozás történik rá!"_s,
                        TorzsMezo::Kulcs};
                }
                // The rates are equal to the hundredth by now, so this applies to positive rates;
                // a 0 % key may switch its reverse-charge flag even when it is in use.
                if (r.KULCS > 0 && stored->FORDAFA != r.FORDAFA) {
                    return TorzsFailure{u"A fordított ÁFA szerinti jelleg nem változtatható meg, mert a rendszerben "
                                        u"hivatkozás történik rá!"_s,
                                        TorzsMezo::FordAfa};
                }
                if (stored->BRUTTOSITAS != r.BRUTTOSITAS) {
                    return TorzsFailure{u"Az ÁFA bruttósítás szerinti jelleg nem változtatható meg, mert a "
                                        u"rendszerben hivatkozás történik rá!"_s,
                                        TorzsMezo::Bruttositas};
                }
            }
        }
        break;
    }
    case TorzsTabla::Fizmod:
        if (r.MEGNEVEZES.isEmpty()) {
            return TorzsFailure{u"Kérem, adja meg a fizetési mód nevét!"_s, TorzsMezo::Nev};
        }
        if (nameTaken(db, u"select id from fizmod where id <> ? and megnevezes = ?"_s, {r.ID, r.MEGNEVEZES})) {
            return TorzsFailure{duplicateText(k, false), TorzsMezo::Nev};
        }
        break;
    case TorzsTabla::Csoportok:
        if (r.MEGNEVEZES.isEmpty()) {
            return TorzsFailure{u"Kérem, adja meg a csoport nevét!"_s, TorzsMezo::Nev};
        }
        // Limited to type 'C1', the type the save writes, so a row of another type may have the
        // same name.
        if (nameTaken(db,
                      u"select id from csoportok where id <> ? and tipus = 'C1' and megnevezes = ?"_s,
                      {r.ID, r.MEGNEVEZES})) {
            return TorzsFailure{duplicateText(k, false), TorzsMezo::Nev};
        }
        break;
    case TorzsTabla::Penzintezet:
        if (r.MEGNEVEZES.isEmpty()) {
            return TorzsFailure{u"Kérem, adja meg a megnevezést!"_s, TorzsMezo::Nev};
        }
        // Compared without regard to the kind, so a bank cannot take the name of a cash desk.
        if (nameTaken(db, u"select id from penzintezet where id <> ? and megnevezes = ?"_s, {r.ID, r.MEGNEVEZES})) {
            return TorzsFailure{duplicateText(k, false), TorzsMezo::Nev};
        }
        break;
    case TorzsTabla::Irsz:
        if (r.VAROS.isEmpty()) {
            return TorzsFailure{u"Kérem, adja meg a város nevét!"_s, TorzsMezo::Varos};
        }
        if (r.IRSZ.isEmpty()) {
            return TorzsFailure{u"Kérem, adja meg az irányítószámot!"_s, TorzsMezo::Irsz};
        }
        // Postal codes have no duplicate check, so the same town or code may be entered again.
        break;
    }
    // New rows have no stored version to compare. For an existing one, a record read at BUILDNO 4
    // is refused when the table already holds 5. This gives an early answer; the update's own
    // condition closes the gap that remains.
    if (r.ID > 0) {
        const int stored = common::BuildSzamOlvas(db, r.ID, table);
        if (stored == -1) {
            return TorzsFailure{TorzsMentesToroltek, TorzsMezo::None};
        }
        if (r.BUILDNO < stored) {
            return TorzsFailure{TorzsMentesModositottak, TorzsMezo::None};
        }
    }
    return std::nullopt;
}

TorzsMentesResult TorzsAdatmentes(const QSqlDatabase& db,
                                  const TorzsKategoria& k,
                                  TorzsRekord& r,
                                  const std::function<void(TorzsMezo)>& focus)
{
    TorzsMentesResult result;
    try {
        // The checks run before the transaction opens, so the wait for the user's answer to the
        // cause question holds no transaction open.
        if (auto f = TorzsEllenorzes(db, k, r, focus)) {
            result.failure = f;
            return result;
        }
    } catch (const db::DbError&) {
        result.failure = TorzsFailure{TorzsMentesHiba, TorzsMezo::None};
        return result;
    }
    // The cause list is hidden for such a key, and a cause chosen before the rate was changed
    // would otherwise be stored unseen.
    if (k.tabla == TorzsTabla::Afakulcs && !AfaCaseLathato(r.KULCS, r.FORDAFA)) {
        r.NAVCASEID = 0;
    }

    QString set;
    QVariantList values;
    // The values must stand in the order of the question marks in set, for both the update and the
    // insert built from it.
    switch (k.tabla) {
    case TorzsTabla::Afakulcs:
        set = u"hosszunev = ?, rovidnev = ?, kulcs = ?, fordafa = ?, bruttositas = ?, navcaseid = ?"_s;
        values = {r.HOSSZUNEV, r.ROVIDNEV, r.KULCS, flag(r.FORDAFA), flag(r.BRUTTOSITAS), r.NAVCASEID};
        break;
    case TorzsTabla::Fizmod:
        set = u"megnevezes = ?, esedekesseg = ?, kp = ?, autokiegy = ?"_s;
        values = {r.MEGNEVEZES, r.ESEDEKESSEG, flag(r.KP), flag(r.AUTOKIEGY)};
        break;
    case TorzsTabla::Penzintezet:
        set = u"megnevezes = ?, pvagyb = ?"_s;
        values = {r.MEGNEVEZES, k.pvagyb == u"P"_s ? u"P"_s : u"B"_s};
        break;
    case TorzsTabla::Csoportok:
        set = u"megnevezes = ?, tipus = 'C1'"_s;
        values = {r.MEGNEVEZES};
        break;
    case TorzsTabla::Irsz:
        set = u"varos = ?, irsz = ?"_s;
        values = {r.VAROS, r.IRSZ};
        break;
    }
    set += u", alapertelmezett = ?"_s;
    // Added last, which keeps the table's own values at their positions; the kind of a bank or
    // cash desk is read back from position 1 below.
    values << flag(r.ALAPERTELMEZETT);

    const QString table = db::plainName(k.sqlTable());
    try {
        db::Transaction tx(db);
        int id = r.ID;
        if (id > 0) {
            // Matching on buildno makes the check and the write one step: if another user saved
            // after the check, no row matches and nothing is overwritten.
            QSqlQuery upd = db::exec(db,
                                     u"update "_s + table + u" set "_s + set
                                         + u", buildno = buildno + 1 where id = ? and buildno = ?"_s,
                                     values + QVariantList{id, r.BUILDNO});
            if (upd.numRowsAffected() == 0) {
                // No row matched, so a second look tells a deleted row from a changed one and
                // picks the message. Returning before the commit leaves the table as it was.
                const bool gone = common::BuildSzamOlvas(db, id, table) == -1;
                result.failure = TorzsFailure{gone ? TorzsMentesToroltek : TorzsMentesModositottak, TorzsMezo::None};
                return result;
            }
        } else {
            // The insert names the same columns as the update's assignments.
            QStringList columns;
            QStringList marks;
            // "megnevezes = ?, tipus = 'C1'" gives the columns megnevezes and tipus and the marks
            // ? and 'C1'. The split relies on set having ", " and " = " nowhere except between and
            // inside the assignments.
            for (const QString& part : set.split(u", "_s)) {
                columns << part.section(u" = "_s, 0, 0);
                marks << part.section(u" = "_s, 1);
            }
            id = db::scalar(db,
                            u"insert into "_s + table + u" ("_s + columns.join(u", "_s) + u") values ("_s
                                + marks.join(u", "_s) + u") returning id"_s,
                            values)
                     .toInt();
        }
        // Runs after the insert because the new id is needed to spare this row. Both writes share
        // the transaction, so a failure cannot leave the kind without its former default.
        if (r.ALAPERTELMEZETT) {
            QString kind;
            QVariantList kindValues{id};
            if (k.tabla == TorzsTabla::Csoportok) {
                kind = u" and tipus = 'C1'"_s;
            } else if (k.tabla == TorzsTabla::Penzintezet) {
                kind = u" and pvagyb = ?"_s;
                // Position 1 is pvagyb in the list built above, so making a bank the default
                // leaves the default cash desk alone.
                kindValues << values.value(1);
            }
            db::exec(db,
                     u"update "_s + table + u" set alapertelmezett = null where id <> ?"_s + kind
                         + u" and alapertelmezett is not null"_s,
                     kindValues);
        }
        tx.commit();
        // Changed after the commit, so a failed save leaves ID and BUILDNO as they were. Going
        // from 4 to 5 here mirrors the update and lets the same record be saved again.
        if (r.ID > 0) {
            ++r.BUILDNO;
        }
        r.ID = id;
        result.mentettId = id;
    } catch (const db::DbError& e) {
        // 23505 is PostgreSQL's unique violation: another user took the name after the check. The
        // error text is searched for rovidnev to tell the short name from the long one.
        if (e.sqlState() == u"23505"_s) {
            const bool rovid = e.text().contains(u"rovidnev"_s, Qt::CaseInsensitive);
            result.failure =
                TorzsFailure{duplicateText(k, rovid),
                             k.tabla == TorzsTabla::Afakulcs && rovid ? TorzsMezo::RovidNev : TorzsMezo::Nev};
        } else {
            result.failure = TorzsFailure{TorzsMentesHiba, TorzsMezo::None};
        }
    }
    return result;
}

// Takes no lock and does not look at references or opening balances, so an empty answer does not
// promise that TorzsTorles will succeed.
QString TorzsTorlesElozetes(const QSqlDatabase& db, const TorzsKategoria& k, int id)
{
    const auto row = TorzsRekordOlvasas(db, k, id);
    if (!row) {
        return TorzsToroltek;
    }
    if (row->ALAPERTELMEZETT) {
        return alapertelmezettTorles;
    }
    if (utolsoTetel(db, k)) {
        return utolsoTorles;
    }
    return {};
}

QString TorzsTorles(const QSqlDatabase& db, const TorzsKategoria& k, int id)
{
    const QString table = db::plainName(k.sqlTable());
    db::Transaction tx(db);
    // The row lock keeps others from changing or deleting this row until the transaction ends, so
    // the default flag read here still holds at the delete.
    QSqlQuery lock = db::exec(db, u"select alapertelmezett from "_s + table + u" where id = ? for update"_s, {id});
    if (!lock.next()) {
        return TorzsToroltek;
    }
    if (isFlag(lock.value(0))) {
        return alapertelmezettTorles;
    }
    if (utolsoTetel(db, k)) {
        return utolsoTorles;
    }
    if (hivatkozott(db, k, id)) {
        return hivatkozottTorles;
    }
    // Asked for banks and cash desks alone, as only these have opening balances.
    if (k.tabla == TorzsTabla::Penzintezet && common::VanNyitoEgyenleg(db, table, id)) {
        return nyitoTorles;
    }
    QSqlQuery del = db::exec(db, u"delete from "_s + table + u" where alapertelmezett is null and id = ?"_s, {id});
    if (del.numRowsAffected() == 0) {
        return TorzsToroltek;
    }
    // The refusals above return without reaching this line, so they end the transaction with
    // nothing deleted.
    tx.commit();
    return {};
}

} // namespace core
