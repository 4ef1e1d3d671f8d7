/*
 * Checks, against a real database, the rules for opening, pre-filling, saving and listing
 * partners. Qt Test runs init before and cleanup after each test function, once per data row, so a
 * case works on its own PartnerFixture in m_f and must add the partners it needs. A typical case
 * stores partners through the fixture, calls the functions of the invoices namespace on the
 * fixture's connection, then compares the returned struct and the stored row. Questions and
 * warnings are caught by a ScriptedMessages object, whose answer must be queued before the call
 * that asks. Slots ending in _data only fill the table that the slot of the same name fetches
 * from.
 */
#include "common/settings.h"
#include "hooks.h"
#include "partnerek.h"
#include "partnerfixture.h"
#include "partnerszerkrules.h"
#include "scriptedmessages.h"

#include <QTest>

using namespace Qt::StringLiterals;
using invoices::PartnerAdatok;
using invoices::PartnerField;

class TestPartnerszerkRules : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void duplicateNumbers_data();
    void duplicateNumbers();
    void duplicateQuestionDecidesTheSave();
    void duplicateCheckErrorStoresNothing();
    void nameRequiredAndTextsNormalised();
    void changeNeedsTheRight();
    void changeRefusedAfterAnotherSession_data();
    void changeRefusedAfterAnotherSession();
    void changeStoredAndSavedAgain();
    void townFromPostalCode_data();
    void townFromPostalCode();
    void postalCodeFromTown();
    void prefillPerOpener_data();
    void prefillPerOpener();
    void openingReads();
    void partnerList();

private:
    // Sets the name and the two numbers only. The other fields keep the defaults of PartnerAdatok,
    // so whatever else appears in a stored row comes from the save itself.
    PartnerAdatok named(const QString& name, const QString& adoszam = QString(), const QString& eu = QString())
    {
        PartnerAdatok p;
        p.SZLANEV = name;
        p.ADOSZAM = adoszam;
        p.EUADOSZAM = eu;
        return p;
    }
    // The second value is the company and the third the user, here 1 and 1. changeNeedsTheRight
    // builds its own environment instead, because it denies a right to user 5 in company 7.
    invoices::PartnerMentoKornyezet admin() { return {m_f->rendszer(), 1, 1}; }

    // Owned by this class: created in init, deleted in cleanup, null between two cases.
    PartnerFixture* m_f = nullptr;
};

void TestPartnerszerkRules::init()
{
    m_f = new PartnerFixture;
    QVERIFY(m_f->checked());
}

void TestPartnerszerkRules::cleanup()
{
    // The hook lives outside the fixture, and prefillPerOpener sets it to a lambda that refers to
    // its local variables. Clearing it here works even when a failed check has left the test
    // early; otherwise a later case could call into variables that no longer exist.
    core::setAdoszambolCimkitoltes({});
    delete m_f;
    m_f = nullptr;
}

// The expected value is 0 for no duplicate, 1 for a match on the tax number and 2 for a match on
// the community number. The rows run against one stored partner with 12345678-1-42 and HU12345678.
// They pin down that outer blanks are ignored and the case of the community number does not
// matter, while a tax number without its dashes counts as a different one.
void TestPartnerszerkRules::duplicateNumbers_data()
{
    QTest::addColumn<QString>("adoszam");
    QTest::addColumn<QString>("eu");
    QTest::addColumn<bool>("skipOwn");
    QTest::addColumn<int>("vart");

    QTest::newRow("same tax number") << u"12345678-1-42"_s << QString() << false << 1;
    QTest::newRow("blanks around it") << u"  12345678-1-42 "_s << QString() << false << 1;
    QTest::newRow("without its dashes") << u"12345678142"_s << QString() << false << 0;
    QTest::newRow("community number in other case") << QString() << u"hu12345678"_s << false << 2;
    QTest::newRow("tax number wins over community") << u"12345678-1-42"_s << u"HU12345678"_s << false << 1;
    QTest::newRow("only the community number matches") << u"99999999-1-42"_s << u"HU12345678"_s << false << 2;
    QTest::newRow("private person") << u"-"_s << QString() << false << 0;
    QTest::newRow("dashes only") << u"---"_s << u" - "_s << false << 0;
    QTest::newRow("nothing given") << QString() << QString() << false << 0;
    QTest::newRow("the partner itself") << u"12345678-1-42"_s << u"HU12345678"_s << true << 0;
    QTest::newRow("unknown number") << u"11111111-1-11"_s << QString() << false << 0;
}

void TestPartnerszerkRules::duplicateNumbers()
{
    QFETCH(QString, adoszam);
    QFETCH(QString, eu);
    QFETCH(bool, skipOwn);
    QFETCH(int, vart);

    // The id is needed for the row that skips the partner itself; the other rows pass 0, which
    // excludes nobody.
    const int own = m_f->addPartner(u"Első Kft."_s, u"12345678-1-42"_s, u"HU12345678"_s);
    // This partner makes the "private person" row meaningful: a stored "-" really exists, so a
    // plain comparison of the texts would report a duplicate.
    m_f->addPartner(u"Magánszemély"_s, u"-"_s);
    QCOMPARE(invoices::AdoszamDuplikacio(m_f->db(), adoszam, eu, skipOwn ? own : 0), vart);
}

// Walks one save through both answers. "No" must store nothing and name the field to return to;
// "Yes" must store a second partner with the same number. The same is then tried for the community
// number and for a private person.
void TestPartnerszerkRules::duplicateQuestionDecidesTheSave()
{
    m_f->addPartner(u"Első Kft."_s, u"12345678-1-42"_s, u"HU12345678"_s);
    m_f->addPartner(u"Magánszemély"_s, u"-"_s);
    ScriptedMessages msgs;

    PartnerAdatok p = named(u"Második Kft."_s, u"12345678-1-42"_s);
    // Queued before the save, because the question is asked and answered inside PartnerAdatmentes.
    msgs.answerNo();
    // The window focuses the box before the question about it.
    QList<std::pair<PartnerField, qsizetype>> focused;
    // The callback notes how many messages had been shown when it was called. The 0 expected below
    // therefore proves that the focus moved before the question appeared, not after it.
    invoices::PartnerSaveResult r = invoices::PartnerAdatmentes(m_f->db(), p, 0, admin(), [&](PartnerField f) {
        focused.append({f, msgs.shown().size()});
    });
    QCOMPARE(focused.size(), 1);
    QCOMPARE(focused[0].first, PartnerField::Adoszam);
    QCOMPARE(focused[0].second, 0);
    QCOMPARE(r.mentettId, 0);
    // Checked first because the lines below dereference failure.
    QVERIFY(r.failure);
    QCOMPARE(r.failure->text, QString()); // "Nem" needs no warning
    QCOMPARE(r.failure->field, PartnerField::Adoszam);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].caption, u"Figyelem"_s);
    QCOMPARE(msgs.shown()[0].text,
             u"Már létezik ilyen adószámmal (12345678-1-42) felrögzített partner!\nBiztosan folytatja?"_s);
    QCOMPARE(m_f->count(u"szlanev = ?"_s, {u"Második Kft."_s}), 0);

    msgs.answerYes();
    // The same data without a focus callback, which is optional. After "Yes" two rows carry the
    // number, the first partner's and this one.
    r = invoices::PartnerAdatmentes(m_f->db(), p, 0, admin());
    QVERIFY(r.mentettId > 0);
    QCOMPARE(m_f->count(u"adoszam = ?"_s, {u"12345678-1-42"_s}), 2);

    // texts() is compared as a whole list below, so the messages of the earlier saves have to go
    // first.
    msgs.clear();
    PartnerAdatok eu = named(u"Harmadik Kft."_s, QString(), u"HU12345678"_s);
    msgs.answerNo();
    r = invoices::PartnerAdatmentes(m_f->db(), eu, 0, admin());
    QCOMPARE(r.failure->field, PartnerField::EuAdoszam);
    QCOMPARE(msgs.texts(),
             QStringList{u"Már létezik ilyen EU adószámmal (HU12345678) felrögzített partner!\nBiztosan folytatja?"_s});

    // A private person's "-" is never a duplicate: no question is asked.
    msgs.clear();
    PartnerAdatok private2 = named(u"Másik magánszemély"_s, u"-"_s);
    QVERIFY(invoices::PartnerAdatmentes(m_f->db(), private2, 0, admin()).mentettId > 0);
    QVERIFY(msgs.shown().isEmpty());
}

// Calls the duplicate check twice under a restricted role: directly, where the database error must
// surface as an exception, and through the save, which must turn it into a failure with the
// general error text.
void TestPartnerszerkRules::duplicateCheckErrorStoresNothing()
{
    // A role that may add partners but not read their tax numbers: the duplicate check
    // fails while the insert would go through.
    const QString role = testserver::uniqueName(u"partnerjog"_s);
    db::execText(m_f->db(), u"create role "_s + role + u" nologin"_s);
    // Only id and szlanev are readable, so a query on the tax numbers is refused. The insert and
    // sequence rights are granted so that a save which ignored the failed check would leave a row,
    // and the count of 0 below would catch it.
    db::execText(m_f->db(),
                 u"grant select (id, szlanev) on ugyfel to "_s + role + u"; grant insert on ugyfel to "_s + role
                     + u"; grant usage on all sequences in schema public to "_s + role);
    db::execText(m_f->db(), u"set role "_s + role);

    PartnerAdatok p = named(u"Új Kft."_s, u"12345678-1-42"_s);
    bool threw = false;
    // Shows that the check itself raises the error. Without this, the failed save below could have
    // some other cause.
    try {
        invoices::AdoszamDuplikacio(m_f->db(), p.ADOSZAM, p.EUADOSZAM, 0);
    } catch (const db::DbError&) {
        threw = true;
    }
    QVERIFY(threw);

    const invoices::PartnerSaveResult r = invoices::PartnerAdatmentes(m_f->db(), p, 0, admin());
    // Done before the comparisons, since a failing one leaves the function at once. The role must
    // also be given up before it can be dropped, as PostgreSQL does not drop the current user.
    db::execText(m_f->db(), u"reset role"_s);
    QCOMPARE(r.mentettId, 0);
    QVERIFY(r.failure);
    QCOMPARE(r.failure->text, invoices::MentesiHiba);
    QCOMPARE(m_f->count(), 0);

    // Removes the grants first: a role that still holds privileges cannot be dropped.
    db::execText(m_f->db(), u"drop owned by "_s + role);
    db::execText(m_f->db(), u"drop role "_s + role);
}

void TestPartnerszerkRules::nameRequiredAndTextsNormalised()
{
    ScriptedMessages msgs;
    // A name made only of blanks and line breaks counts as missing.
    PartnerAdatok blank = named(u"  \r\n "_s);
    invoices::PartnerSaveResult r = invoices::PartnerAdatmentes(m_f->db(), blank, 0, admin());
    QCOMPARE(r.mentettId, 0);
    QCOMPARE(r.failure->text, u"Kérem, adja meg a partner nevét!"_s);
    QCOMPARE(r.failure->field, PartnerField::Nev);
    QCOMPARE(m_f->count(), 0);

    // In one-line fields the outer blanks go and a line break inside becomes one space, so "
    // Kovács\r\nés Társa " is stored as "Kovács és Társa". The note keeps both its line break and
    // its trailing blank.
    PartnerAdatok p = named(u" Kovács\r\nés Társa "_s, u" 12345678-1-42 "_s);
    p.SZLAVAROS = u"\nSzeged "_s;
    p.MEGJEGYZES = u"első sor\r\nmásodik sor "_s;
    p.TIPUS = u"S"_s;
    r = invoices::PartnerAdatmentes(m_f->db(), p, 0, admin());
    QVERIFY(r.mentettId > 0);
    // The fields of row() are name, country, postal code, town, address, tax number, community
    // number, note, type and buildno. A new partner starts with buildno 0.
    QCOMPARE(m_f->row(r.mentettId), u"Kovács és Társa|||Szeged||12345678-1-42||első sor\r\nmásodik sor |S|0"_s);

    // With no type given, the column must hold NULL and not an empty text.
    PartnerAdatok general = named(u"Általános Bt."_s);
    r = invoices::PartnerAdatmentes(m_f->db(), general, 0, admin());
    QVERIFY(m_f->row(r.mentettId).endsWith(u"|NULL|0"_s));
}

// Opening a partner works without the right to modify; the refusal comes only when a change to an
// existing partner is saved. The denial holds for one user in one company.
void TestPartnerszerkRules::changeNeedsTheRight()
{
    const int id = m_f->addPartner(u"Első Kft."_s);
    m_f->deny(7, 5, u"PARTNER_MODOSIT"_s);
    // Taken before the attempt, so the later comparison covers all the columns that row() shows,
    // not just the name.
    const QString before = m_f->row(id);
    ScriptedMessages msgs;

    invoices::PartnerEditorStart s = invoices::partnerEditorStart(m_f->db(), id, 0, {});
    QVERIFY(s.refusal.isEmpty()); // viewing is the opener's right
    s.adatok.SZLANEV = u"Átnevezett Kft."_s;
    const invoices::PartnerMentoKornyezet viewer{m_f->rendszer(), 7, 5};
    const invoices::PartnerSaveResult r = invoices::PartnerAdatmentes(m_f->db(), s.adatok, id, viewer);
    QCOMPARE(r.mentettId, 0);
    QCOMPARE(msgs.texts(), QStringList{u"Nincs jogosultsága ehhez a funkcióhoz!"_s});
    QCOMPARE(m_f->row(id), before);

    // The same user in another company, and a new partner, need no such right.
    QVERIFY(invoices::PartnerAdatmentes(m_f->db(), s.adatok, id, {m_f->rendszer(), 8, 5}).mentettId == id);
    PartnerAdatok fresh = named(u"Új Bt."_s);
    QVERIFY(invoices::PartnerAdatmentes(m_f->db(), fresh, 0, viewer).mentettId > 0);
}

// Each row gives the statement the other session runs, the message the save must then return, and
// how many partners are left afterwards. The update raises buildno as a real save does, which lets
// the late save tell that its copy is outdated.
void TestPartnerszerkRules::changeRefusedAfterAnotherSession_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("vart");
    QTest::addColumn<int>("rows");

    QTest::newRow("saved meanwhile")
        << u"update ugyfel set szlacim = 'Másik utca 2.', buildno = buildno + 1 where id = ?"_s
        << u"Az ügyfél adatait egy másik felhasználó módosította, így a mentés nem lehetséges!"_s << 1;
    QTest::newRow("deleted meanwhile")
        << u"delete from ugyfel where id = ?"_s
        << u"Az ügyfél adatait egy másik felhasználó kitörölte, így a mentés nem lehetséges!"_s << 0;
}

void TestPartnerszerkRules::changeRefusedAfterAnotherSession()
{
    QFETCH(QString, other);
    QFETCH(QString, vart);
    QFETCH(int, rows);

    const int id = m_f->addPartner(u"Első Kft."_s);
    ScriptedMessages msgs;
    // The order matters: the partner is read here, changed by the second connection, and saved
    // only then, so the data in s is stale by the time of the save.
    invoices::PartnerEditorStart s = invoices::partnerEditorStart(m_f->db(), id, 0, {});
    s.adatok.SZLANEV = u"Átnevezett Kft."_s;

    const QSqlDatabase second = m_f->database().connect(u"partner_second"_s);
    db::exec(second, other, {id});
    // Read after the other session's statement. The final comparison with it shows that the
    // refused save neither overwrote the change nor brought a deleted partner back.
    const QString theirs = m_f->row(id);

    const invoices::PartnerSaveResult r = invoices::PartnerAdatmentes(m_f->db(), s.adatok, id, admin());
    QCOMPARE(r.mentettId, 0);
    QVERIFY(r.failure);
    QCOMPARE(r.failure->text, vart);
    QCOMPARE(m_f->count(), rows);
    QCOMPARE(m_f->row(id), theirs);
    // Nothing of the refused save is left open on the connection.
    QCOMPARE(db::scalar(m_f->db(), u"select count(*) from ugyfel where szlanev = 'Átnevezett Kft.'"_s).toInt(), 0);
    // PostgreSQL assigns a transaction id only once a transaction writes. Null here means that the
    // refused save left no writing transaction open on this connection.
    QVERIFY(db::scalar(m_f->db(), u"select txid_current_if_assigned() is null"_s).toBool());
}

// Saves twice from one opened editor. The second save uses the same struct, so it succeeds only if
// the first has not made that struct look outdated.
void TestPartnerszerkRules::changeStoredAndSavedAgain()
{
    const int id = m_f->addPartner(u"Első Kft."_s, u"12345678-1-42"_s);
    ScriptedMessages msgs;
    invoices::PartnerEditorStart s = invoices::partnerEditorStart(m_f->db(), id, 0, {});
    s.adatok.SZLACIM = u"Új utca 3."_s;
    QCOMPARE(invoices::PartnerAdatmentes(m_f->db(), s.adatok, id, admin()).mentettId, id);
    s.adatok.TIPUS = u"V"_s;
    // Its own tax number is no duplicate, and its own save no conflict.
    QCOMPARE(invoices::PartnerAdatmentes(m_f->db(), s.adatok, id, admin()).mentettId, id);
    QCOMPARE(m_f->row(id), u"Első Kft.||1011|Budapest|Új utca 3.|12345678-1-42|||V|2"_s);
    QVERIFY(msgs.shown().isEmpty());
}

// irsz is the code now in the box, belepeskor the code when the box was entered, and orszag the
// partner's country. A town is expected only if the code has changed, is known and the country is
// Hungarian or empty: going from 1011 to 2000 gives Szentendre, while 2000 to 2000 leaves the town
// alone.
void TestPartnerszerkRules::townFromPostalCode_data()
{
    QTest::addColumn<QString>("irsz");
    QTest::addColumn<QString>("belepeskor");
    QTest::addColumn<QString>("orszag");
    QTest::addColumn<QString>("vart"); // "-": the town stays

    QTest::newRow("1011 in Budapest") << u"1011"_s << QString() << u"Magyarország"_s << u"Budapest"_s;
    QTest::newRow("empty country is Hungary") << u"1011"_s << QString() << QString() << u"Budapest"_s;
    QTest::newRow("a code of the seed") << u"2000"_s << u"1011"_s << u"HUNGARY"_s << u"Szentendre"_s;
    QTest::newRow("Szeged") << u"6720"_s << QString() << QString() << u"Szeged"_s;
    QTest::newRow("unchanged code") << u"2000"_s << u"2000"_s << QString() << u"-"_s;
    QTest::newRow("foreign partner") << u"1011"_s << QString() << u"Ausztria"_s << u"-"_s;
    QTest::newRow("unknown code") << u"9999"_s << QString() << QString() << u"-"_s;
    QTest::newRow("blank code") << u"  "_s << u"1011"_s << QString() << u"-"_s;
}

void TestPartnerszerkRules::townFromPostalCode()
{
    QFETCH(QString, irsz);
    QFETCH(QString, belepeskor);
    QFETCH(QString, orszag);
    QFETCH(QString, vart);

    // With no partner stored, a town that is found cannot have been copied from another partner's
    // address.
    QVERIFY(m_f->count() == 0);
    const std::optional<QString> town = invoices::VarosIrszAlapjan(m_f->db(), irsz, belepeskor, orszag);
    QCOMPARE(town.value_or(u"-"_s), vart);
}

// The reverse lookup; the last argument is the postal code already present. The "-" fallback
// separates "leave the code alone" from a returned empty text.
void TestPartnerszerkRules::postalCodeFromTown()
{
    QCOMPARE(invoices::IrszVarosAlapjan(m_f->db(), u"Szentendre"_s, QString()).value_or(u"-"_s), u"2000"_s);
    // An unknown town returns an empty code, not a missing value. The filled code and the blank
    // town below return no value at all.
    QCOMPARE(invoices::IrszVarosAlapjan(m_f->db(), u"Nincsilyen"_s, QString()).value_or(u"-"_s), QString());
    QCOMPARE(invoices::IrszVarosAlapjan(m_f->db(), u"Szentendre"_s, u"2001"_s).value_or(u"-"_s), u"-"_s);
    QCOMPARE(invoices::IrszVarosAlapjan(m_f->db(), u" "_s, QString()).value_or(u"-"_s), u"-"_s);
}

// Each opener reads only its own hints. The rows also fill hints that belong to other openers,
// such as a search text for an invoice, to show that they are ignored.
void TestPartnerszerkRules::prefillPerOpener_data()
{
    QTest::addColumn<QString>("hivoForm");
    QTest::addColumn<bool>("vevo");
    QTest::addColumn<bool>("szallito");
    QTest::addColumn<QString>("kereso");
    QTest::addColumn<QString>("szamlaTipus");
    QTest::addColumn<QString>("konyvelesTipus");
    QTest::addColumn<QString>("partnerSzoveg");
    QTest::addColumn<QString>("vatStatus");
    // Name, country, postal code, town, address, tax number, community number, type.
    QTest::addColumn<QString>("vart");
    QTest::addColumn<bool>("nevElotoltve");

    const QString hu = u"Magyarország"_s;
    // The search text is trimmed and each word capitalised to become the name. The filter on
    // customers alone gives type V; the suppliers' filter gives S, and both or neither leave the
    // type empty.
    QTest::newRow("register, only customers, search text")
        << u"PartnernyilvForm"_s << true << false << u"  kovács és társa kft "_s << QString() << QString() << QString()
        << QString() << u"Kovács És Társa Kft|"_s + hu + u"||||||V"_s << true;
    QTest::newRow("register, only suppliers")
        << u"PartnernyilvForm"_s << false << true << QString() << QString() << QString() << QString() << QString()
        << u"|"_s + hu + u"||||||S"_s << false;
    QTest::newRow("register, both kinds") << u"PartnernyilvForm"_s << true << true << QString() << QString()
                                          << QString() << u"x"_s << QString() << u"|"_s + hu + u"||||||"_s << false;
    QTest::newRow("register, neither kind")
        << u"PartnernyilvForm"_s << false << false << QString() << QString() << QString() << QString() << QString()
        << u"|"_s + hu + u"||||||"_s << false;
    // The name comes from the invoice's partner box and not from the search text "keresett". An
    // invoice type of K gives partner type V, and B gives S.
    QTest::newRow("outgoing invoice with a typed name")
        << u"SzamlaRogzitForm"_s << true << true << u"keresett"_s << u"K"_s << QString() << u"Vevő Bt."_s << QString()
        << u"Vevő Bt.|"_s + hu + u"||||||V"_s << true;
    QTest::newRow("incoming invoice, blank partner box")
        << u"SzamlaRogzitForm"_s << true << true << QString() << u"B"_s << QString() << u"  "_s << QString()
        << u"|"_s + hu + u"||||||S"_s << false;
    // A private person gets "-" as tax number and the default country. The downloaded address and
    // number, which the test supplies here too, must not be taken over.
    QTest::newRow("take-over, private person")
        << u"SzamlaRogzitForm-szlaimportmode"_s << true << true << QString() << u"B"_s << QString() << u"Kiss Péter"_s
        << u"PRIVATE_PERSON"_s << u"Kiss Péter|"_s + hu + u"||||-||S"_s << true;
    // For a community number the downloaded ATU123 goes into the community field; for a third
    // state, in the next row, it goes into the tax number field. Both take over the Austrian
    // address.
    QTest::newRow("take-over, community number")
        << u"SzamlaRogzitForm-szlaimportmode"_s << true << true << QString() << u"K"_s << QString() << u"Wien GmbH"_s
        << u"COMMUNITYVATNUMBER"_s << u"Wien GmbH|Ausztria|1010|Wien|Ring 1.||ATU123|V"_s << true;
    QTest::newRow("take-over, third state")
        << u"SzamlaRogzitForm-szlaimportmode"_s << true << true << QString() << u"B"_s << QString() << u"Belgrad doo"_s
        << u"THIRDSTATETAXID"_s << u"Belgrad doo|Ausztria|1010|Wien|Ring 1.|ATU123||S"_s << true;
    QTest::newRow("take-over, domestic with the online fill")
        << u"SzamlaRogzitForm-szlaimportmode"_s << true << true << QString() << u"B"_s << QString() << u"Szállító"_s
        << u"DOMESTIC"_s << u"Online Adózó Kft.|Magyarország|6720|Szeged|Kárász utca 1.|12345676-2-06||S"_s << false;
    QTest::newRow("posting entry, settlement of an outgoing invoice")
        << u"KonyvelesRogzitForm"_s << true << true << QString() << QString() << u"V"_s << u"Nagy Kft."_s << QString()
        << u"Nagy Kft.|"_s + hu + u"||||||V"_s << true;
    QTest::newRow("posting entry, other item")
        << u"KonyvelesRogzitForm"_s << true << true << QString() << QString() << QString() << QString() << QString()
        << u"|"_s + hu + u"||||||"_s << false;
    // An opener with no rule of its own gets just the default country, although the search text,
    // both types and the partner text are filled.
    QTest::newRow("data sheet of a list") << u"PenzforgListaForm"_s << true << false << u"x"_s << u"K"_s << u"V"_s
                                          << u"x"_s << QString() << u"|"_s + hu + u"||||||"_s << false;
}

void TestPartnerszerkRules::prefillPerOpener()
{
    QFETCH(QString, hivoForm);
    QFETCH(bool, vevo);
    QFETCH(bool, szallito);
    QFETCH(QString, kereso);
    QFETCH(QString, szamlaTipus);
    QFETCH(QString, konyvelesTipus);
    QFETCH(QString, partnerSzoveg);
    QFETCH(QString, vatStatus);
    QFETCH(QString, vart);
    QFETCH(bool, nevElotoltve);

    // The online client's stand-in answers for one taxpayer only, as the service does.
    int lookups = 0;
    // Captures by reference, so it must not outlive this function; cleanup removes it. A QVERIFY
    // that fails in here leaves only the lambda, but still marks the test as failed.
    core::setAdoszambolCimkitoltes([&](QString& result,
                                       QString& adoszam,
                                       QString& nev,
                                       QString& orszag,
                                       QString& irsz,
                                       QString& varos,
                                       QString& cim,
                                       const QString& caption,
                                       bool force) {
        ++lookups;
        QVERIFY(caption.isEmpty());
        QVERIFY(force);
        // "0" stands for no answer and is replaced by "1" only for the one known number.
        result = u"0"_s;
        if (adoszam == u"12345676"_s) {
            result = u"1"_s;
            adoszam = u"12345676-2-06"_s;
            if (nev.isEmpty()) {
                nev = u"Online Adózó Kft."_s;
            }
            // The address is filled as a whole or not at all, so a partly given one is never mixed
            // with the service's.
            if (irsz.isEmpty() && varos.isEmpty() && cim.isEmpty()) {
                orszag = u"Magyarország"_s;
                irsz = u"6720"_s;
                varos = u"Szeged"_s;
                cim = u"Kárász utca 1."_s;
            }
        }
    });

    invoices::PartnerHivo h;
    h.HivoForm = hivoForm;
    h.vevoSzures = vevo;
    h.szallitoSzures = szallito;
    h.keresoSzoveg = kereso;
    h.SzamlaTipus = szamlaTipus;
    h.konyvelesPartnerTipus = konyvelesTipus;
    h.partnerSzoveg = partnerSzoveg;
    h.letoltott = {vatStatus,
                   vatStatus == u"DOMESTIC"_s ? u"12345676"_s : u"ATU123"_s,
                   u"Ausztria"_s,
                   u"1010"_s,
                   u"Wien"_s,
                   u"Ring 1."_s};
    // The first 0 asks for a new partner, the second says that there is none to copy.
    const invoices::PartnerEditorStart s = invoices::partnerEditorStart(m_f->db(), 0, 0, h);
    QVERIFY(s.refusal.isEmpty());
    QCOMPARE(s.caption, u"Új partner rögzítése"_s);
    const PartnerAdatok& p = s.adatok;
    const QString got =
        QStringList{p.SZLANEV, p.SZLAORSZAG, p.SZLAIRSZ, p.SZLAVAROS, p.SZLACIM, p.ADOSZAM, p.EUADOSZAM, p.TIPUS}.join(
            u'|');
    QCOMPARE(got, vart);
    QCOMPARE(s.elotoltes.nevElotoltve, nevElotoltve);
    // The online lookup may run only for a domestic partner, and then exactly once.
    QCOMPARE(lookups, vatStatus == u"DOMESTIC"_s ? 1 : 0);
}

// Covers what the editor reads when it opens: an existing partner, one that is gone, a copy, and a
// copy whose source is gone.
void TestPartnerszerkRules::openingReads()
{
    // The last argument, "T", is what the editor reads back as rejtett.
    const int hidden = m_f->addPartner(u"Rejtett Kft."_s, u"12345678-1-42"_s, u"HU12345678"_s, u"S"_s, u"T"_s);
    db::exec(m_f->db(), u"update ugyfel set megjegyzes = 'sor1\nsor2', buildno = 4 where id = ?"_s, {hidden});

    invoices::PartnerEditorStart s = invoices::partnerEditorStart(m_f->db(), hidden, 0, {});
    QCOMPARE(s.caption, u"Partner adatainak módosítása"_s);
    QVERIFY(s.adatok.rejtett);
    QCOMPARE(s.adatok.TIPUS, u"S"_s);
    QCOMPARE(s.adatok.BUILDNO, 4);
    QCOMPARE(s.adatok.MEGJEGYZES, u"sor1\nsor2"_s);

    // An id that no stored partner has, which stands for one deleted since the list was shown.
    s = invoices::partnerEditorStart(m_f->db(), hidden + 100, 0, {});
    QCOMPARE(s.refusal, u"Az ügyfelet egy másik felhasználó törölte a rendszerből!"_s);

    // A copy is a new partner with the source's data, visible and of version 0.
    invoices::PartnerHivo register_;
    register_.HivoForm = u"PartnernyilvForm"_s;
    register_.keresoSzoveg = u"keresett"_s;
    // The opener's search text is set as well, but the name of the copied partner must win over
    // it.
    s = invoices::partnerEditorStart(m_f->db(), 0, hidden, register_);
    QCOMPARE(s.caption, u"Új partner rögzítése"_s);
    QCOMPARE(s.MasolandoID, hidden);
    QCOMPARE(s.adatok.SZLANEV, u"Rejtett Kft."_s);
    QCOMPARE(s.adatok.SZLAIRSZ, u"1011"_s);
    QCOMPARE(s.adatok.TIPUS, u"S"_s);
    QVERIFY(!s.adatok.rejtett);
    QCOMPARE(s.adatok.BUILDNO, 0);

    // A copy source that is gone gives a pre-filled new partner, in the company's country.
    QVERIFY(common::CegBeallitasIr(m_f->db(), u"Alapértelmezett ország"_s, u"Ausztria"_s));
    s = invoices::partnerEditorStart(m_f->db(), 0, hidden + 100, register_);
    QCOMPARE(s.MasolandoID, 0);
    QCOMPARE(s.adatok.SZLANEV, u"Keresett"_s);
    QCOMPARE(s.adatok.SZLAORSZAG, u"Ausztria"_s);
}

// Four partners are stored, one for each case of the filter: customer, supplier, no type and
// hidden.
void TestPartnerszerkRules::partnerList()
{
    m_f->addPartner(u"Cecil Bt."_s, QString(), QString(), u"V"_s);
    m_f->addPartner(u"Ádám Kft."_s, QString(), QString(), u"S"_s);
    m_f->addPartner(u"Béla Általános"_s);
    m_f->addPartner(u"Aladár Rejtett"_s, QString(), QString(), u"V"_s, u"T"_s);
    // Loads the list for one kind and joins the name with the calculated address, so a single
    // comparison checks both the selection and the order.
    auto names = [&](const QString& kind) {
        QSqlQuery q(m_f->db());
        invoices::PartnerListaBetoltes(q, m_f->db(), kind);
        QStringList out;
        while (q.next()) {
            out << q.value(u"szlanev"_s).toString() + u'|' + q.value(u"calccim"_s).toString();
        }
        return out;
    };
    // A partner without a type belongs to both kinds, so Béla appears beside the customer Cecil.
    // Aladár is of type V too but hidden, and is left out.
    QCOMPARE(names(u"V"_s),
             (QStringList{u"Béla Általános|1011 Budapest Fő utca 1."_s, u"Cecil Bt.|1011 Budapest Fő utca 1."_s}));
    // The kind is trimmed before use: " S " finds Ádám and Béla. With no kind given, the three
    // visible partners are listed.
    QCOMPARE(names(u" S "_s).size(), 2);
    QCOMPARE(names(QString()).size(), 3);
    QCOMPARE(names(QString()).first().section(u'|', 0, 0), u"Ádám Kft."_s); // Hungarian order: Á with A
}

// Runs without a GUI application, so the code under test must not open a real window; messages go
// through ScriptedMessages. The moc file is included below because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPartnerszerkRules)
#include "tst_partnerszerkrules.moc"
