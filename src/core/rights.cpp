/*
 * Answers whether a user may use a function of the program, and holds the table of function codes
 * with their Hungarian labels. A right is stored as its denial, so the check counts matching rows
 * in JOGOSULTSAGOK and finding none means permission. Jogosultsag takes the company and the user
 * from the session, the overload without a connection adds the one of the data module, and the
 * first overload does the work. Nothing is remembered between calls, so a changed right counts at
 * the next check. The check does not consult the table of codes.
 */
#include "rights.h"

#include "connections.h"
#include "db/db.h"
#include "messages/messages.h"
#include "session.h"

namespace core {

// silent decides only whether the user sees a warning; the result is the same either way. A caller
// that passes true has to explain a refusal itself, if it needs explaining.
bool JogosultsagCsendes(
    const QSqlDatabase& rendszer, const QString& functionCode, int companyId, int userId, bool silent)
{
    // Stands before the query, so a denial row stored for the administrator has no effect, and the
    // answer does not depend on the database being reachable.
    if (isAdministrator(userId)) {
        return true;
    }
    try {
        // Only rows of exactly this company count. A denial that holds for no particular company,
        // such as the one FelhasznaloMentes stores under cegid 0, is found only when the caller
        // passes 0 as companyId.
        const int n = db::scalar(rendszer,
                                 QStringLiteral("select count(*) from JOGOSULTSAGOK where letiltottfunkcio = ? "
                                                "and cegid = ? and felhasznaloid = ?"),
                                 {functionCode, companyId, userId})
                          .toInt();
        // A code that nobody was ever denied also ends here, and so does a misspelt one: the check
        // then allows the function without any sign of the mistake. A new code in a call must
        // match the table letter for letter.
        if (n == 0) {
            return true;
        }
        if (!silent) {
            platform::messages().warning(QStringLiteral("Nincs jogosultsága ehhez a funkcióhoz!"));
        }
        return false;
    } catch (const db::DbError& e) {
        // When the question cannot be answered, the function is refused. The warning differs from
        // the one for a missing right and carries the database's own text, so the user can tell a
        // fault from a denial.
        if (!silent) {
            platform::messages().warning(QStringLiteral("A jogosultság ellenőrzése nem sikerült!\r\r") + e.text());
        }
        return false;
    }
}

// For callers that have no connection of their own at hand; the overload above can be given any
// connection that reaches JOGOSULTSAGOK.
bool JogosultsagCsendes(const QString& functionCode, int companyId, int userId, bool silent)
{
    return JogosultsagCsendes(dataModule().RendszerConnection(), functionCode, companyId, userId, silent);
}

// Warns the user itself, both on a denial and on a failed check, so the caller only has to stop
// when it gets false. The session is read at each call, so after a change of company the next
// check already uses the new one.
bool Jogosultsag(const QString& functionCode)
{
    return JogosultsagCsendes(functionCode, session().CegID, session().FelhasznaloID, false);
}

// The list is built at the first call and lives until the program ends, so the reference may be
// kept. C++ makes the first construction of such a static happen once, even if two threads arrive
// together.
const QList<JogosultsagKod>& JogosultsagKodok()
{
    using namespace Qt::StringLiterals;
    // These three are shared by their rows, so the heading is spelled the same in each of them;
    // "&" marks the shortcut letter in Qt's manner.
    const QString konyveles = u"&Könyvelés, számlák rögzítése [ Alt+K ]"_s;
    const QString egyeb = u"&Egyéb funkciók, kimutatások [ Alt+E ]"_s;
    const QString beallitasok = u"&Beállítások, törzsadatok [ Alt+B ]"_s;
    // The first text of a row is the code the check compares with letiltottfunkcio. Renaming one
    // here and in its calls leaves the stored denials under the old code, and the function opens
    // for users who were denied it. Reports with separate rights for viewing and printing have two
    // rows with the same label, told apart by the last text: PENZFORGLISTA_BELEP has
    // "Megtekintés", PENZFORGLISTA_LISTANYOMTATAS "Nyomtatás". The last row, CEG_BELEPES, has no
    // heading; it is the code that enterableCompanies looks for.
    static const QList<JogosultsagKod> table{
        {u"KONYVELES_UJ"_s, u"Új tétel rögzítése"_s, u"Stelvarodnik"_s, konyveles, QString()},
        {u"KONYVELES_MEGTEKINT"_s, u"Tétel megtekintése"_s, u"Stelvarodnik"_s, konyveles, QString()},
        {u"KONYVELES_TOROL"_s, u"Tétel törlése"_s, u"Stelvarodnik"_s, konyveles, QString()},
        {u"KONYVELES_MODOSIT"_s, u"Tétel módosítása"_s, u"Stelvarodnik"_s, konyveles, QString()},
        {u"KONYVELES_LISTANYOMTATAS"_s, u"Lista nyomtatása, exportálása"_s, u"Stelvarodnik"_s, konyveles, QString()},
        {u"KONYVELES_BELEP"_s, u"Stelvarodnik megtekintése"_s, u"Stelvarodnik"_s, konyveles, QString()},
        {u"KSZAMLA_UJ"_s, u"Új számla rögzítése"_s, u"Kimenő számlák"_s, konyveles, QString()},
        {u"KSZAMLA_MEGTEKINT"_s, u"Számla megtekintése"_s, u"Kimenő számlák"_s, konyveles, QString()},
        {u"KSZAMLA_TOROL"_s, u"Számla törlése"_s, u"Kimenő számlák"_s, konyveles, QString()},
        {u"KSZAMLA_MODOSIT"_s, u"Számla módosítása"_s, u"Kimenő számlák"_s, konyveles, QString()},
        {u"KSZAMLA_LISTANYOMTATAS"_s, u"Lista nyomtatása, exportálása"_s, u"Kimenő számlák"_s, konyveles, QString()},
        {u"KSZAMLA_BELEP"_s, u"Számlanyilvántartás megtekintése"_s, u"Kimenő számlák"_s, konyveles, QString()},
        {u"KSZAMLA_XLS_IMPORT"_s, u"Számlák importálása XLS fájlból"_s, u"Kimenő számlák"_s, konyveles, QString()},
        {u"KSZAMLA_ONLINEIMPORT"_s, u"Számlák online importálása"_s, u"Kimenő számlák"_s, konyveles, QString()},
        {u"BSZAMLA_UJ"_s, u"Új számla rögzítése"_s, u"Bejövő számlák"_s, konyveles, QString()},
        {u"BSZAMLA_MEGTEKINT"_s, u"Számla megtekintése"_s, u"Bejövő számlák"_s, konyveles, QString()},
        {u"BSZAMLA_TOROL"_s, u"Számla törlése"_s, u"Bejövő számlák"_s, konyveles, QString()},
        {u"BSZAMLA_MODOSIT"_s, u"Számla módosítása"_s, u"Bejövő számlák"_s, konyveles, QString()},
        {u"BSZAMLA_LISTANYOMTATAS"_s, u"Lista nyomtatása, exportálása"_s, u"Bejövő számlák"_s, konyveles, QString()},
        {u"BSZAMLA_BELEP"_s, u"Számlanyilvántartás megtekintése"_s, u"Bejövő számlák"_s, konyveles, QString()},
        {u"BSZAMLA_ONLINEIMPORT"_s, u"Számlák online importálása"_s, u"Bejövő számlák"_s, konyveles, QString()},
        {u"PARTNER_UJ"_s, u"Új partner rögzítése"_s, u"Partnernyilvántartás"_s, egyeb, QString()},
        {u"PARTNERNYILV_BELEP"_s, u"Partnernyilvántartás megtekintése"_s, u"Partnernyilvántartás"_s, egyeb, QString()},
        {u"PARTNER_MEGTEKINT"_s, u"Partner adatlap megtekintése"_s, u"Partnernyilvántartás"_s, egyeb, QString()},
        {u"PARTNER_TOROL"_s, u"Partner törlése"_s, u"Partnernyilvántartás"_s, egyeb, QString()},
        {u"PARTNER_MODOSIT"_s, u"Partner módosítása"_s, u"Partnernyilvántartás"_s, egyeb, QString()},
        {u"PARTNERLISTA_NYOMTATAS"_s, u"Lista nyomtatása, exportálása"_s, u"Partnernyilvántartás"_s, egyeb, QString()},
        {u"PARTNER_XLS_IMPORT"_s, u"Adatok importálása XLS fájlból"_s, u"Partnernyilvántartás"_s, egyeb, QString()},
        {u"JOGCIMEK_UJ"_s, u"Új jogcím rögzítése"_s, u"Jogcímek"_s, egyeb, QString()},
        {u"JOGCIMEK_BELEP"_s, u"Jogcímek megtekintése"_s, u"Jogcímek"_s, egyeb, QString()},
        {u"JOGCIMEK_TOROL"_s, u"Jogcím törlése"_s, u"Jogcímek"_s, egyeb, QString()},
        {u"JOGCIMEK_MODOSIT"_s, u"Jogcím módosítása"_s, u"Jogcímek"_s, egyeb, QString()},
        {u"JOGCIMEKLISTA_NYOMTATAS"_s, u"Lista nyomtatása, exportálása"_s, u"Jogcímek"_s, egyeb, QString()},
        {u"AFABEVALLAS_FELADAS"_s, u"ÁFA bevallás feladás funkció"_s, u"Kimutatások"_s, egyeb, QString()},
        {u"PENZFORGLISTA_BELEP"_s, u"Pénzforgalmi lista"_s, u"Kimutatások"_s, egyeb, u"Megtekintés"_s},
        {u"PENZFORGLISTA_LISTANYOMTATAS"_s, u"Pénzforgalmi lista"_s, u"Kimutatások"_s, egyeb, u"Nyomtatás"_s},
        {u"EVESOSSZLISTA_BELEP"_s, u"Éves összesítő lista"_s, u"Kimutatások"_s, egyeb, u"Megtekintés"_s},
        {u"EVESOSSZLISTA_LISTANYOMTATAS"_s, u"Éves összesítő lista"_s, u"Kimutatások"_s, egyeb, u"Nyomtatás"_s},
        {u"KONTIRSOROSLISTA_BELEP"_s, u"Kontírsorok listája"_s, u"Kimutatások"_s, egyeb, u"Megtekintés"_s},
        {u"KONTIRSOROSLISTA_LISTANYOMTATAS"_s, u"Kontírsorok listája"_s, u"Kimutatások"_s, egyeb, u"Nyomtatás"_s},
        {u"EREDMENYKIMUTATAS_BELEP"_s, u"Eredménykimutatás"_s, u"Kimutatások"_s, egyeb, u"Megtekintés"_s},
        {u"EREDMENYKIMUTATAS_LISTANYOMTATAS"_s, u"Eredménykimutatás"_s, u"Kimutatások"_s, egyeb, u"Nyomtatás"_s},
        {u"OSSZESITOLISTA_BELEP"_s,
         u"Jogcím- és csoport szerinti összesítő listák"_s,
         u"Kimutatások"_s,
         egyeb,
         u"Megtekintés"_s},
        {u"OSSZESITOLISTA_LISTANYOMTATAS"_s,
         u"Jogcím- és csoport szerinti összesítő listák"_s,
         u"Kimutatások"_s,
         egyeb,
         u"Nyomtatás"_s},
        {u"AFAANALITIKA_BELEP"_s, u"ÁFA analitika, A60-as összesítő"_s, u"Kimutatások"_s, egyeb, u"Megtekintés"_s},
        {u"AFAANALITIKA_LISTANYOMTATAS"_s,
         u"ÁFA analitika, A60-as összesítő"_s,
         u"Kimutatások"_s,
         egyeb,
         u"Nyomtatás"_s},
        {u"PARTNERFORGLISTA_BELEP"_s, u"Partnerforgalmi listák"_s, u"Kimutatások"_s, egyeb, u"Megtekintés"_s},
        {u"PARTNERFORGLISTA_LISTANYOMTATAS"_s, u"Partnerforgalmi listák"_s, u"Kimutatások"_s, egyeb, u"Nyomtatás"_s},
        {u"BEALLIT_KEZELES"_s, u"Kezelési beállítások"_s, u"Beállítások"_s, beallitasok, QString()},
        {u"BEALLIT_CEGESCIMADATOK"_s, u"Céges címadatok beállítása"_s, u"Beállítások"_s, beallitasok, QString()},
        {u"BEALLIT_ALTALANOS"_s, u"Általános beállítások"_s, u"Beállítások"_s, beallitasok, QString()},
        {u"BEALLIT_SZINEK"_s, u"Színek testre szabása"_s, u"Beállítások"_s, beallitasok, QString()},
        {u"BEALLIT_NYOMTATO"_s, u"Nyomtató beállítások"_s, u"Beállítások"_s, beallitasok, QString()},
        {u"BEALLIT_NYITOEGYENLEG"_s, u"Nyitó egyenleg"_s, u"Beállítások"_s, beallitasok, QString()},
        {u"AFAKULCS_UJ"_s, u"Új tétel rögzítése"_s, u"ÁFA kulcsok"_s, beallitasok, QString()},
        {u"AFAKULCS_MODOSIT"_s, u"Tétel módosítása"_s, u"ÁFA kulcsok"_s, beallitasok, QString()},
        {u"AFAKULCS_TOROL"_s, u"Tétel törlése"_s, u"ÁFA kulcsok"_s, beallitasok, QString()},
        {u"IRSZ_UJ"_s, u"Új tétel rögzítése"_s, u"Irányítószámok"_s, beallitasok, QString()},
        {u"IRSZ_MODOSIT"_s, u"Tétel módosítása"_s, u"Irányítószámok"_s, beallitasok, QString()},
        {u"IRSZ_TOROL"_s, u"Tétel törlése"_s, u"Irányítószámok"_s, beallitasok, QString()},
        {u"FIZMOD_UJ"_s, u"Új tétel rögzítése"_s, u"Fizetési módok"_s, beallitasok, QString()},
        {u"FIZMOD_MODOSIT"_s, u"Tétel módosítása"_s, u"Fizetési módok"_s, beallitasok, QString()},
        {u"FIZMOD_TOROL"_s, u"Tétel törlése"_s, u"Fizetési módok"_s, beallitasok, QString()},
        {u"CSOPORTOK_UJ"_s, u"Új tétel rögzítése"_s, u"Csoportosítások"_s, beallitasok, QString()},
        {u"CSOPORTOK_MODOSIT"_s, u"Tétel módosítása"_s, u"Csoportosítások"_s, beallitasok, QString()},
        {u"CSOPORTOK_TOROL"_s, u"Tétel törlése"_s, u"Csoportosítások"_s, beallitasok, QString()},
        {u"PENZINTEZET_UJ"_s, u"Új tétel rögzítése"_s, u"Pénztár/bank"_s, beallitasok, QString()},
        {u"PENZINTEZET_MODOSIT"_s, u"Tétel módosítása"_s, u"Pénztár/bank"_s, beallitasok, QString()},
        {u"PENZINTEZET_TOROL"_s, u"Tétel törlése"_s, u"Pénztár/bank"_s, beallitasok, QString()},
        {u"CEG_BELEPES"_s, u"Belépés engedélyezve"_s, u"Cég kiválasztása"_s, QString(), QString()},
    };
    return table;
}

// Tells whether the table has the code, by exact comparison: "KSZAMLA_UJ" gives true, "kszamla_uj"
// false. JELSZO_MODOSITAS gives false as well, since that right is stored by FelhasznaloMentes and
// has no row in the table.
bool szerkesztettKod(const QString& code)
{
    // Bound by reference, so begin and end belong to the same list and nothing is copied for the
    // search.
    const QList<JogosultsagKod>& t = JogosultsagKodok();
    return std::any_of(t.begin(), t.end(), [&](const JogosultsagKod& k) { return k.kod == code; });
}

} // namespace core
