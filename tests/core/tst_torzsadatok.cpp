/*
 * Tests the editing of the master data tables: reading a record, checking and saving it, and
 * deleting it with its refusals. Each test gets a new company database, finds a category by its
 * caption and passes it with a TorzsRekord to the core functions, which answer with an optional
 * failure (text and field) and the saved ID. Most tests then read the table back by SQL, since a
 * refused change must leave it as it was. A second connection named "masik" plays another user,
 * who changes rows between two steps or cuts the first connection.
 */
#include "afacase.h"
#include "companyfixture.h"
#include "hooks.h"
#include "scriptedmessages.h"
#include "torzsadatok.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Lets the enum travel in a QVariant, which the data column "field" and its QFETCH rely on.
Q_DECLARE_METATYPE(core::TorzsMezo)

namespace {

const core::TorzsKategoria& kategoria(const QString& caption)
{
    const core::TorzsKategoria* k = core::torzsKategoria(caption);
    if (!k) {
        // A mistyped caption ends the run with its name, so the null pointer is not dereferenced
        // below.
        qFatal("no category %s", qPrintable(caption));
    }
    return *k;
}

// Connects the exemption causes of the onlineinvoice functions to the core, which reaches them
// through these setters. The third needs a lambda because AfaCaseFeltolt fills a list passed to
// it, while the core expects the list as a return value.
void registerCauses()
{
    core::setGetAfaCaseReasonID(&onlineinvoice::GetAfaCaseReasonID);
    core::setGetAfaCaseReason(&onlineinvoice::GetAfaCaseReason);
    core::setAfaCaseFeltolt([] {
        QStringList items;
        onlineinvoice::AfaCaseFeltolt(items);
        return items;
    });
}

} // namespace

class TestTorzsadatok : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void categoriesNameOnlyFixedTables();
    void deleteRefusals_data();
    void deleteRefusals();
    void deleteOfARowGoneMeanwhile();
    void vatKeyRules_data();
    void vatKeyRules();
    void causeStoredOnlyWhereItApplies_data();
    void causeStoredOnlyWhereItApplies();
    void causeTexts();
    void namesPerTable_data();
    void namesPerTable();
    void defaultsPerKind();
    void referencedVatKeyKeepsRateAndFlags();
    void twoUsersOnOneRow();
    void nameTakenMeanwhile();
    void lostConnectionStoresNothing();

private:
    QSqlDatabase db() { return m_c->db(); }
    QString row(const QString& sql, const QVariantList& values = {})
    {
        // Gives the first line of the result with its fields joined by a bar and a null written as
        // NULL, for example "13|T" or "0|NULL". No row gives an empty string.
        return companyfixture::lines(db(), sql).value(0) + (values.isEmpty() ? QString() : QString());
    }
    int count(const QString& sql, const QVariantList& values = {}) { return companyfixture::count(db(), sql, values); }

    std::unique_ptr<companyfixture::CheckedCompany> m_c;
};

void TestTorzsadatok::init()
{
    // The company has to pass its check before the tests use its tables. ScriptedMessages is in
    // place first, so that a message during the check does not wait for an answer.
    m_c = std::make_unique<companyfixture::CheckedCompany>();
    ScriptedMessages msgs;
    QVERIFY(m_c->check());
    registerCauses();
}

void TestTorzsadatok::cleanup()
{
    m_c.reset();
}

void TestTorzsadatok::categoriesNameOnlyFixedTables()
{
    QStringList captions;
    for (const core::TorzsKategoria& k : core::torzsKategoriak()) {
        captions << k.caption;
        // Every category's statement runs as it stands.
        QVERIFY(db::exec(db(), k.select()).isActive());
    }
    // The order counts here as well as the names, since the lists are compared item by item.
    QCOMPARE(captions,
             (QStringList{
                 u"Bank"_s, u"Pénztár"_s, u"ÁFA kulcs"_s, u"Fizetési mód"_s, u"Csoportosítás"_s, u"Irányítószám"_s}));
    // The name of a right is the category's prefix plus the action. The cash desk takes its prefix
    // from the table it shares with the banks, hence PENZINTEZET and not its caption.
    QCOMPARE(kategoria(u"ÁFA kulcs"_s).jogNev() + u"_TOROL"_s, u"AFAKULCS_TOROL"_s);
    QCOMPARE(kategoria(u"Pénztár"_s).jogNev() + u"_UJ"_s, u"PENZINTEZET_UJ"_s);
    // Banks and cash desks share one table and are told apart by pvagyb. The category's statement
    // must return the rows marked 'P' and leave out the banks.
    QCOMPARE(count(u"select count(*) from ("_s + kategoria(u"Pénztár"_s).select() + u") x"_s),
             count(u"select count(*) from penzintezet where pvagyb = 'P'"_s));
}

// Deleting is checked twice, before the user is asked and again at the delete itself, and the two
// may answer differently. An empty text means that there is no objection at that stage.
void TestTorzsadatok::deleteRefusals_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("beforeQuestion");
    QTest::addColumn<QString>("atDelete");

    const QString dflt = u"Alapértelmezettnek kijelölt tétel biztonsági okokból nem törölhető!\r"
                         u"Amennyiben mindenképp szeretné törölni ezt a tételt, úgy szüntesse meg az "
                         u"alapértelmezett kijelölést!"_s;
    const QString last = u"Ez a tétel nem törölhető, mert legalább 1 tételnek kell szerepelnie ebben a törzsben!"_s;
    const QString ref = u"Ez a tétel nem törölhető, mert a rendszerben hivatkozás történik rá!"_s;
    const QString nyito = u"Ez a tétel nem törölhető, mert a Beállításoknál adott meg hozzátartozó nyitóegyenleget!"_s;

    QTest::newRow("the default VAT key") << u"ÁFA kulcs"_s << QStringList() << 1 << dflt << dflt;
    // The default mark is removed first, because otherwise the refusal for defaults would answer.
    // The bank in the same table does not help: at least one row must remain per kind.
    QTest::newRow("the only cash desk, though a bank exists")
        << u"Pénztár"_s << QStringList{u"update penzintezet set alapertelmezett = null where id = 1"_s} << 1 << last
        << last;
    QTest::newRow("one of two cash desks, unused")
        << u"Pénztár"_s
        << QStringList{u"insert into penzintezet (id, megnevezes, pvagyb) values (10, 'Kassza 2', 'P')"_s} << 10
        << QString() << QString();
    // The opening balance of 1500 is noticed at the delete and not before the question, so the
    // user is asked first and refused afterwards.
    QTest::newRow("a cash desk with an opening balance")
        << u"Pénztár"_s
        << QStringList{u"insert into penzintezet (id, megnevezes, pvagyb, nyitoegyenleg) "
                       u"values (10, 'Kassza 2', 'P', 1500)"_s}
        << 10 << QString() << nyito;
    // The titles that use key 3 are deleted first, so that the invoice line is the one reference
    // left and must be enough for a refusal.
    QTest::newRow("a VAT key used by an invoice line only")
        << u"ÁFA kulcs"_s
        << QStringList{u"delete from jogcimek where afakod = 3"_s,
                       u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod) values (1, 1, 1, 3)"_s}
        << 3 << QString() << ref;
    // The group is referred to through the column csoport1 of a posting line, which has to be
    // searched as well.
    QTest::newRow("a group used by a posting line")
        << u"Csoportosítás"_s
        << QStringList{u"insert into csoportok (id, tipus, megnevezes) values (50, 'C1', 'Bolt')"_s,
                       u"insert into konyvelestetel (fejid, jogcimkod, oszlopid, afakod, csoport1) "
                       u"values (1, 1, 1, 1, 50)"_s}
        << 50 << QString() << ref;
    // The setup leaves a single postal code, and it may go: the rule that one row must remain does
    // not hold for this table.
    QTest::newRow("the last postal code")
        << u"Irányítószám"_s
        << QStringList{u"delete from irsz"_s, u"insert into irsz (id, irsz, varos) values (70, '6720', 'Szeged')"_s}
        << 70 << QString() << QString();
}

void TestTorzsadatok::deleteRefusals()
{
    QFETCH(QString, category);
    QFETCH(QStringList, setup);
    QFETCH(int, id);
    QFETCH(QString, beforeQuestion);
    QFETCH(QString, atDelete);
    for (const QString& s : setup) {
        db::exec(db(), s);
    }
    const core::TorzsKategoria& k = kategoria(category);
    // Counted after the setup, whose statements change the number of rows themselves. A successful
    // delete must then lower it by exactly one, and a refused one must leave it alone.
    const int before = count(u"select count(*) from "_s + k.sqlTable());
    QCOMPARE(core::TorzsTorlesElozetes(db(), k, id), beforeQuestion);
    QCOMPARE(core::TorzsTorles(db(), k, id), atDelete);
    QCOMPARE(count(u"select count(*) from "_s + k.sqlTable()), atDelete.isEmpty() ? before - 1 : before);
}

void TestTorzsadatok::deleteOfARowGoneMeanwhile()
{
    const core::TorzsKategoria& k = kategoria(u"Csoportosítás"_s);
    db::exec(db(), u"insert into csoportok (id, tipus, megnevezes) values (60, 'C1', 'Raktár')"_s);
    QCOMPARE(core::TorzsTorlesElozetes(db(), k, 60), QString());
    // Another user deletes it between the question and the delete.
    db::exec(m_c->database().connect(u"masik"_s), u"delete from csoportok where id = 60"_s);
    // The row was there for the first check and is gone now. The delete must report that instead
    // of counting zero deleted rows as a success.
    QCOMPARE(core::TorzsTorles(db(), k, 60), core::TorzsToroltek);
    // A row that became the default meanwhile stays, and says why.
    db::exec(db(), u"insert into csoportok (id, tipus, megnevezes) values (61, 'C1', 'Iroda')"_s);
    db::exec(m_c->database().connect(u"masik"_s), u"update csoportok set alapertelmezett = 'T' where id = 61"_s);
    QVERIFY(core::TorzsTorles(db(), k, 61).startsWith(u"Alapértelmezettnek kijelölt tétel"_s));
    QCOMPARE(count(u"select count(*) from csoportok where id = 61"_s), 1);
}

// A row is a record that must be refused, with the expected text and the field it concerns. The
// asked column marks the case where a question is put and answered with No. The other values are
// chosen so that a single rule is broken.
void TestTorzsadatok::vatKeyRules_data()
{
    QTest::addColumn<QString>("hosszunev");
    QTest::addColumn<QString>("rovidnev");
    QTest::addColumn<double>("kulcs");
    QTest::addColumn<bool>("fordafa");
    QTest::addColumn<bool>("bruttositas");
    QTest::addColumn<int>("cause");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("text");
    QTest::addColumn<core::TorzsMezo>("field");

    using M = core::TorzsMezo;
    // Blanks and a line break alone count as no name.
    QTest::newRow("no name") << u" \n "_s << u"X"_s << 10.0 << false << false << 0 << false
                             << u"Kérem, adja meg az ÁFA kulcs nevét!"_s << M::Nev;
    QTest::newRow("no short name") << u"Tíz"_s << QString() << 10.0 << false << false << 0 << false
                                   << u"Kérem, adja meg az ÁFA kulcs rövidített nevét!"_s << M::RovidNev;
    // Cause 13 is a reverse-charge cause and fits the flag, so the gross-up is the one thing
    // wrong.
    QTest::newRow("gross-up with reverse charge")
        << u"Tíz"_s << u"X"_s << 10.0 << true << true << 13 << false
        << u"A fordított ÁFA esetén az ÁFA bruttósítás jelleg nem lehet bekapcsolva!"_s << M::Bruttositas;
    // Cause 2 is given so that the question about a missing cause at 0 % does not come first.
    QTest::newRow("gross-up at 0 %") << u"Tíz"_s << u"X"_s << 0.0 << false << true << 2 << false
                                     << u"ÁFA bruttósítás jelleg esetén az ÁFA kulcs nem lehet 0%-os!"_s << M::Kulcs;
    // The failure has an empty text because the user has already seen the question. The field
    // still tells where to go on.
    QTest::newRow("0 % without a cause, answered No")
        << u"Tíz"_s << u"X"_s << 0.0 << false << false << 0 << true << QString() << M::NavCase;
    // Causes and the flag must agree in both directions. Here cause 2 is no reverse-charge cause
    // although the flag is set, and in the next row cause 9 is one while the flag is not.
    QTest::newRow("reverse charge with a cause that is none")
        << u"Tíz"_s << u"X"_s << 27.0 << true << false << 2 << false
        << u"A kiválaszott adómentességi ok, nem fordított adózásra vonatkozik!"_s << M::NavCase;
    QTest::newRow("0 % with a reverse-charge cause, not reverse charge")
        << u"Tíz"_s << u"X"_s << 0.0 << false << false << 9 << false
        << u"A kiválaszott adómentességi ok fordított adózásra vonatkozik, de a Fordított ÁFA szerinti ÁFA kulcs "
           u"nincs bejelölve!"_s
        << M::NavCase;
    // The name differs from a stored one in letter case alone, so names must be compared without
    // regard to case. The short name in the next row is checked the same way.
    QTest::newRow("a name taken, in other letter case")
        << u"27%-OS áfa"_s << u"X"_s << 10.0 << false << false << 0 << false
        << u"Ilyen nevű ÁFA kulcs már szerepel a nyilvántartásban!"_s << M::Nev;
    QTest::newRow("a short name taken") << u"Tíz"_s << u"maa"_s << 10.0 << false << false << 0 << false
                                        << u"Ilyen nevű rövidítés már szerepel a nyilvántartásban!"_s << M::RovidNev;
}

void TestTorzsadatok::vatKeyRules()
{
    QFETCH(QString, hosszunev);
    QFETCH(QString, rovidnev);
    QFETCH(double, kulcs);
    QFETCH(bool, fordafa);
    QFETCH(bool, bruttositas);
    QFETCH(int, cause);
    QFETCH(bool, asked);
    QFETCH(QString, text);
    QFETCH(core::TorzsMezo, field);

    ScriptedMessages msgs;
    if (asked) {
        // The answer is laid in before the save, because the question is put while TorzsAdatmentes
        // runs.
        msgs.answerNo();
    }
    // The record gets no ID, so the save treats it as a new row, and an unchanged count proves the
    // refusal.
    core::TorzsRekord r;
    r.HOSSZUNEV = hosszunev;
    r.ROVIDNEV = rovidnev;
    r.KULCS = kulcs;
    r.FORDAFA = fordafa;
    r.BRUTTOSITAS = bruttositas;
    r.NAVCASEID = cause;
    const int before = count(u"select count(*) from afakulcs"_s);
    // Collects the fields the save asks to have focused. This happens where a question was
    // answered with No; in the other cases the field is read from the failure.
    QList<core::TorzsMezo> focused;
    const core::TorzsMentesResult res =
        core::TorzsAdatmentes(db(), kategoria(u"ÁFA kulcs"_s), r, [&](core::TorzsMezo f) { focused << f; });
    // Has to come before the lines that read through the optional, as QVERIFY leaves the test when
    // there is no failure.
    QVERIFY(res.failure);
    QCOMPARE(res.failure->text, text);
    QCOMPARE(res.failure->field, field);
    QCOMPARE(res.mentettId, 0);
    QCOMPARE(count(u"select count(*) from afakulcs"_s), before);
    if (asked) {
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.shown()[0].caption, u"Figyelem"_s);
        QVERIFY(msgs.shown()[0].text.startsWith(u"Figyelem! Nem adta meg az adómentesség okát"_s));
        QCOMPARE(focused, QList<core::TorzsMezo>{core::TorzsMezo::NavCase});
    } else {
        QVERIFY(msgs.shown().isEmpty());
    }
}

void TestTorzsadatok::causeStoredOnlyWhereItApplies_data()
{
    QTest::addColumn<double>("kulcs");
    QTest::addColumn<bool>("fordafa");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("stored");

    // The stored column is "cause|flag", with the flag as T or NULL. FAD is cause 13, so this row
    // gives "13|T".
    QTest::newRow("reverse charge, FAD") << 0.0 << true << u"Belföldi fordított adózás (FAD)"_s << u"13|T"_s;
    // Neither the rate nor the flag calls for a cause, so the chosen one is dropped and 0 is
    // stored without a complaint.
    QTest::newRow("27 % drops a chosen cause") << 27.0 << false << u"Tárgyi adómentes"_s << u"0|NULL"_s;
    QTest::newRow("0 % with its cause") << 0.0 << false << u"Tárgyi adómentes"_s << u"2|NULL"_s;
}

void TestTorzsadatok::causeStoredOnlyWhereItApplies()
{
    QFETCH(double, kulcs);
    QFETCH(bool, fordafa);
    QFETCH(QString, item);
    QFETCH(QString, stored);
    // The cause is looked up by its text, so a text that is not in the list would test something
    // else. This stops the row early.
    QVERIFY(core::AfaCaseLista().contains(item));
    core::TorzsRekord r;
    r.HOSSZUNEV = u"Új kulcs"_s;
    r.ROVIDNEV = u"ÚK"_s;
    r.KULCS = kulcs;
    r.FORDAFA = fordafa;
    r.NAVCASEID = core::AfaCaseAzonosito(item);
    ScriptedMessages msgs;
    const auto res = core::TorzsAdatmentes(db(), kategoria(u"ÁFA kulcs"_s), r);
    // The conditional keeps the failure's text from being read when the save went well.
    QVERIFY2(!res.failure, qPrintable(res.failure ? res.failure->text : QString()));
    QCOMPARE(row(u"select navcaseid, fordafa from afakulcs where id = "_s + QString::number(res.mentettId)), stored);
    // The cause is shown under the same condition that lets it be stored: a rate of 0 or reverse
    // charge. At 27 % without the flag it is hidden.
    QCOMPARE(core::AfaCaseLathato(kulcs, fordafa), kulcs == 0 || fordafa);
}

void TestTorzsadatok::causeTexts()
{
    const QStringList list = core::AfaCaseLista();
    // The first entry stands for no cause and belongs to number 0. Numbers without an entry fall
    // back to the same text, as cause 8 shows below.
    QCOMPARE(list.value(0), u"<Nincs megadva>"_s);
    QCOMPARE(core::AfaCaseSzoveg(0), u"<Nincs megadva>"_s);
    QCOMPARE(core::AfaCaseSzoveg(2), u"Tárgyi adómentes"_s);
    // 13 and 19 are listed with their full texts.
    QCOMPARE(core::AfaCaseSzoveg(13), u"Belföldi fordított adózás (FAD)"_s);
    QVERIFY(list.contains(core::AfaCaseSzoveg(19)));
    // Cause 8 is not offered.
    QCOMPARE(core::AfaCaseSzoveg(8), u"<Nincs megadva>"_s);
    // Text to number and back must return the same text, or a saved cause would show up as another
    // one. The first entry is left out because it is no cause.
    for (const QString& item : list.mid(1)) {
        QCOMPARE(core::AfaCaseSzoveg(core::AfaCaseAzonosito(item)), item);
    }
    // The reverse-charge causes are no unbroken range: 10 and 13 belong to them and 12 does not,
    // so a comparison by limits would be wrong.
    QVERIFY(core::ForditottAdozasiOk(9) && core::ForditottAdozasiOk(10) && core::ForditottAdozasiOk(13));
    QVERIFY(!core::ForditottAdozasiOk(12) && !core::ForditottAdozasiOk(0));
}

void TestTorzsadatok::namesPerTable_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    // Banks and cash desks live in one table, so a name must be unique across both kinds, again
    // without regard to case.
    QTest::newRow("a bank named like the cash desk")
        << u"Bank"_s << u"PÉNZTÁR"_s
        << u"Ilyen nevű pénzmozgás hely (bank vagy pénztár) már szerepel a nyilvántartásban!"_s;
    QTest::newRow("an empty cash desk name") << u"Pénztár"_s << u"  "_s << u"Kérem, adja meg a megnevezést!"_s;
    QTest::newRow("a payment method taken")
        << u"Fizetési mód"_s << u"Bankkártya"_s << u"Ilyen nevű fizetési mód már szerepel a nyilvántartásban!"_s;
    QTest::newRow("an empty payment method")
        << u"Fizetési mód"_s << QString() << u"Kérem, adja meg a fizetési mód nevét!"_s;
    QTest::newRow("an empty group") << u"Csoportosítás"_s << u"\r\n"_s << u"Kérem, adja meg a csoport nevét!"_s;
    // The outer blanks go and the line break becomes a blank, so " OTP\nBank " is stored as "OTP
    // Bank". The empty text column marks the row that must be saved.
    QTest::newRow("a new bank, line breaks become blanks") << u"Bank"_s << u" OTP\nBank "_s << QString();
}

void TestTorzsadatok::namesPerTable()
{
    QFETCH(QString, category);
    QFETCH(QString, name);
    QFETCH(QString, text);
    core::TorzsRekord r;
    r.MEGNEVEZES = name;
    const auto res = core::TorzsAdatmentes(db(), kategoria(category), r);
    QCOMPARE(res.failure ? res.failure->text : QString(), text);
    if (text.isEmpty()) {
        // Also checks that the category set the kind: a row saved under Bank gets 'B' without the
        // record saying so.
        QCOMPARE(row(u"select megnevezes, pvagyb from penzintezet where id = "_s + QString::number(res.mentettId)),
                 u"OTP Bank|B"_s);
    }
}

void TestTorzsadatok::defaultsPerKind()
{
    core::TorzsRekord kassza;
    kassza.MEGNEVEZES = u"Kassza 2"_s;
    kassza.ALAPERTELMEZETT = true;
    const auto res = core::TorzsAdatmentes(db(), kategoria(u"Pénztár"_s), kassza);
    QVERIFY(!res.failure);
    // The default mark is kept per kind. The new cash desk takes it from the former default cash
    // desk, while bank 2 keeps its own, so two rows carry the mark.
    QCOMPARE(
        companyfixture::lines(db(), u"select id, pvagyb from penzintezet where alapertelmezett = 'T' order by id"_s),
        (QStringList{u"2|B"_s, QString::number(res.mentettId) + u"|P"_s}));

    auto fizmod = core::TorzsRekordOlvasas(db(), kategoria(u"Fizetési mód"_s), 4);
    QVERIFY(fizmod);
    fizmod->ALAPERTELMEZETT = true;
    fizmod->ESEDEKESSEG = 31;
    fizmod->KP = true;
    // The build number as read. A save raises it by one, which is how a later save can tell that
    // the row has changed since it was read.
    const int build = fizmod->BUILDNO;
    QVERIFY(!core::TorzsAdatmentes(db(), kategoria(u"Fizetési mód"_s), *fizmod).failure);
    // Selecting by the default mark and getting one row shows that the payment method which had it
    // before has lost it.
    QCOMPARE(
        companyfixture::lines(db(), u"select id, esedekesseg, kp, buildno from fizmod where alapertelmezett = 'T'"_s),
        QStringList{u"4|31|T|"_s + QString::number(build + 1)});
}

// A VAT key in use may be renamed, but its rate and its two flags are fixed, since the rows that
// refer to it were made with them. Each refused change is taken back before the next, so that one
// rule at a time gives the answer.
void TestTorzsadatok::referencedVatKeyKeepsRateAndFlags()
{
    // The seeded titles use the 27 % key.
    QVERIFY(count(u"select count(*) from jogcimek where afakod = 1"_s) > 0);
    const core::TorzsKategoria& k = kategoria(u"ÁFA kulcs"_s);
    auto r = core::TorzsRekordOlvasas(db(), k, 1);
    QVERIFY(r);
    r->KULCS = 25;
    auto res = core::TorzsAdatmentes(db(), k, *r);
    QCOMPARE(res.failure->text,
             u"Az ÁFA kulcs százaléka nem módosítható, mert a rendszerben hivatkozás történik rá!"_s);
    r->KULCS = 27;
    r->BRUTTOSITAS = true;
    res = core::TorzsAdatmentes(db(), k, *r);
    QCOMPARE(res.failure->text,
             u"Az ÁFA bruttósítás szerinti jelleg nem változtatható meg, mert a rendszerben hivatkozás történik rá!"_s);
    r->BRUTTOSITAS = false;
    r->FORDAFA = true;
    // The cause is set together with the flag. Without it the check for a matching cause could
    // refuse the record before the reference is looked at.
    r->NAVCASEID = 13;
    res = core::TorzsAdatmentes(db(), k, *r);
    QCOMPARE(res.failure->text,
             u"A fordított ÁFA szerinti jelleg nem változtatható meg, mert a rendszerben hivatkozás történik rá!"_s);
    r->FORDAFA = false;
    r->NAVCASEID = 0;
    r->HOSSZUNEV = u"Általános 27%"_s;
    res = core::TorzsAdatmentes(db(), k, *r);
    QVERIFY(!res.failure);
    QCOMPARE(row(u"select hosszunev, kulcs from afakulcs where id = 1"_s), u"Általános 27%|27"_s);
}

// Both users read the same row before either saves. The first save wins, and the second is refused
// because its record is out of date, so it cannot overwrite the other user's name unnoticed.
void TestTorzsadatok::twoUsersOnOneRow()
{
    const core::TorzsKategoria& k = kategoria(u"Fizetési mód"_s);
    auto mine = core::TorzsRekordOlvasas(db(), k, 3);
    const QSqlDatabase other = m_c->database().connect(u"masik"_s);
    auto theirs = core::TorzsRekordOlvasas(other, k, 3);
    theirs->MEGNEVEZES = u"Utalás 15"_s;
    QVERIFY(!core::TorzsAdatmentes(other, k, *theirs).failure);

    mine->MEGNEVEZES = u"Átutalás 15 napra"_s;
    auto res = core::TorzsAdatmentes(db(), k, *mine);
    QCOMPARE(res.failure->text, core::TorzsMentesModositottak);
    QCOMPARE(row(u"select megnevezes from fizmod where id = 3"_s), u"Utalás 15"_s);

    db::exec(other, u"delete from fizmod where id = 3"_s);
    // The same outdated record is saved once more, now with the row gone. The answer must differ
    // from the one for a changed row, and the save must not insert the row again.
    res = core::TorzsAdatmentes(db(), k, *mine);
    QCOMPARE(res.failure->text, core::TorzsMentesToroltek);
    QVERIFY(!core::TorzsRekordOlvasas(db(), k, 3));
}

void TestTorzsadatok::nameTakenMeanwhile()
{
    // Another user takes the name between the check and the insert: the unique key answers.
    db::execText(db(),
                 u"create function masik_felhasznalo() returns trigger language plpgsql as $$ begin "
                 u"if pg_trigger_depth() = 1 then "
                 u"insert into afakulcs (hosszunev, rovidnev, kulcs) values (new.hosszunev, 'MF', 10); "
                 u"end if; return new; end $$"_s);
    db::execText(db(),
                 u"create trigger masik before insert on afakulcs for each row execute function masik_felhasznalo()"_s);
    const int before = count(u"select count(*) from afakulcs"_s);
    core::TorzsRekord r;
    r.HOSSZUNEV = u"Tíz százalék"_s;
    r.ROVIDNEV = u"10"_s;
    r.KULCS = 10;
    const auto res = core::TorzsAdatmentes(db(), kategoria(u"ÁFA kulcs"_s), r);
    QVERIFY(res.failure);
    // The unique key's error must reach the user as the same text and field as the ordinary check,
    // and not as a database message.
    QCOMPARE(res.failure->text, u"Ilyen nevű ÁFA kulcs már szerepel a nyilvántartásban!"_s);
    QCOMPARE(res.failure->field, core::TorzsMezo::Nev);
    QCOMPARE(res.mentettId, 0);
    // Rolled back, the other user's row with it (it was made inside the same statement).
    QCOMPARE(count(u"select count(*) from afakulcs"_s), before);
}

void TestTorzsadatok::lostConnectionStoresNothing()
{
    const QSqlDatabase other = m_c->database().connect(u"masik"_s);
    // The process ID has to be asked for while the connection still lives. The other connection
    // then ends that process, so the save meets a dead connection.
    const int pid = db::scalar(db(), u"select pg_backend_pid()"_s).toInt();
    db::exec(other, u"select pg_terminate_backend(?)"_s, {pid});
    core::TorzsRekord r;
    r.MEGNEVEZES = u"Raktár"_s;
    const auto res = core::TorzsAdatmentes(db(), kategoria(u"Csoportosítás"_s), r);
    QVERIFY(res.failure);
    QCOMPARE(res.failure->text, core::TorzsMentesHiba);
    QCOMPARE(res.mentettId, 0);
    // Counted through the other connection, because the first one was cut.
    QCOMPARE(companyfixture::count(other, u"select count(*) from csoportok where megnevezes = 'Raktár'"_s), 0);
}

QTEST_GUILESS_MAIN(TestTorzsadatok)
#include "tst_torzsadatok.moc"
