/*
 * Holds the fixed table of editable right codes, and loads and saves which of them a user is
 * denied in one company. The database stores denials, so a right without a row is simply absent
 * from the loaded set. The same table filters what is loaded, limits what a save deletes and
 * selects what it inserts. Rows with codes outside the table are therefore ignored on loading and
 * left in place on saving.
 */
#include "jogosultsagkodok.h"

#include "db/db.h"
#include "rights.h"

#include <QStringList>

namespace core {

namespace {

// Builds the table by value; JogosultsagKodok calls it once and keeps the result. Codes must be
// written in upper case, because lookups convert the searched code to upper case but compare it
// with these as they stand.
QList<JogosultsagKod> kodok()
{
    const QString stelv = QStringLiteral("Stelvarodnik");
    const QString ki = QStringLiteral("Kimenő számlák");
    const QString be = QStringLiteral("Bejövő számlák");
    const QString partner = QStringLiteral("Partnernyilvántartás");
    const QString jogcim = QStringLiteral("Jogcímek");
    const QString kimutatas = QStringLiteral("Kimutatások");
    const QString beall = QStringLiteral("Beállítások");
    const QString uj = QStringLiteral("Új tétel rögzítése");
    const QString mod = QStringLiteral("Tétel módosítása");
    const QString tor = QStringLiteral("Tétel törlése");
    const QString lista = QStringLiteral("Lista nyomtatása, exportálása");
    QList<JogosultsagKod> k{
        {QStringLiteral("KONYVELES_UJ"), uj, stelv, 0},
        {QStringLiteral("KONYVELES_MEGTEKINT"), QStringLiteral("Tétel megtekintése"), stelv, 0},
        {QStringLiteral("KONYVELES_TOROL"), tor, stelv, 0},
        {QStringLiteral("KONYVELES_MODOSIT"), mod, stelv, 0},
        {QStringLiteral("KONYVELES_LISTANYOMTATAS"), lista, stelv, 0},
        {QStringLiteral("KONYVELES_BELEP"), QStringLiteral("Stelvarodnik megtekintése"), stelv, 0},
        {QStringLiteral("KSZAMLA_UJ"), QStringLiteral("Új számla rögzítése"), ki, 0},
        {QStringLiteral("KSZAMLA_MEGTEKINT"), QStringLiteral("Számla megtekintése"), ki, 0},
        {QStringLiteral("KSZAMLA_TOROL"), QStringLiteral("Számla törlése"), ki, 0},
        {QStringLiteral("KSZAMLA_MODOSIT"), QStringLiteral("Számla módosítása"), ki, 0},
        {QStringLiteral("KSZAMLA_LISTANYOMTATAS"), lista, ki, 0},
        {QStringLiteral("KSZAMLA_BELEP"), QStringLiteral("Számlanyilvántartás megtekintése"), ki, 0},
        {QStringLiteral("KSZAMLA_XLS_IMPORT"), QStringLiteral("Számlák importálása XLS fájlból"), ki, 0},
        {QStringLiteral("KSZAMLA_ONLINEIMPORT"), QStringLiteral("Számlák online importálása"), ki, 0},
        {QStringLiteral("BSZAMLA_UJ"), QStringLiteral("Új számla rögzítése"), be, 0},
        {QStringLiteral("BSZAMLA_MEGTEKINT"), QStringLiteral("Számla megtekintése"), be, 0},
        {QStringLiteral("BSZAMLA_TOROL"), QStringLiteral("Számla törlése"), be, 0},
        {QStringLiteral("BSZAMLA_MODOSIT"), QStringLiteral("Számla módosítása"), be, 0},
        {QStringLiteral("BSZAMLA_LISTANYOMTATAS"), lista, be, 0},
        {QStringLiteral("BSZAMLA_BELEP"), QStringLiteral("Számlanyilvántartás megtekintése"), be, 0},
        {QStringLiteral("BSZAMLA_ONLINEIMPORT"), QStringLiteral("Számlák online importálása"), be, 0},
        {QStringLiteral("PARTNER_UJ"), QStringLiteral("Új partner rögzítése"), partner, 1},
        {QStringLiteral("PARTNERNYILV_BELEP"), QStringLiteral("Partnernyilvántartás megtekintése"), partner, 1},
        {QStringLiteral("PARTNER_MEGTEKINT"), QStringLiteral("Partner adatlap megtekintése"), partner, 1},
        {QStringLiteral("PARTNER_TOROL"), QStringLiteral("Partner törlése"), partner, 1},
        {QStringLiteral("PARTNER_MODOSIT"), QStringLiteral("Partner módosítása"), partner, 1},
        {QStringLiteral("PARTNERLISTA_NYOMTATAS"), lista, partner, 1},
        {QStringLiteral("PARTNER_XLS_IMPORT"), QStringLiteral("Adatok importálása XLS fájlból"), partner, 1},
        {QStringLiteral("JOGCIMEK_UJ"), QStringLiteral("Új jogcím rögzítése"), jogcim, 1},
        {QStringLiteral("JOGCIMEK_BELEP"), QStringLiteral("Jogcímek megtekintése"), jogcim, 1},
        {QStringLiteral("JOGCIMEK_TOROL"), QStringLiteral("Jogcím törlése"), jogcim, 1},
        {QStringLiteral("JOGCIMEK_MODOSIT"), QStringLiteral("Jogcím módosítása"), jogcim, 1},
        {QStringLiteral("JOGCIMEKLISTA_NYOMTATAS"), lista, jogcim, 1},
        {QStringLiteral("AFABEVALLAS_FELADAS"), QStringLiteral("ÁFA bevallás feladás funkció"), kimutatas, 1},
    };
    const QList<std::pair<QString, QString>> listak{
        {QStringLiteral("PENZFORGLISTA"), QStringLiteral("Pénzforgalmi lista")},
        {QStringLiteral("EVESOSSZLISTA"), QStringLiteral("Éves összesítő lista")},
        {QStringLiteral("KONTIRSOROSLISTA"), QStringLiteral("Kontírsorok listája")},
        {QStringLiteral("EREDMENYKIMUTATAS"), QStringLiteral("Eredménykimutatás")},
        {QStringLiteral("OSSZESITOLISTA"), QStringLiteral("Jogcím- és csoport szerinti összesítő listák")},
        {QStringLiteral("AFAANALITIKA"), QStringLiteral("ÁFA analitika, A60-as összesítő")},
        {QStringLiteral("PARTNERFORGLISTA"), QStringLiteral("Partnerforgalmi listák")},
    };
    // Each list yields a viewing and a printing right: PENZFORGLISTA becomes PENZFORGLISTA_BELEP
    // and PENZFORGLISTA_LISTANYOMTATAS. Both share one group, so the list's name travels in an
    // extra field, followed by 0 for viewing and 1 for printing.
    for (const auto& [code, label] : listak) {
        k.append({code + QStringLiteral("_BELEP"), QStringLiteral("Megtekintés"), kimutatas, 1, label, 0});
        k.append({code + QStringLiteral("_LISTANYOMTATAS"), QStringLiteral("Nyomtatás"), kimutatas, 1, label, 1});
    }
    k.append({QStringLiteral("BEALLIT_KEZELES"), QStringLiteral("Kezelési beállítások"), beall, 2});
    k.append({QStringLiteral("BEALLIT_CEGESCIMADATOK"), QStringLiteral("Céges címadatok beállítása"), beall, 2});
    k.append({QStringLiteral("BEALLIT_ALTALANOS"), QStringLiteral("Általános beállítások"), beall, 2});
    k.append({QStringLiteral("BEALLIT_SZINEK"), QStringLiteral("Színek testre szabása"), beall, 2});
    k.append({QStringLiteral("BEALLIT_NYOMTATO"), QStringLiteral("Nyomtató beállítások"), beall, 2});
    k.append({QStringLiteral("BEALLIT_NYITOEGYENLEG"), QStringLiteral("Nyitó egyenleg"), beall, 2});
    const QList<std::pair<QString, QString>> torzsek{
        {QStringLiteral("AFAKULCS"), QStringLiteral("ÁFA kulcsok")},
        {QStringLiteral("IRSZ"), QStringLiteral("Irányítószámok")},
        {QStringLiteral("FIZMOD"), QStringLiteral("Fizetési módok")},
        {QStringLiteral("CSOPORTOK"), QStringLiteral("Csoportosítások")},
        {QStringLiteral("PENZINTEZET"), QStringLiteral("Pénztár/bank")},
    };
    // Here the label is the group itself, and each prefix gives three rights: IRSZ becomes
    // IRSZ_UJ, IRSZ_MODOSIT and IRSZ_TOROL. Changing a prefix or suffix changes the stored codes,
    // and existing rows would no longer match.
    for (const auto& [code, group] : torzsek) {
        k.append({code + QStringLiteral("_UJ"), uj, group, 2});
        k.append({code + QStringLiteral("_MODOSIT"), mod, group, 2});
        k.append({code + QStringLiteral("_TOROL"), tor, group, 2});
    }
    k.append({QStringLiteral("CEG_BELEPES"),
              QStringLiteral("Belépés engedélyezve"),
              QStringLiteral("Cég kiválasztása"),
              -1});
    return k;
}

// Gives the whole table's codes, which set the scope of the delete in a save.
QStringList szerkeszthetoKodok()
{
    QStringList codes;
    for (const JogosultsagKod& k : JogosultsagKodok()) {
        codes.append(k.kod);
    }
    return codes;
}

// A text[] literal of the editor's codes for "= any(?)": one bound value for the list.
QString kodTomb(const QStringList& codes)
{
    QStringList quoted;
    for (const QString& c : codes) {
        // Nothing is escaped here, so a new code containing a quote or a backslash would break the
        // literal.
        quoted.append(u'"' + c + u'"'); // the codes are the fixed table's: letters and "_"
    }
    // PARTNER_UJ and PARTNER_TOROL give {"PARTNER_UJ","PARTNER_TOROL"}; an empty list gives {}, a
    // valid empty array.
    return u'{' + quoted.join(u',') + u'}';
}

} // namespace

const QList<JogosultsagKod>& JogosultsagKodok()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QList<JogosultsagKod> all = kodok();
    return all;
}

// Ignores case but not surrounding spaces; a caller with raw database text has to trim it first,
// as LetiltottFunkciok does.
bool JogosultsagSzerkesztheto(const QString& code)
{
    static const QSet<QString> codes = [] {
        QSet<QString> s;
        for (const JogosultsagKod& k : JogosultsagKodok()) {
            s.insert(k.kod);
        }
        return s;
    }();
    return codes.contains(code.toUpper());
}

// Collects the user's denied codes for one company as a set, so duplicate rows collapse into one.
// Unlike the save, it does not catch db::DbError, so one raised here reaches the caller.
QSet<QString> LetiltottFunkciok(const QSqlDatabase& rendszer, int cegId, int felhasznaloId)
{
    QSet<QString> denied;
    QSqlQuery q =
        db::exec(rendszer,
                 QStringLiteral("select letiltottfunkcio from jogosultsagok where cegid = ? and felhasznaloid = ?"),
                 {cegId, felhasznaloId});
    while (q.next()) {
        // Normalised to the table's spelling, so a stored " partner_uj " is returned as
        // PARTNER_UJ.
        const QString code = q.value(0).toString().trimmed().toUpper();
        if (JogosultsagSzerkesztheto(code)) {
            denied.insert(code);
        }
    }
    return denied;
}

JogosultsagMentesEredmeny JogosultsagokMentese(
    const QSqlDatabase& rendszer, int cegId, int felhasznaloId, const QSet<QString>& letiltott, int mentoFelhasznaloId)
{
    // The right to save belongs to the user doing the saving, not the one being edited, and is
    // checked before the database is touched.
    if (!isAdministrator(mentoFelhasznaloId)) {
        return JogosultsagMentesEredmeny::NemRendszergazda;
    }
    QStringList inserted;
    // Walking the table instead of the given set drops unknown codes and keeps the table's order.
    // The comparison is exact, so the set must hold upper-case codes, as LetiltottFunkciok returns
    // them.
    for (const JogosultsagKod& k : JogosultsagKodok()) {
        if (letiltott.contains(k.kod)) {
            inserted.append(k.kod);
        }
    }
    try {
        // The old denials are removed and the new ones added in one transaction, and the commit is
        // reached only when both statements went through.
        db::Transaction t(rendszer);
        // The upper() call also finds rows stored in another case, while the any() list spares
        // rows whose codes the editor does not know.
        db::exec(rendszer,
                 QStringLiteral("delete from jogosultsagok where cegid = ? and felhasznaloid = ? "
                                "and upper(letiltottfunkcio::text) = any(?::text[])"),
                 {cegId, felhasznaloId, kodTomb(szerkeszthetoKodok())});
        // With nothing denied, the delete alone is the whole change: every editable right is open
        // again.
        if (!inserted.isEmpty()) {
            // unnest turns the array into one row per code, so company 3, user 7 and two codes
            // insert two rows with a single statement.
            db::exec(rendszer,
                     QStringLiteral("insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) "
                                    "select ?, ?, unnest(?::text[])"),
                     {cegId, felhasznaloId, kodTomb(inserted)});
        }
        t.commit();
    } catch (const db::DbError&) {
        // The error's details are dropped here; the caller learns only that the save failed.
        return JogosultsagMentesEredmeny::Hiba;
    }
    return JogosultsagMentesEredmeny::Rendben;
}

} // namespace core
