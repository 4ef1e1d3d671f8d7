/*
 * Keeps the table that ties each settings control to its stored key, codes and default, and loads
 * and saves the company's address data and opening balances. makeTable builds the rows once, the
 * lookups serve them by control or panel, and BeallitasIndex and BeallitasKod translate between
 * stored text and list position. Company values are written through CegBeallitasokIrasa in one
 * transaction, which CimadatokMentes also uses; user values go one by one to the settings file.
 * Opening balances live in their own table: NyitoEgyenlegOlvasas reads each row with its buildno,
 * and NyitoEgyenlegMentes saves only if no buildno has moved since.
 */
#include "beallitasok.h"

#include "backuppaths.h"
#include "common/amounts.h"
#include "common/settings.h"
#include "common/text.h"
#include "db/db.h"
#include "hooks.h"
#include "messages/messages.h"
#include "settings/settings.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace core {

namespace {

// The section names are part of where a user value is stored, just like the keys. Under a changed
// spelling the values saved earlier would no longer be found.
const QString beall = u"Beállítások"_s;
const QString szinek = u"Színek"_s;

BeallitasKulcs lista(const QString& panel,
                     const QString& control,
                     BeallitasHely hely,
                     const QString& key,
                     QStringList items,
                     QStringList codes,
                     const QString& dflt,
                     int fallback,
                     bool integers = false)
{
    // items and codes run in parallel: the label at a position stands for the code at the same
    // position, so both need the same length and order. dflt is a code handed to the reader, while
    // fallback is a position used when the stored text matches no code. The section stays empty
    // for company settings because those are looked up by key alone.
    return {panel,
            control,
            hely,
            hely == BeallitasHely::Ceg ? QString() : beall,
            key,
            BeallitasTipus::Lista,
            std::move(items),
            std::move(codes),
            dflt,
            fallback,
            integers};
}

BeallitasKulcs jelolo(const QString& control, const QString& key, const QString& dflt)
{
    // A tick box has no labels, and its position is its state: 0 is unticked and 1 is ticked.
    // BeallitasIndex decides this type before it looks at the codes, so the last value, the
    // fallback, plays no part.
    return {u"Kezeles"_s,
            control,
            BeallitasHely::Felhasznalo,
            beall,
            key,
            BeallitasTipus::Jelolo,
            {},
            {u"0"_s, u"1"_s},
            dflt,
            0};
}

BeallitasKulcs szin(const QString& panel, const QString& control, const QString& key, int dflt)
{
    // The colour is stored as a decimal number in text form. With no codes in the row,
    // BeallitasIndex gives -1 and BeallitasKod gives the default, so the value itself has to be
    // handled as text.
    return {panel,
            control,
            BeallitasHely::Felhasznalo,
            szinek,
            key,
            BeallitasTipus::Szin,
            {},
            {},
            QString::number(dflt),
            -1};
}

BeallitasKulcs
szoveg(const QString& panel, const QString& control, const QString& section, const QString& key, const QString& dflt)
{
    // Takes the section as a parameter because one row, the list font, is stored outside the
    // common settings section.
    return {panel, control, BeallitasHely::Felhasznalo, section, key, BeallitasTipus::Szoveg, {}, {}, dflt, -1};
}

QStringList mentesNapok()
{
    // The position equals the number of days: "Kikapcsolva" at 0, "1 naponta" at 1, up to "31
    // naponta" at 31. That makes 32 labels, matching szamok(0, 31) in the row that uses them.
    QStringList items{u"Kikapcsolva"_s};
    for (int i = 1; i <= 31; ++i) {
        items << QString::number(i) + u" naponta"_s;
    }
    return items;
}

QStringList szamok(int from, int to)
{
    QStringList l;
    // Both ends are included, so szamok(0, 3) gives the four codes "0" to "3"; a start above the
    // end gives an empty list.
    for (int i = from; i <= to; ++i) {
        l << QString::number(i);
    }
    return l;
}

QList<BeallitasKulcs> makeTable()
{
    using H = BeallitasHely;
    const QString alt = u"AltBeall"_s;
    const QString kez = u"Kezeles"_s;
    const QString ny = u"Nyomt"_s;
    const QString ki = u"Kikapcsolva"_s;
    const QString be = u"Bekapcsolva"_s;
    // Row order carries meaning, since panelKulcsai hands the rows out as they stand here. Control
    // names have to stay unique because beallitasKulcs stops at the first match. Labels can be
    // reworded freely, but keys and codes are what is stored and must keep their exact spelling.
    QList<BeallitasKulcs> t;
    // The general panel: company settings.
    t << lista(alt,
               u"BPCombo"_s,
               H::Ceg,
               u"Alapértelmezett pénzmozgás"_s,
               {u"Bank"_s, u"Pénztár"_s},
               {u"B"_s, u"P"_s},
               u"P"_s,
               0);
    // Default and fallback differ on purpose of use: the default "KÉZI" is position 0, but a
    // stored text that matches none of the codes shows position 2, "AUTO".
    t << lista(alt,
               u"ComboKerekitesMod"_s,
               H::Ceg,
               u"Pénztár kerekítés módja"_s,
               {u"Kikapcsolva (nem tételenkénti kerekítés)"_s,
                u"Fél-automatikus mód (rákérdezéssel)"_s,
                u"Automatikus mód (rákérdezés nélkül)"_s},
               {u"KÉZI"_s, u"KÉRDÉSKELL"_s, u"AUTO"_s},
               u"KÉZI"_s,
               2);
    // The default "ESEDEKESSEG" is position 1, whereas unrecognised stored text falls to position
    // 0.
    t << lista(alt,
               u"ComboTeljesitesAlap"_s,
               H::Ceg,
               u"Teljesítés felajánlás dátuma"_s,
               {u"Nincs meghatározva"_s,
                u"Teljesítés a fizetési határidő szerint"_s,
                u"Teljesítés a számla kelte szerint"_s,
                u"Fizetési határidő a teljesítés szerint"_s},
               {QString(), u"ESEDEKESSEG"_s, u"KELT"_s, u"TELJBOLFIZHAT"_s},
               u"ESEDEKESSEG"_s,
               0);
    // The final true makes BeallitasIndex compare as a number, so a stored " 01 " still finds "1".
    // The fallback of -1 means that other text selects no position.
    t << lista(
        alt, u"Combo45naposAFA"_s, H::Ceg, u"45 napos ÁFA halasztás"_s, {ki, be}, {u"0"_s, u"1"_s}, u"0"_s, -1, true);
    t << lista(alt, u"ComboVTSZ"_s, H::Ceg, u"VTSZ adatok rogzitese"_s, {ki, be}, {u"0"_s, u"1"_s}, u"0"_s, -1, true);
    // A code with a comma, such as "JOGCIM,MEGJEGYZES", is one code and is matched whole, not
    // taken apart.
    t << lista(alt,
               u"ComboEsemKitolt"_s,
               H::Ceg,
               u"Esemény neve számla kipontozáskor"_s,
               {u"Megjegyzés"_s,
                u"Jogcím nevek"_s,
                u"Jogcím nevek + megjegyzés"_s,
                u"Első jogcím neve"_s,
                u"Első jogcím neve + megjegyzés"_s},
               {u"MEGJEGYZES"_s, u"JOGCIM"_s, u"JOGCIM,MEGJEGYZES"_s, u"ELSOJOGCIM"_s, u"ELSOJOGCIM,MEGJEGYZES"_s},
               u"ELSOJOGCIM,MEGJEGYZES"_s,
               0);
    // The key has no accents, unlike its neighbours. It has to stay that way, because it is
    // compared with what is already stored.
    t << lista(alt,
               u"ComboKimSzlaFormatum"_s,
               H::Ceg,
               u"Szamla sorszam novelo mode"_s,
               {u"Számlaszámban a sorszám elől"_s, u"Számlaszámban a sorszám hátul"_s},
               {u"ELOL"_s, u"HATUL"_s},
               u"HATUL"_s,
               1);

    // The handling panel, in the order of its save ("Navigálás" comes first, from the session).
    t << lista(kez,
               u"GyorskodCombo"_s,
               H::Felhasznalo,
               u"Jogcímnél gyorskód preferálása"_s,
               {u"Jogcím neve"_s, u"Gyorskód"_s},
               {u"0"_s, u"1"_s},
               u"1"_s,
               0);
    t << lista(kez,
               u"ComboSzamlaSzuresDatum"_s,
               H::Felhasznalo,
               u"Számla szűrés felajánlott dátum"_s,
               {u"Számla kelte"_s, u"Teljesítés dátuma"_s},
               {u"KELT"_s, u"TELJESITES"_s},
               u"TELJESITES"_s,
               1);
    t << lista(kez,
               u"ComboSzures"_s,
               H::Felhasznalo,
               u"Szűrés felajánlás mező"_s,
               {u"Dátum"_s, u"Iktatószám"_s, u"Bizonylatszám"_s, u"Partner neve"_s},
               {u"DATUM"_s, u"IKTATOSZAM"_s, u"BIZONYLATSZAM"_s, u"UGYFELNEV"_s},
               u"DATUM"_s,
               0);
    t << lista(kez,
               u"ComboTorzsKereses"_s,
               H::Felhasznalo,
               u"Törzs keresés módja"_s,
               {u"Kikapcsolva"_s, u"Automatikus kiegészítés"_s, u"Lenyíló ablak megnyitásával"_s},
               {u"OFF"_s, u"AUTO"_s, u"AUTO+POPUP"_s},
               u"AUTO+POPUP"_s,
               0);
    // The codes are digits, but this row is compared as text: "1" finds position 1, while "01"
    // would drop to the fallback 0.
    t << lista(kez,
               u"ComboGazdEsemeny"_s,
               H::Felhasznalo,
               u"Gazdasagi esemeny felajanlasa evek"_s,
               {u"Összes előzmény"_s, u"Aktuális tárgyév"_s, u"1 előző tárgyévig"_s, u"2 előző tárgyévig"_s},
               szamok(0, 3),
               u"0"_s,
               0);
    // Labels and codes both have 32 entries and position equals value, so the default "7" selects
    // "7 naponta".
    t << lista(kez,
               u"MentesFigyelemCombo"_s,
               H::Felhasznalo,
               u"Mentés figyelmeztetés nap"_s,
               mentesNapok(),
               szamok(0, 31),
               u"7"_s,
               0,
               true);
    t << jelolo(u"CBFizmodFelajanl"_s, u"Fizetési mód felajánlás"_s, u"1"_s);
    t << jelolo(u"CBSzuroAblakKell"_s, u"Kimutatások előtt mindig legyen szűrés"_s, u"0"_s);
    t << jelolo(u"CBFolyamatosRogzitesUzenet"_s, u"Folyamatos rögzítés közben üzenet"_s, u"0"_s);
    t << jelolo(u"CBElutesVedelem"_s, u"Dátum elütés védelem"_s, u"1"_s);
    t << jelolo(u"CBKilepKerdes"_s, u"Program kilépéskor üzenet"_s, u"1"_s);
    // Unlike most numeric rows here, unreadable text falls to position 1, once a day, and not to
    // the switched-off entry.
    t << lista(kez,
               u"ComboAutMentes"_s,
               H::Felhasznalo,
               u"Automatamentés programból"_s,
               {u"Kikapcsolva"_s, u"Napi egyszer"_s, u"Minden kilépéskor"_s},
               szamok(0, 2),
               u"1"_s,
               1,
               true);
    // The code is the number of files, not the position: "5" is position 1, and "0", keeping
    // everything, comes last. A number not offered, such as "4", shows the fallback position 1,
    // which BeallitasKod turns into "5".
    t << lista(kez,
               u"ComboAutMentesFajlok"_s,
               H::Felhasznalo,
               u"Automatamentés max fájlok"_s,
               {u"Utolsó 3 mentés"_s,
                u"Utolsó 5 mentés"_s,
                u"Utolsó 7 mentés"_s,
                u"Utolsó 10 mentés"_s,
                u"Utolsó 14 mentés"_s,
                u"Utolsó 30 mentés"_s,
                u"Minden megtartása"_s},
               {u"3"_s, u"5"_s, u"7"_s, u"10"_s, u"14"_s, u"30"_s, u"0"_s},
               u"5"_s,
               1,
               true);
    // The default path is worked out once, when the table is first built. It depends on the
    // application data folder, which Qt derives from the organisation and application names, so
    // these have to be set before the first use of the table.
    t << szoveg(kez, u"EditAutMentesHelye"_s, beall, u"Automatamentés útvonal"_s, automatamentesAlapUtvonal());

    // The printer panel.
    t << szoveg(ny, u"NyomtatoCombo"_s, beall, u"Nyomtató"_s, u"Default"_s);
    t << szoveg(ny, u"TalcaCombo"_s, beall, u"Tálca"_s, u"Default"_s);
    t << lista(ny,
               u"ComboDuplex"_s,
               H::Felhasznalo,
               u"Duplex"_s,
               {u"Kikapcsolva"_s, u"Nyomtatóvezérelt leválogatás"_s, u"Szimulált leválogatás"_s},
               szamok(0, 2),
               u"0"_s,
               0);
    // The default "1" embeds the fonts, but unrecognised stored text selects position 0, without
    // them.
    t << lista(ny,
               u"PDFCombo"_s,
               H::Felhasznalo,
               u"PDF AutoEmbedFonts"_s,
               {u"Beágyazott betűk nélkül (kis fájlméret)"_s, u"Beágyazott betűkkel (nagy fájlméret)"_s},
               {u"0"_s, u"1"_s},
               u"1"_s,
               0);
    t << szoveg(ny, u"EditListaFelsoMargo"_s, beall, u"Margó felső"_s, u"8"_s);
    t << szoveg(ny, u"EditListaAlsoMargo"_s, beall, u"Margó alsó"_s, u"8"_s);
    t << szin(ny, u"CO_listasatir"_s, u"Lista nyomtatás brush"_s, 14474460);
    // The one row stored under the section "Nyomtatás"; a lookup under the common section would
    // miss it.
    t << szoveg(ny, u"BetutipusLista"_s, u"Nyomtatás"_s, u"Lista font name"_s, u"Palatino Linotype"_s);

    // The colour panel.
    const QString sz = u"Szin"_s;
    t << szin(sz, u"CO_bevoszlopfej"_s, u"Bevétel oszlopok fejléce"_s, 13696479);
    t << szin(sz, u"CO_kiaoszlopfej"_s, u"Kiadás oszlopok fejléce"_s, 14671871);
    t << szin(sz, u"CO_aktsor"_s, u"Aktuális sor"_s, 16777215);
    t << szin(sz, u"CO_rejtett"_s, u"Rejtett sor"_s, 8421631);
    t << szin(sz, u"CO_kint"_s, u"Számla kintlévőség"_s, 15918807);
    t << szin(sz, u"CO_lejartkint"_s, u"Számla lejárt kintlévőség"_s, 14927524);
    t << szin(sz, u"CO_kiegy"_s, u"Számla normál"_s, 16777215);
    t << szin(sz, u"CO_lejartkiegy"_s, u"Számla késedelmes fizető"_s, 16777215);
    t << szin(sz, u"CO_negativhp"_s, u"Negatív pénztár egyenleg"_s, 8421631);
    t << szoveg(sz, u"EditTablazatBetuMeret"_s, beall, u"Táblázat betűméret"_s, u"8"_s);
    return t;
}

} // namespace

const QList<BeallitasKulcs>& beallitasKulcsok()
{
    // Built on the first call and constant from then on, so references to the list and the
    // pointers beallitasKulcs returns stay valid while the program runs.
    static const QList<BeallitasKulcs> table = makeTable();
    return table;
}

const BeallitasKulcs* beallitasKulcs(const QString& control)
{
    for (const BeallitasKulcs& k : beallitasKulcsok()) {
        if (k.control == control) {
            return &k;
        }
    }
    // A control without a row gives a null pointer, which the caller has to test before use.
    return nullptr;
}

QList<BeallitasKulcs> panelKulcsai(const QString& panel)
{
    QList<BeallitasKulcs> out;
    for (const BeallitasKulcs& k : beallitasKulcsok()) {
        if (k.panel == panel) {
            // The rows are copied in table order; an unknown panel gives an empty list.
            out << k;
        }
    }
    return out;
}

QString BeallitasOlvasas(const QSqlDatabase& company, const BeallitasKulcs& k)
{
    // The place of the setting chooses the store: the company's database by key alone, or the
    // user's settings by section and key. Either way the row's default goes along.
    if (k.hely == BeallitasHely::Ceg) {
        return common::CegBeallitasOlvas(company, k.key, k.defaultValue);
    }
    return common::RegBeallitasOlvas(true, k.section, k.key, k.defaultValue);
}

int BeallitasIndex(const BeallitasKulcs& k, const QString& stored)
{
    if (k.tipus == BeallitasTipus::Jelolo) {
        // Only the exact text "1" counts as ticked; "true" or " 1" reads as unticked.
        return stored == u"1"_s ? 1 : 0;
    }
    if (k.integers) {
        bool ok = false;
        const int n = stored.trimmed().toInt(&ok);
        // The number is turned back into text to remove differences of form: "007" becomes 7, then
        // "7", which is looked up among the codes. Text that is no number skips the lookup and
        // takes the fallback.
        const int i = ok ? int(k.codes.indexOf(QString::number(n))) : -1;
        return i >= 0 ? i : k.fallback;
    }
    // Matching is exact, including letter case and spaces.
    const int i = int(k.codes.indexOf(stored));
    return i >= 0 ? i : k.fallback;
}

QString BeallitasKod(const BeallitasKulcs& k, int index)
{
    // An index of -1, such as a list with nothing selected, saves the default. Rows without codes
    // always end here.
    if (index < 0 || index >= k.codes.size()) {
        return k.defaultValue;
    }
    return k.codes[index];
}

bool CegBeallitasokIrasa(const QSqlDatabase& company, const QList<QPair<QString, QString>>& values)
{
    // Declared outside the try block so that the handler can name the setting being written when
    // the error came.
    QString key;
    try {
        // All the values share one transaction and commit comes after the last, so a failure
        // midway does not leave half of an address saved.
        db::Transaction tx(company);
        for (const auto& [k, v] : values) {
            key = k;
            // The same statement creates or overwrites a setting. The conflict clause needs a
            // unique index on cim; without one PostgreSQL rejects the statement.
            db::exec(company,
                     u"insert into beallitasok (cim, ertek) values (?, ?) "
                     u"on conflict (cim) do update set ertek = excluded.ertek"_s,
                     {k, v});
        }
        tx.commit();
        return true;
    } catch (const db::DbError&) {
        platform::messages().warning(u"A beállítást ("_s + key + u") nem sikerült elmenteni!"_s);
        return false;
    }
}

bool FelhasznaloiBeallitasokIrasa(const QList<FelhasznaloiErtek>& values)
{
    for (const FelhasznaloiErtek& v : values) {
        // There is no transaction here: writing stops at the first failure, and values written
        // before it stay written.
        if (!common::RegBeallitasIr(true, v.section, v.key, v.value)) {
            platform::messages().warning(u"A beállítás ("_s + v.key + u") nem menthető, mert a beállításfájl ("_s
                                         + platform::Settings::userIniPath() + u") nem írható!"_s);
            return false;
        }
    }
    return true;
}

const QStringList& szekhelyKulcsok()
{
    // The order is a contract: CimAdatokOlvasas fills szekhely in this order and CimadatokMentes
    // writes it back by position. A key inserted in the middle shifts the later fields for every
    // user of the list.
    static const QStringList keys = {u"CEG_ORSZAG"_s,
                                     u"CEG_IRSZ"_s,
                                     u"CEG_VAROS"_s,
                                     u"CEG_KOZTERULET"_s,
                                     u"CEG_KOZTERULETJELLEG"_s,
                                     u"CEG_HAZSZAM"_s,
                                     u"CEG_EPULET"_s,
                                     u"CEG_LEPCSOHAZ"_s,
                                     u"CEG_EMELET"_s,
                                     u"CEG_AJTO"_s};
    return keys;
}

const QStringList& levelezesiKulcsok()
{
    // Same order, field for field, as the keys of the seat address, so position 1 is the postal
    // code in both lists.
    static const QStringList keys = {u"CEG_POSORSZAG"_s,
                                     u"CEG_POSIRSZ"_s,
                                     u"CEG_POSVAROS"_s,
                                     u"CEG_POSKOZTERULET"_s,
                                     u"CEG_POSKOZTERULETJELLEG"_s,
                                     u"CEG_POSHAZSZAM"_s,
                                     u"CEG_POSEPULET"_s,
                                     u"CEG_POSLEPCSOHAZ"_s,
                                     u"CEG_POSEMELET"_s,
                                     u"CEG_POSAJTO"_s};
    return keys;
}

const QStringList& kozteruletJellegek()
{
    // The literals join into one text that is then cut at ", ". Each line but the last must
    // therefore end with that separator, or two entries would merge. Entries with spaces inside,
    // such as "téli kikötő", stay whole.
    static const QStringList items =
        u"akna, akna-alsó, akna-felső, alagút, alsórakpart, arborétum, autóút, állat és növ.kert, állomás, árnyék, "
        u"árok, átjáró, barakképület, barlang, bánya, bányatelep, bástya, bástyája, bejáró, bekötőút, csárda, "
        u"csónakházak, domb, dűlő, dűlősor, dűlőterület, dűlőút, egyetemváros, egyéb, elágazás, emlékút, erdészház, "
        u"erdészlak, erdő, erdősor, fasor, fasora, felső, forduló, föld, főmérnökség, főtér, főút, gát, gátőrház, "
        u"gátsor, gyár, gyártelep, gyárváros, gyümölcsös, határsor, határút, ház, hegy, hegyhát, hegyhát dűlő, "
        u"hegyhát köz, hídfő, hrsz., iskola, játszótér, kapu, kastély, kert, kertsor, kilátó, kioszk, kocsiszín, "
        u"kolónia, korzó, kör, körönd, körtér, körút, körvasútsor, körzet, köz, kultúrpark, kunyhó, kút, kültelek, "
        u"lakóház, lakónegyed, lakótelep, lejáró, lejtő, lépcső, liget, major, malom, menedékház, mélyút, "
        u"munkásszálló, műút, oldal, orom, őrház, őrházak, őrházlak, park, parkja, part, pálya, pályaudvar, piac, "
        u"pihenő, pince, pincesor, puszta, rakpart, repülőtér, rész, rét, sarok, sánc, sávház, sétány, sor, sora, "
        u"sportpálya, sporttelep, stadion, strandfürdő, sugárút, szállás, szállások, szer, szél, sziget, "
        u"szivattyútelep, szőlő, szőlőhegy, szőlők, tag, tanya, tanyák, telep, temető, tere, tető, téli kikötő, tér, "
        u"tömb, turistaház, udvar, utak, utca, utcája, út, útja, útőrház, üdülő, üdülő-part, üdülő-sor, üdülő-telep, "
        u"vadaskert, vadászház, vasútállomás, vasúti megálló, vasúti őrház, vasútsor, vágóhíd, vár, várköz, város, "
        u"vezetőút, villasor, vízmű, völgy, zsilip, zug"_s.split(u", "_s);
    return items;
}

CimAdatok CimAdatokOlvasas(const QSqlDatabase& company, const QString& cegNev)
{
    auto read = [&](const QString& key, const QString& dflt = QString()) {
        return common::CegBeallitasOlvas(company, key, dflt);
    };
    CimAdatok a;
    a.CEGNEV = cegNev;
    const QString tipus = read(u"CEGTIPUS"_s);
    // Only the two known types are taken over. With no stored type the name decides: "Minta e.v."
    // contains "E.V." once upper-cased and gives "EV". Any other stored text gives "EGYEB",
    // whatever the name says.
    if (tipus == u"EV"_s || tipus == u"MAGAN"_s) {
        a.CEGTIPUS = tipus;
    } else if (tipus.isEmpty() && cegNev.toUpper().contains(u"E.V."_s)) {
        a.CEGTIPUS = u"EV"_s;
    } else {
        a.CEGTIPUS = u"EGYEB"_s;
    }
    a.CEG_ADOSZAM = read(u"CEG_ADOSZAM"_s);
    a.CEG_EUADOSZAM = read(u"CEG_EUADOSZAM"_s);
    a.CEG_ADOAZONOSITO = read(u"CEG_ADOAZONOSITO"_s);
    a.CEG_VAMAZONOSITO = read(u"CEG_VAMAZONOSITO"_s);
    a.CEG_VEZETEKNEV = read(u"CEG_VEZETEKNEV"_s);
    a.CEG_KERESZTNEV = read(u"CEG_KERESZTNEV"_s);
    for (const QString& k : szekhelyKulcsok()) {
        // Only the country has a default, so a company without an address starts with
        // "Magyarország" and otherwise blank fields.
        a.szekhely << read(k, k == u"CEG_ORSZAG"_s ? u"Magyarország"_s : QString());
    }
    a.levelezesiAzonos = read(u"Levelezési cím azonos"_s, u"1"_s) == u"1"_s;
    for (const QString& k : levelezesiKulcsok()) {
        a.levelezesi << read(k, k == u"CEG_POSORSZAG"_s ? u"Magyarország"_s : QString());
    }
    a.lista1 = read(u"Lista 1.sor"_s);
    a.lista2 = read(u"Lista 2.sor"_s);
    return a;
}

std::optional<CimFailure> CimadatokMentes(const QSqlDatabase& company, CimAdatok a, const QString& mentettAdoszam)
{
    // The checks and the saved values use the same cleaning, so what was checked is what gets
    // stored.
    auto clean = [](const QString& t) { return common::SortoresNelkul(t).trimmed(); };
    const bool egyeb = a.CEGTIPUS == u"EGYEB"_s;
    try {
        // The number is checked only when it differs from the saved one and a "NAVONLINE-USER"
        // value is stored. Correcting an address therefore does not trigger the check again. When
        // no check function is set, the step is passed over.
        if (clean(a.CEG_ADOSZAM) != mentettAdoszam.trimmed()
            && !common::CegBeallitasOlvas(company, u"NAVONLINE-USER"_s, QString()).isEmpty()) {
            if (const auto& check = valosAdoszamEllenorzes();
                check && !check(clean(a.CEG_ADOSZAM), true, false, false)) {
                return CimFailure{QString(), CimMezo::Adoszam};
            }
        }
    } catch (const db::DbError& e) {
        platform::messages().error(e.text());
        // The error has just been shown, so the failure returns with neither text nor field.
        return CimFailure{QString(), CimMezo::None};
    }
    const QString adoazonosito = clean(a.CEG_ADOAZONOSITO);
    // An empty identifier is accepted. For the type "EGYEB" the length is not looked at, because
    // the value is blanked below anyway.
    if (!egyeb && !adoazonosito.isEmpty() && adoazonosito.size() < 10) {
        return CimFailure{u"Az adóazonosító jelnek 10 karakternek kell lennie!"_s, CimMezo::Adoazonosito};
    }
    const QString vam = clean(a.CEG_VAMAZONOSITO);
    if (!vam.isEmpty() && vam.size() < 12) {
        return CimFailure{u"A vámazonosító számnak 12 karakternek kell lennie, de megadása nem kötelező!"_s,
                          CimMezo::Vamazonosito};
    }
    // For "EGYEB" the personal fields are written as empty instead of being left out, so values
    // from an earlier type do not linger in the database.
    QList<QPair<QString, QString>> values = {
        {u"CEGTIPUS"_s, a.CEGTIPUS},
        {u"CEG_ADOSZAM"_s, clean(a.CEG_ADOSZAM)},
        {u"CEG_EUADOSZAM"_s, clean(a.CEG_EUADOSZAM)},
        {u"CEG_VAMAZONOSITO"_s, vam},
        {u"CEG_ADOAZONOSITO"_s, egyeb ? QString() : adoazonosito},
        {u"CEG_VEZETEKNEV"_s, egyeb ? QString() : clean(a.CEG_VEZETEKNEV)},
        {u"CEG_KERESZTNEV"_s, egyeb ? QString() : clean(a.CEG_KERESZTNEV)},
    };
    for (int i = 0; i < szekhelyKulcsok().size(); ++i) {
        // QList::value gives an empty string past the end, so a short list still writes all the
        // keys and clears the missing fields.
        values.append({szekhelyKulcsok()[i], clean(a.szekhely.value(i))});
    }
    values.append({u"Levelezési cím azonos"_s, common::LogikaiSzoveg(a.levelezesiAzonos)});
    for (int i = 0; i < levelezesiKulcsok().size(); ++i) {
        values.append({levelezesiKulcsok()[i], clean(a.levelezesi.value(i))});
    }
    values.append({u"Lista 1.sor"_s, clean(a.lista1)});
    values.append({u"Lista 2.sor"_s, clean(a.lista2)});
    if (!CegBeallitasokIrasa(company, values)) {
        // CegBeallitasokIrasa has already shown its own warning, so no text is returned for a
        // second one.
        return CimFailure{QString(), CimMezo::None};
    }
    return std::nullopt;
}

QList<NyitoSor> NyitoEgyenlegOlvasas(const QSqlDatabase& company)
{
    QSqlQuery q = db::exec(company,
                           u"select id, megnevezes, pvagyb, nyitoegyenleg, buildno from penzintezet "
                           u"order by pvagyb, megnevezes"_s);
    QList<NyitoSor> rows;
    while (q.next()) {
        // The type is trimmed because saving compares it with exactly "P". The balance goes from
        // text straight to Money, with no floating-point step, and buildno is kept for the version
        // test at saving.
        rows.append({q.value(0).toInt(),
                     q.value(1).toString(),
                     q.value(2).toString().trimmed(),
                     common::Money::fromDecimalText(q.value(3).toString()),
                     q.value(4).toInt()});
    }
    return rows;
}

namespace {
const common::Money nyitoHatar = common::Money::forint(100000000000LL);
}

std::optional<common::Money> NyitoEgyenlegErtek(const QString& text, QString* refusal)
{
    const QString t = text.trimmed();
    auto refuse = [refusal](const QString& why) -> std::optional<common::Money> {
        if (refusal) {
            *refusal = why;
        }
        return std::nullopt;
    };
    // A blank field means a balance of zero, not an error.
    if (t.isEmpty()) {
        return common::Money();
    }
    // The limit counts the sign too: "99999999999" has 11 characters and passes, while
    // "-99999999999" has 12 and is refused.
    if (t.size() >= 12) {
        return refuse(u"A nyitó egyenleg legfeljebb 11 karakter lehet!"_s);
    }
    bool ok = false;
    const common::Money m = common::Money::fromDecimalText(t, &ok);
    if (!ok) {
        return refuse(u"A nyitó egyenleg csak számjegyeket és előjelet tartalmazhat!"_s);
    }
    if (m.abs() >= nyitoHatar) {
        return refuse(u"A nyitó egyenleg abszolút értékének 100 000 000 000 Ft alatt kell lennie!"_s);
    }
    return m;
}

common::Money NyitoEgyenlegOsszeg(const QList<NyitoSor>& rows)
{
    common::Money sum;
    for (const NyitoSor& r : rows) {
        sum += r.bevetel;
    }
    return sum;
}

NyitoMentesResult NyitoEgyenlegMentes(const QSqlDatabase& company, const QList<NyitoSor>& rows)
{
    // The result starts as not saved and with the caller's rows, so every early return gives the
    // typed balances back.
    NyitoMentesResult result;
    result.rows = rows;
    // The total is limited as well as the single amounts: two balances of 60 000 000 000 Ft each
    // pass alone, but together they reach 120 000 000 000 and are refused.
    if (NyitoEgyenlegOsszeg(rows).abs() >= nyitoHatar) {
        platform::messages().warning(u"A nyitó egyenlegek összege túl nagy!"_s);
        return result;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const NyitoSor& r = rows[i];
        // Compared in whole hundredths, the fractions beyond them cut off.
        if (r.pvagyb == u"P"_s && common::KeszpenzKerekites(r.bevetel).units() / 100 != r.bevetel.units() / 100
            && !platform::messages().yesNo(u"Kérdés"_s,
                                           u"Figyelem! \""_s + r.megnevezes
                                               + u"\" nevű pénztár nyitó egyenlege nincs 5 Ft-ra kerekítve!\r"
                                                 u"Biztos benne, hogy jól adta meg a nyitó egyenleget?"_s)) {
            result.focusRow = i;
            return result;
        }
    }
    try {
        // Asked only when there is at least one posting. It comes before the transaction is
        // opened, so none is held open while the program waits for an answer.
        if (db::exec(company, u"select id from konyveles limit 1"_s).next()
            && !platform::messages().yesNo(
                u"Kérdés"_s,
                u"Figyelem! A nyitó egyenleg módosításával az összes eddig rögzített pénzmozgás egyenlege meg fog "
                u"változni!\rBiztos benne, hogy módosítani szeretné a program első használatbavételekor érvényes "
                u"nyitó egyenleget?"_s)) {
            return result;
        }
        bool changed = false;
        {
            db::Transaction tx(company);
            for (const NyitoSor& r : rows) {
                // The update matches only while buildno is what it was at reading. If someone else
                // has saved or deleted the row, no row is affected, and that single miss prevents
                // the commit for all of them.
                QSqlQuery upd = db::exec(company,
                                         u"update penzintezet set nyitoegyenleg = ?, buildno = buildno + 1 "
                                         u"where id = ? and buildno = ?"_s,
                                         {r.bevetel.toDecimalText(), r.id, r.buildno});
                changed = changed || upd.numRowsAffected() == 0;
            }
            if (!changed) {
                tx.commit();
            }
        }
        if (changed) {
            platform::messages().warning(NyitoValtozott);
            // What remains keeps the balances typed for it, in the version that stands now.
            const QList<NyitoSor> current = NyitoEgyenlegOlvasas(company);
            QList<NyitoSor> kept;
            // Accounts deleted meanwhile drop out, and newly created ones are not added. With 5000
            // typed against buildno 3 and the database now at 4, the kept row has 5000 and 4, so a
            // second save can succeed.
            for (const NyitoSor& r : rows) {
                for (const NyitoSor& c : current) {
                    if (c.id == r.id) {
                        NyitoSor k = r;
                        k.megnevezes = c.megnevezes;
                        k.buildno = c.buildno;
                        kept << k;
                    }
                }
            }
            result.rows = kept;
            return result;
        }
    } catch (const db::DbError&) {
        // Also reached when reading the current rows after a conflict fails; the result then still
        // holds the rows as typed.
        platform::messages().warning(u"A nyitó egyenlegek elmentése nem sikerült! Próbálja újra!"_s);
        return result;
    }
    for (NyitoSor& r : result.rows) {
        // Follows the increment made by the update, so the same rows can be saved again without
        // being read anew.
        ++r.buildno;
    }
    result.saved = true;
    return result;
}

} // namespace core
