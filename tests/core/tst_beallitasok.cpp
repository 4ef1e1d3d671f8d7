/*
 * Tests the settings logic behind the program's forms against a temporary settings store and a
 * freshly made company database. Stored codes are turned into list indexes and back, panels are
 * saved as a whole, and address data and opening balances are checked before they are written.
 * Messages and questions go to a ScriptedMessages object that must exist before the call that
 * raises them; a test queues its answers there and then reads what was shown. Outcomes are mostly
 * confirmed by reading the database again, so a refused save must also leave the stored values as
 * they were.
 */
#include "backuppaths.h"
#include "beallitasok.h"
#include "companyfixture.h"
#include "hooks.h"
#include "scriptedmessages.h"
#include "settings/settings.h"
#include "tempsettings.h"

#include <QFile>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using common::Money;

// Qt Test runs each private slot as a test, except init, cleanup and the _data slots, which supply
// rows. init and cleanup surround each row as well, so every data row starts with its own company
// and settings.
class TestBeallitasok : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyControlOnce();
    void storedValuesShowTheirItems_data();
    void storedValuesShowTheirItems();
    void missingValuesGiveTheDefaults();
    void companyPanelIsOneTransaction();
    void userFileThatCannotBeWritten();
    void addressKeysReadBack();
    void addressChecks_data();
    void addressChecks();
    void onlineCheckOnlyForAChangedNumberWithTechnicalUser();
    void balanceTyping_data();
    void balanceTyping();
    void balanceQuestions();
    void balanceRowDeletedMeanwhileFailsOnce();

private:
    QSqlDatabase db() { return m_c->db(); }
    // Tells three cases apart: a missing row gives "(none)", a row holding SQL null gives "NULL",
    // and an empty stored value gives an empty string. Tests rely on this to tell "never written"
    // from "written as empty".
    QString setting(const QString& key)
    {
        const QVariant v = db::scalar(db(), u"select coalesce(ertek, 'NULL') from beallitasok where cim = ?"_s, {key});
        return v.isValid() ? v.toString() : u"(none)"_s;
    }
    // Reads the current rows and changes only the balances of the named ones, as a user editing
    // the table would. Rows not named keep the balance read from the database, and a name that
    // matches no row has no effect.
    QList<core::NyitoSor> rowsWith(const QList<QPair<QString, Money>>& balances)
    {
        QList<core::NyitoSor> rows = core::NyitoEgyenlegOlvasas(db());
        for (core::NyitoSor& r : rows) {
            for (const auto& [name, money] : balances) {
                if (r.megnevezes == name) {
                    r.bevetel = money;
                }
            }
        }
        return rows;
    }

    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<companyfixture::CheckedCompany> m_c;
};

// Runs before each test and each data row. The temporary settings are set up before the company is
// created and checked; a failure of the check here makes Qt Test skip the test body.
void TestBeallitasok::init()
{
    m_settings = std::make_unique<TempSettings>();
    m_c = std::make_unique<companyfixture::CheckedCompany>();
    ScriptedMessages msgs;
    QVERIFY(m_c->check());
}

void TestBeallitasok::cleanup()
{
    // The hook is global and may hold a lambda that refers to a local variable of a test. Qt Test
    // calls cleanup even after a failed QVERIFY has left the test early, so the hook cannot
    // outlive that variable into the next test.
    core::setValosAdoszamEllenorzes({});
    // Torn down in the reverse order of init: the company goes first, while the temporary settings
    // still exist.
    m_c.reset();
    m_settings.reset();
}

void TestBeallitasok::everyControlOnce()
{
    QStringList controls;
    for (const core::BeallitasKulcs& k : core::beallitasKulcsok()) {
        // beallitasKulcs finds an entry by its control name, so a name used twice would make that
        // lookup ambiguous.
        QVERIFY2(!controls.contains(k.control), qPrintable(k.control));
        controls << k.control;
        if (k.tipus == core::BeallitasTipus::Lista) {
            // Items and codes are parallel lists: the item at an index is stored as the code at
            // the same index, so a differing length would shift or lose a choice.
            QCOMPARE(k.items.size(), k.codes.size());
            // The default is a stored code of the list.
            QVERIFY2(k.codes.contains(k.defaultValue), qPrintable(k.key));
        }
    }
    QCOMPARE(core::panelKulcsai(u"AltBeall"_s).size(), 7);
    QCOMPARE(core::panelKulcsai(u"Szin"_s).size(), 10);
    // 32 items are indexes 0 to 31, and the item at index n stands for n days: index 31 reads "31
    // naponta".
    QCOMPARE(core::beallitasKulcs(u"MentesFigyelemCombo"_s)->items.size(), 32);
    QCOMPARE(core::beallitasKulcs(u"MentesFigyelemCombo"_s)->items.value(31), u"31 naponta"_s);
    QCOMPARE(core::kozteruletJellegek().size(), 171);
    QCOMPARE(core::kozteruletJellegek().first(), u"akna"_s);
    QCOMPARE(core::kozteruletJellegek().last(), u"zug"_s);
}

// Each row gives a control, the text found in storage and the index of the item to show. An index
// of -1 means that no item is selected. Unknown text is handled per control: some fall back to a
// certain item, while Combo45naposAFA shows nothing.
void TestBeallitasok::storedValuesShowTheirItems_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("index");

    QTest::newRow("45 days of reminder") << u"MentesFigyelemCombo"_s << u"45"_s << 0;
    QTest::newRow("7 days of reminder") << u"MentesFigyelemCombo"_s << u"7"_s << 7;
    QTest::newRow("4 files kept") << u"ComboAutMentesFajlok"_s << u"4"_s << 1;
    QTest::newRow("all files kept") << u"ComboAutMentesFajlok"_s << u"0"_s << 6;
    QTest::newRow("30 files kept") << u"ComboAutMentesFajlok"_s << u"30"_s << 5;
    QTest::newRow("x as backup mode") << u"ComboAutMentes"_s << u"x"_s << 1;
    QTest::newRow("x as VAT deferral") << u"Combo45naposAFA"_s << u"x"_s << -1;
    QTest::newRow("2 as VAT deferral") << u"Combo45naposAFA"_s << u"2"_s << -1;
    QTest::newRow("01 as VTSZ") << u"ComboVTSZ"_s << u"01"_s << 1;
    // The comparison is case sensitive: a small "p" is not the cash desk code and falls to item 0.
    QTest::newRow("anything but P is the bank") << u"BPCombo"_s << u"p"_s << 0;
    QTest::newRow("P is the cash desk") << u"BPCombo"_s << u"P"_s << 1;
    QTest::newRow("unknown rounding is automatic") << u"ComboKerekitesMod"_s << u"KEZI"_s << 2;
    QTest::newRow("empty date offer") << u"ComboTeljesitesAlap"_s << QString() << 0;
    QTest::newRow("unknown date offer") << u"ComboTeljesitesAlap"_s << u"MA"_s << 0;
    QTest::newRow("unknown numbering is at the end") << u"ComboKimSzlaFormatum"_s << u"x"_s << 1;
    QTest::newRow("unknown invoice date is delivery") << u"ComboSzamlaSzuresDatum"_s << u"x"_s << 1;
    QTest::newRow("unknown search is off") << u"ComboTorzsKereses"_s << u"AUTO+"_s << 0;
    QTest::newRow("unknown quick code is the name") << u"GyorskodCombo"_s << u"2"_s << 0;
    QTest::newRow("unknown duplex is off") << u"ComboDuplex"_s << u"3"_s << 0;
    QTest::newRow("unknown PDF mode is the first") << u"PDFCombo"_s << u"x"_s << 0;
    QTest::newRow("a box is ticked by 1 only") << u"CBKilepKerdes"_s << u"igen"_s << 0;
    QTest::newRow("a ticked box") << u"CBKilepKerdes"_s << u"1"_s << 1;
}

void TestBeallitasok::storedValuesShowTheirItems()
{
    QFETCH(QString, control);
    QFETCH(QString, stored);
    QFETCH(int, index);
    const core::BeallitasKulcs* k = core::beallitasKulcs(control);
    QVERIFY(k);
    QCOMPARE(core::BeallitasIndex(*k, stored), index);
    // An index of -1 has no code to go back to. For the others the round trip compares indexes,
    // not texts, because a fallback does not return the original text: "45" shows item 0, and
    // saving stores the code of item 0 instead.
    if (index >= 0) {
        // Saving the item shown stores its own code.
        QCOMPARE(core::BeallitasIndex(*k, core::BeallitasKod(*k, index)), index);
    }
}

void TestBeallitasok::missingValuesGiveTheDefaults()
{
    const core::BeallitasKulcs* bp = core::beallitasKulcs(u"BPCombo"_s);
    // Removing the row makes the read fall back to the key's default, which for this control is
    // item 1, the cash desk.
    db::exec(db(), u"delete from beallitasok where cim = ?"_s, {bp->key});
    QCOMPARE(core::BeallitasIndex(*bp, core::BeallitasOlvasas(db(), *bp)), 1);
    const core::BeallitasKulcs* files = core::beallitasKulcs(u"ComboAutMentesFajlok"_s);
    QCOMPARE(core::BeallitasOlvasas(db(), *files), u"5"_s);
    // This key is read from the user's settings file rather than the company table, although the
    // same function reads both. With nothing written it gave the default "5"; the value "14"
    // written here is then found as item 4.
    platform::Settings::write(true, u"Beállítások"_s, files->key, u"14"_s);
    QCOMPARE(core::BeallitasIndex(*files, core::BeallitasOlvasas(db(), *files)), 4);
    QCOMPARE(core::BeallitasOlvasas(db(), *core::beallitasKulcs(u"EditAutMentesHelye"_s)),
             core::automatamentesAlapUtvonal());
}

// Saves a list of key and value pairs that must be stored together or not at all. The message
// names the key that failed, not the first key of the list.
void TestBeallitasok::companyPanelIsOneTransaction()
{
    ScriptedMessages msgs;
    // The second value is too long for the column: the first is not stored either.
    QVERIFY(!core::CegBeallitasokIrasa(db(),
                                       {{u"VTSZ adatok rogzitese"_s, u"1"_s}, {u"Lista 1.sor"_s, QString(300, u'x')}}));
    QCOMPARE(setting(u"VTSZ adatok rogzitese"_s), u"(none)"_s);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].text, u"A beállítást (Lista 1.sor) nem sikerült elmenteni!"_s);
    // The same key twice in one save is not an error: the pairs are applied in order, so the later
    // "0" remains.
    QVERIFY(
        core::CegBeallitasokIrasa(db(), {{u"VTSZ adatok rogzitese"_s, u"1"_s}, {u"VTSZ adatok rogzitese"_s, u"0"_s}}));
    QCOMPARE(setting(u"VTSZ adatok rogzitese"_s), u"0"_s);
}

void TestBeallitasok::userFileThatCannotBeWritten()
{
    // A folder where the file's folder should be: nothing can be written there, not even by root.
    QFile blocker(m_settings->folder() + u"/tiltott"_s);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path runs through a regular file as if it were a folder, so the settings file cannot be
    // created.
    qputenv("STELVARODNIK_USER_INI", (blocker.fileName() + u"/Stelvarodnik.ini"_s).toLocal8Bit());
    ScriptedMessages msgs;
    QVERIFY(!core::FelhasznaloiBeallitasokIrasa(
        {{u"Beállítások"_s, u"Duplex"_s, u"1"_s}, {u"Beállítások"_s, u"Margó felső"_s, u"9"_s}}));
    // Two values were to be written but only one message appears, about the first: writing stops
    // at the first failure instead of complaining once per value.
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].text,
             u"A beállítás (Duplex) nem menthető, mert a beállításfájl ("_s + blocker.fileName()
                 + u"/Stelvarodnik.ini) nem írható!"_s);
    // Points the variable back to the writable file. The next save succeeds only because the path
    // is taken from the environment anew rather than kept from the failed attempt.
    qputenv("STELVARODNIK_USER_INI", m_settings->userIni().toLocal8Bit());
    QVERIFY(core::FelhasznaloiBeallitasokIrasa({{u"Beállítások"_s, u"Duplex"_s, u"1"_s}}));
    QCOMPARE(platform::Settings::read(true, u"Beállítások"_s, u"Duplex"_s, QString()), u"1"_s);
}

void TestBeallitasok::addressKeysReadBack()
{
    // Nothing is stored yet, so the fields come from defaults: the type is derived from the
    // company name, where "e.v." gives EV and "Alfa Kft." gives EGYEB, the country is Magyarország
    // and the postal address counts as identical.
    core::CimAdatok a = core::CimAdatokOlvasas(db(), u"Kovács Anna e.v."_s);
    QCOMPARE(a.CEGTIPUS, u"EV"_s);
    QCOMPARE(a.szekhely.value(0), u"Magyarország"_s);
    QVERIFY(a.levelezesiAzonos);
    QCOMPARE(core::CimAdatokOlvasas(db(), u"Alfa Kft."_s).CEGTIPUS, u"EGYEB"_s);

    a.CEGTIPUS = u"EGYEB"_s;
    a.CEG_ADOSZAM = u" 12345676-1-42 "_s;
    a.CEG_ADOAZONOSITO = u"84"_s; // hidden for "Egyéb": neither checked nor kept
    a.CEG_VEZETEKNEV = u"Kovács"_s;
    a.szekhely[1] = u"6720"_s;
    a.szekhely[2] = u"Sze\nged"_s;
    a.levelezesiAzonos = false;
    a.levelezesi[2] = u"Budapest"_s;
    a.lista1 = u"Kovács Anna e.v.\r\nSzeged"_s;
    // A result that tests false means the data was saved; otherwise it carries the text and field
    // of the failure. Saving also tidies the values: outer spaces are cut and a line break, even
    // "\r\n", becomes one space, as the reads below show.
    QVERIFY(!core::CimadatokMentes(db(), a, QString()));
    QCOMPARE(setting(u"CEGTIPUS"_s), u"EGYEB"_s);
    QCOMPARE(setting(u"CEG_ADOSZAM"_s), u"12345676-1-42"_s);
    // An empty string, not "(none)": a hidden field is written as empty, so an older value under
    // that key would not survive. The two-character "84" would have failed the length check for an
    // EV company.
    QCOMPARE(setting(u"CEG_ADOAZONOSITO"_s), QString());
    QCOMPARE(setting(u"CEG_VEZETEKNEV"_s), QString());
    QCOMPARE(setting(u"CEG_VAROS"_s), u"Sze ged"_s);
    QCOMPARE(setting(u"Levelezési cím azonos"_s), u"0"_s);
    QCOMPARE(setting(u"CEG_POSVAROS"_s), u"Budapest"_s);
    QCOMPARE(setting(u"Lista 1.sor"_s), u"Kovács Anna e.v. Szeged"_s);
    // A stored type wins over the name.
    QCOMPARE(core::CimAdatokOlvasas(db(), u"Kovács Anna e.v."_s).CEGTIPUS, u"EGYEB"_s);
}

// An empty text column means the save must succeed. The tax identifier needs 10 characters and the
// customs identifier 12, and both may be left empty: "HU123456789" has 11 and is refused,
// "HU1234567890" has 12 and passes.
void TestBeallitasok::addressChecks_data()
{
    QTest::addColumn<QString>("adoazonosito");
    QTest::addColumn<QString>("vam");
    QTest::addColumn<QString>("text");

    QTest::newRow("9-character tax identifier")
        << u"847123456"_s << QString() << u"Az adóazonosító jelnek 10 karakternek kell lennie!"_s;
    QTest::newRow("empty identifiers") << QString() << QString() << QString();
    QTest::newRow("11-character customs identifier")
        << u"8471234567"_s << u"HU123456789"_s
        << u"A vámazonosító számnak 12 karakternek kell lennie, de megadása nem kötelező!"_s;
    QTest::newRow("both full") << u"8471234567"_s << u"HU1234567890"_s << QString();
}

void TestBeallitasok::addressChecks()
{
    QFETCH(QString, adoazonosito);
    QFETCH(QString, vam);
    QFETCH(QString, text);
    // The "e.v." name makes the type EV, for which the identifiers are visible and therefore
    // checked.
    core::CimAdatok a = core::CimAdatokOlvasas(db(), u"Kovács Anna e.v."_s);
    a.CEG_ADOAZONOSITO = adoazonosito;
    a.CEG_VAMAZONOSITO = vam;
    const auto failure = core::CimadatokMentes(db(), a, QString());
    QCOMPARE(failure ? failure->text : QString(), text);
    // A refusal must leave the key unwritten. In the customs row the tax identifier itself is
    // valid, yet it is not stored either, because one bad field stops the whole save.
    QCOMPARE(setting(u"CEG_ADOAZONOSITO"_s), text.isEmpty() ? adoazonosito : u"(none)"_s);
}

void TestBeallitasok::onlineCheckOnlyForAChangedNumberWithTechnicalUser()
{
    QStringList asked;
    // Records each number asked about and refuses only a call with online set and silent and cut
    // both clear. Any other combination of flags would be accepted, and the expected failure below
    // would not come, so the flags are tested along with the call.
    core::setValosAdoszamEllenorzes([&](const QString& n, bool online, bool silent, bool cut) {
        asked << n;
        return !(online && !silent && !cut);
    });
    core::CimAdatok a = core::CimAdatokOlvasas(db(), u"Alfa Kft."_s);
    a.CEG_ADOSZAM = u"11111111-1-11"_s;
    // No technical user: saved without a check.
    QVERIFY(!core::CimadatokMentes(db(), a, QString()));
    QVERIFY(asked.isEmpty());
    db::exec(db(), u"insert into beallitasok (cim, ertek) values ('NAVONLINE-USER', 'techuser')"_s);
    // Unchanged: never checked.
    QVERIFY(!core::CimadatokMentes(db(), a, u"11111111-1-11"_s));
    QVERIFY(asked.isEmpty());
    a.CEG_ADOSZAM = u"22222222-2-22"_s;
    // The last argument is the number as it was before editing. It differs from the new one and a
    // technical user now exists, so the check runs exactly once and its refusal keeps the old
    // number stored.
    const auto failure = core::CimadatokMentes(db(), a, u"11111111-1-11"_s);
    QVERIFY(failure);
    QCOMPARE(failure->field, core::CimMezo::Adoszam);
    QCOMPARE(asked, QStringList{u"22222222-2-22"_s});
    QCOMPARE(setting(u"CEG_ADOSZAM"_s), u"11111111-1-11"_s);
    // Without the Online Invoice client the service counts as unreachable: accepted.
    core::setValosAdoszamEllenorzes({});
    QVERIFY(!core::CimadatokMentes(db(), a, u"11111111-1-11"_s));
    QCOMPARE(setting(u"CEG_ADOSZAM"_s), u"22222222-2-22"_s);
}

// Typed text is limited both in length, to 11 characters with the sign included, and in value, to
// less than 100 000 000 000. Thus "-12345678901" is refused for its 12 characters although its
// amount is within the limit.
void TestBeallitasok::balanceTyping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("forint");

    // The casts are needed because Qt Test requires the streamed type to match the column type
    // exactly; a plain int would not fit a qint64 column.
    QTest::newRow("empty is 0") << QString() << true << qint64(0);
    QTest::newRow("a balance") << u"1234"_s << true << qint64(1234);
    QTest::newRow("negative") << u"-25000"_s << true << qint64(-25000);
    QTest::newRow("11 digits, below the limit") << u"99999999999"_s << true << qint64(99999999999LL);
    QTest::newRow("12 characters") << u"-12345678901"_s << false << qint64(0);
    QTest::newRow("the limit itself") << u"100000000000"_s << false << qint64(0);
    QTest::newRow("a sign only") << u"-"_s << false << qint64(0);
}

void TestBeallitasok::balanceTyping()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(qint64, forint);
    QString refusal;
    const auto v = core::NyitoEgyenlegErtek(text, &refusal);
    QCOMPARE(bool(v), accepted);
    // The refusal text and the value exclude each other: a message is filled in exactly when no
    // value is returned.
    QCOMPARE(refusal.isEmpty(), accepted);
    if (v) {
        QCOMPARE(*v, Money::forint(forint));
    }
}

void TestBeallitasok::balanceQuestions()
{
    db::exec(db(), u"insert into penzintezet (megnevezes, pvagyb) values ('Kassza 2', 'P')"_s);
    const QList<core::NyitoSor> read = core::NyitoEgyenlegOlvasas(db());
    // The list is not in id order: the bank comes first although its id follows that of Pénztár.
    // Here the rows are Bank 0, Kassza 2 1 and Pénztár 2, which the focusRow check below depends
    // on.
    QCOMPARE(read.value(0).pvagyb, u"B"_s);
    {
        // A bank balance of 1 234 Ft asks nothing; a cash desk's does.
        ScriptedMessages msgs;
        // The answers are used up in order: yes for Kassza 2, no for Pénztár. Both amounts are off
        // the 5 Ft step, 1234 by 4 and 1233 by 3, so each cash desk raises its own question.
        msgs.answerYes();
        msgs.answerNo();
        const auto r = core::NyitoEgyenlegMentes(db(),
                                                 rowsWith({{u"Bank"_s, Money::forint(1234)},
                                                           {u"Kassza 2"_s, Money::forint(1234)},
                                                           {u"Pénztár"_s, Money::forint(1233)}}));
        QVERIFY(!r.saved);
        QCOMPARE(msgs.shown().size(), 2);
        QCOMPARE(msgs.shown()[0].text,
                 u"Figyelem! \"Kassza 2\" nevű pénztár nyitó egyenlege nincs 5 Ft-ra kerekítve!\r"
                 u"Biztos benne, hogy jól adta meg a nyitó egyenleget?"_s);
        // The row whose question was answered no gets the focus, so the user can correct it. The
        // yes given for Kassza 2 saves nothing by itself, as the count of 0 shows.
        QCOMPARE(r.focusRow, 2);
        QCOMPARE(companyfixture::count(db(), u"select count(*) from penzintezet where nyitoegyenleg <> 0"_s), 0);
    }
    {
        ScriptedMessages msgs;
        // Each balance is below the limit for one row, but the sum 60 000 000 000 + 40 000 000 000
        // reaches 100 000 000 000 and is refused.
        const auto r = core::NyitoEgyenlegMentes(
            db(), rowsWith({{u"Bank"_s, Money::forint(60000000000LL)}, {u"Pénztár"_s, Money::forint(40000000000LL)}}));
        QVERIFY(!r.saved);
        QCOMPARE(msgs.shown().value(0).text, u"A nyitó egyenlegek összege túl nagy!"_s);
    }
    {
        ScriptedMessages msgs;
        // No question is expected: the fraction is allowed for a bank, and 1235 is a multiple of
        // 5. In the result Kassza 2 also has buildno 1, although its balance stayed 0.
        const auto r = core::NyitoEgyenlegMentes(
            db(), rowsWith({{u"Bank"_s, Money::fromDecimalText(u"1234.5"_s)}, {u"Pénztár"_s, Money::forint(1235)}}));
        QVERIFY(r.saved);
        QVERIFY(msgs.shown().isEmpty());
        QCOMPARE(
            companyfixture::lines(db(), u"select megnevezes, nyitoegyenleg, buildno from penzintezet order by id"_s),
            (QStringList{u"Pénztár|1235.0000|1"_s, u"Bank|1234.5000|1"_s, u"Kassza 2|0.0000|1"_s}));
    }
    // With a booking in the ledger, saving opening balances needs a confirmation first, even if
    // the rows are passed back just as they were read. Answering no leaves the save undone.
    db::exec(db(),
             u"insert into konyveles (tipus, datum, bizonylatszam, megnevezes, penzintezetid, pvagyb, bvagyk) "
             u"values ('K', '2026-01-05', 'P-1', 'Nyitás', 1, 'P', 'B')"_s);
    {
        ScriptedMessages msgs;
        msgs.answerNo();
        QVERIFY(!core::NyitoEgyenlegMentes(db(), core::NyitoEgyenlegOlvasas(db())).saved);
        QVERIFY(msgs.shown().value(0).text.startsWith(u"Figyelem! A nyitó egyenleg módosításával"_s));
    }
}

void TestBeallitasok::balanceRowDeletedMeanwhileFailsOnce()
{
    db::exec(db(), u"insert into penzintezet (megnevezes, pvagyb) values ('Kassza 2', 'P')"_s);
    QList<core::NyitoSor> rows = rowsWith({{u"Pénztár"_s, Money::forint(500)}, {u"Kassza 2"_s, Money::forint(700)}});
    // The row is deleted over a second connection after the list was read, as another user might
    // do, so the list still holds a row that no longer exists. Both amounts are multiples of 5,
    // which keeps the rounding question out of this test.
    db::exec(m_c->database().connect(u"masik"_s), u"delete from penzintezet where megnevezes = 'Kassza 2'"_s);
    ScriptedMessages msgs;
    auto r = core::NyitoEgyenlegMentes(db(), rows);
    QVERIFY(!r.saved);
    QCOMPARE(msgs.shown().value(0).text, core::NyitoValtozott);
    // The failed save hands back a fresh list without the deleted row, two rows instead of three,
    // while nothing is stored, not even the 500 for the row that still exists.
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(companyfixture::count(db(), u"select count(*) from penzintezet where nyitoegyenleg <> 0"_s), 0);
    // The second save stores what remains, with the balance typed for it.
    r = core::NyitoEgyenlegMentes(db(), r.rows);
    QVERIFY(r.saved);
    QCOMPARE(
        companyfixture::lines(db(), u"select megnevezes, nyitoegyenleg from penzintezet where nyitoegyenleg <> 0"_s),
        QStringList{u"Pénztár|500.0000"_s});
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestBeallitasok)
#include "tst_beallitasok.moc"
