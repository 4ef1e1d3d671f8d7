/*
 * Qt Test suite that drives one settings dialog through its widgets and checks field limits,
 * warnings, lookups and what is stored. One company database serves the whole run; initTestCase()
 * connects it, and init() deletes the stored "ÁFA bevallás" settings so that tests don't see each
 * other's results. A typical test opens a form, lets fill() act out the user's steps, presses F10,
 * and then reads the database through setting() instead of trusting the form. ScriptedMessages
 * collects the message texts, so a test can compare what was shown or prove that nothing was.
 */
#include "abevfeladasbeall.h"
#include "abevfeladasbeallrules.h"
#include "common/settings.h"
#include "companyfixture.h"
#include "scriptedmessages.h"
#include "typing.h"
#include "windowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

class TestAbevFeladasBeall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase() once before the tests, init() before each test function and
    // again before each of its data rows, and cleanupTestCase() once at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void maximumLengths_data();
    void maximumLengths();
    void checksInTheirOrder_data();
    void checksInTheirOrder();
    void lookupsWhileTyping();
    void saveAndReopen();
    void representativeOffStoresNothingForIt();
    void aFailedSaveStoresNothing();

private:
    // Asks the fixture for the connection at every call, so it works only between initTestCase()
    // and cleanupTestCase(), while m_f exists.
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // Waits until the window is active, because keyboard focus, which the steps and several
    // assertions rely on, is given only within an active window.
    void open(TAbevFeladasBeallForm& f)
    {
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
    }
    // "RBPostaiUtalas", "ComboEljaro=2" or "EditIrsz=1111", done as a user does it.
    static void fill(TAbevFeladasBeallForm& f, const QStringList& steps)
    {
        // Steps run in the given order and are split at the first equals sign. "EditVaros="
        // therefore has an empty value, which clears the field, and "RBPostaiUtalas" has none at
        // all.
        for (const QString& s : steps) {
            const QString name = s.section(u'=', 0, 0);
            const QString value = s.section(u'=', 1);
            if (name.startsWith(u"RB"_s)) {
                auto* r = child<QRadioButton>(&f, name);
                // The tab page must be in front before setFocus(), since a widget on a hidden page
                // can't take the focus. The radio buttons are on page 0, the combo boxes on page
                // 1.
                child<QTabWidget>(&f, u"PageControl1"_s)->setCurrentIndex(0);
                r->setFocus();
                QTest::keyClick(r, Qt::Key_Space);
            } else if (name.startsWith(u"Combo"_s)) {
                auto* c = child<QComboBox>(&f, name);
                child<QTabWidget>(&f, u"PageControl1"_s)->setCurrentIndex(1);
                c->setFocus();
                // Moves one item per key press, as a user would, so the form sees each change.
                // From index 0, "ComboEljaro=2" sends Down twice. The value has to be an index
                // that exists in the list, otherwise the loop has no end.
                while (c->currentIndex() < value.toInt()) {
                    QTest::keyClick(c, Qt::Key_Down);
                }
                while (c->currentIndex() > value.toInt()) {
                    QTest::keyClick(c, Qt::Key_Up);
                }
            } else {
                auto* e = child<QLineEdit>(&f, name);
                QTabWidget* pages = child<QTabWidget>(&f, u"PageControl1"_s);
                // Line edits occur on both pages, so the page is found from the widget's parents
                // instead of its name.
                pages->setCurrentIndex(pages->widget(0)->isAncestorOf(e) ? 0 : 1);
                // A disabled field means that the step enabling it is missing or comes too late:
                // the radio button or combo box has to precede the fields that depend on it.
                QVERIFY2(e->isEnabled(), qPrintable(name));
                e->setFocus();
                // Clears what is there first, so the typed value replaces text that was loaded
                // from the settings or filled in by a lookup.
                e->selectAll();
                QTest::keyClick(e, Qt::Key_Delete);
                typeText(e, value);
            }
        }
        // Leaving the last field runs its exit rule.
        child<QWidget>(&f, u"OKBtn"_s)->setFocus();
    }
    // The fallback text tells a setting that was never written from one stored as empty: the first
    // reads as "<nincs>", the second as an empty string.
    QString setting(const QString& key) { return common::CegBeallitasOlvas(company(), key, u"<nincs>"_s); }

    // Owned by this class: created in initTestCase(), deleted in cleanupTestCase().
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
};

void TestAbevFeladasBeall::initTestCase()
{
    // The order matters: the fixture supplies the name of the main connection, and the
    // TestDatabase supplies the parameters it is opened with. Only then can company() be used.
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    ScriptedMessages msgs;
    // With the code tables: the postal codes.
    QVERIFY(companyfixture::check(company(), true));
}

void TestAbevFeladasBeall::init()
{
    // Only keys with this prefix are removed; the rest of the table stays as check() left it.
    db::execText(company(), u"delete from beallitasok where cim like 'ÁFA bevallás %'"_s);
}

void TestAbevFeladasBeall::cleanupTestCase()
{
    // The fixture goes before the database, because its main connection was opened on that
    // database.
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

void TestAbevFeladasBeall::maximumLengths_data()
{
    QTest::addColumn<QString>("mezo");
    QTest::addColumn<int>("hossz");
    // Several limits agree with the checks tested below: 26 is three groups of eight plus two
    // hyphens, 4, 2 and 3 are the exact lengths demanded of postal code, country code and
    // currency, and 11 is the longer of the two accepted tax number lengths.
    const std::pair<const char*, int> lengths[] = {
        {"EditBankszla", 26},
        {"EditBank", 80},
        {"EditIrsz", 4},
        {"EditVaros", 50},
        {"EditCim", 24},
        {"EditKulfTulaj", 80},
        {"EditKulfBankszla", 32},
        {"EditSwift", 11},
        {"EditOrszagkod", 2},
        {"EditDevizanem", 3},
        {"EditKulfBank", 80},
        {"EditKulfBankCim", 80},
        {"EditTanacsado", 40},
        {"EditTanacsadoAdoszam", 11},
        {"EditTanacsadoIgazolvany", 40},
        {"EditMeghatalmazott", 40},
        {"EditMeghatalmazottAdoazonosito", 11},
    };
    for (const auto& [mezo, hossz] : lengths) {
        // The widget name is also the row name, so a failure names the field.
        QTest::newRow(mezo) << QString::fromLatin1(mezo) << hossz;
    }
}

void TestAbevFeladasBeall::maximumLengths()
{
    QFETCH(QString, mezo);
    QFETCH(int, hossz);
    TAbevFeladasBeallForm f;
    QCOMPARE(child<QLineEdit>(&f, mezo)->maxLength(), hossz);
}

void TestAbevFeladasBeall::checksInTheirOrder_data()
{
    // Each row gives the steps, the one warning expected, the page that must come to the front and
    // the field that must get the focus.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("uzenet");
    QTest::addColumn<QString>("oldal");
    QTest::addColumn<QString>("fokusz");
    const QString bank = u"TabSheetBank"_s;
    const QString egyeb = u"TabSheetEgzeb"_s;
    // The foreign bank lists below grow by one valid field at a time, so each row gets past the
    // earlier checks and stops at the next one.
    const QStringList kulfold = {u"RBKulfoldiBank"_s};
    // The bank name is filled in, which leaves the 17-character account number as the only error.
    // The next row is the reverse: a full number of 26 characters and no bank name.
    QTest::newRow("1 two groups of eight")
        << QStringList{u"EditBankszla=12345678-12345678"_s, u"EditBank=OTP"_s}
        << u"A bankszámlaszámnak 3 x 8 karakterből kell állnia!"_s << bank << u"EditBankszla"_s;
    QTest::newRow("2 domestic bank name") << QStringList{u"EditBankszla=12345678-12345678-12345678"_s}
                                          << u"Kérem, adja meg a bank nevét!"_s << bank << u"EditBank"_s;
    QTest::newRow("3 postal code of three digits")
        << QStringList{u"RBPostaiUtalas"_s, u"EditIrsz=111"_s} << u"Az irányítószámnak 4 karakterből kell állnia!"_s
        << bank << u"EditIrsz"_s;
    // Typing 1111 fills in the town, so the town has to be emptied again to reach this check. The
    // address row after it relies on that lookup and gives no town.
    QTest::newRow("4 town") << QStringList{u"RBPostaiUtalas"_s, u"EditIrsz=1111"_s, u"EditVaros="_s}
                            << u"Kérem, adja meg a város nevét!"_s << bank << u"EditVaros"_s;
    QTest::newRow("5 address") << QStringList{u"RBPostaiUtalas"_s, u"EditIrsz=1111"_s} << u"Kérem, adja meg a címet!"_s
                               << bank << u"EditCim"_s;
    QTest::newRow("6 holder") << kulfold << u"Kérem, adja meg a számla tulajdonosának nevét!"_s << bank
                              << u"EditKulfTulaj"_s;
    const QStringList tulaj = kulfold + QStringList{u"EditKulfTulaj=John Smith"_s};
    QTest::newRow("7 foreign account") << tulaj << u"Kérem, adja meg a bankszámlaszámot!"_s << bank
                                       << u"EditKulfBankszla"_s;
    const QStringList szamla = tulaj + QStringList{u"EditKulfBankszla=DE89370400440532013000"_s};
    QTest::newRow("8 foreign bank name") << szamla << u"Kérem, adja meg a bank nevét!"_s << bank << u"EditKulfBank"_s;
    const QStringList nev = szamla + QStringList{u"EditKulfBank=Deutsche Bank"_s};
    QTest::newRow("9 bank address") << nev << u"Kérem, adja meg a bank címét!"_s << bank << u"EditKulfBankCim"_s;
    const QStringList cim = nev + QStringList{u"EditKulfBankCim=Berlin"_s};
    // DEUTDEF is one character short of the minimum of eight; DEUTDEFF below is exactly eight and
    // passes.
    QTest::newRow("10 SWIFT of seven") << cim + QStringList{u"EditSwift=DEUTDEF"_s}
                                       << u"A SWIFT-kódnak legalább 8 karakterből kell állnia!"_s << bank
                                       << u"EditSwift"_s;
    const QStringList swift = cim + QStringList{u"EditSwift=DEUTDEFF"_s};
    // The SWIFT code has already filled in DE, which this step replaces with a single letter. The
    // currency row keeps DE and fails on the two letters of EU.
    QTest::newRow("11 country code") << swift + QStringList{u"EditOrszagkod=D"_s}
                                     << u"Az országkódnak 2 karakterből kell állnia!"_s << bank << u"EditOrszagkod"_s;
    QTest::newRow("12 currency") << swift + QStringList{u"EditDevizanem=EU"_s}
                                 << u"A devizanemnek 3 karakterből kell állnia!"_s << bank << u"EditDevizanem"_s;
    // The rows from here on choose no payment method. The default, a domestic bank with both
    // fields empty, is valid, so the checks go on to the second page. An identity number alone is
    // enough to make the name required.
    QTest::newRow("13 adviser without a name")
        << QStringList{u"EditTanacsadoIgazolvany=123"_s} << u"Kérem, adja meg az adótanácsadó, adószakértő nevét!"_s
        << egyeb << u"EditTanacsado"_s;
    QTest::newRow("14 adviser's tax number")
        << QStringList{u"EditTanacsado=Kiss Anna"_s, u"EditTanacsadoAdoszam=123456789"_s}
        << u"Az adóazonosítónak 10 vagy 11 karakterből kell állnia!"_s << egyeb << u"EditTanacsadoAdoszam"_s;
    // Index 2 turns the representative on, which enables the two fields and makes them required.
    QTest::newRow("15 representative's name")
        << QStringList{u"ComboEljaro=2"_s} << u"Kérem, adja meg a meghatalmazott, képviselő nevét!"_s << egyeb
        << u"EditMeghatalmazott"_s;
    QTest::newRow("16 representative's tax number")
        << QStringList{u"ComboEljaro=2"_s, u"EditMeghatalmazott=Nagy Béla"_s, u"EditMeghatalmazottAdoazonosito=12345"_s}
        << u"Kérem, adja meg a meghatalmazott, képviselő adóazonosító számát (10 vagy 11 karakter)!"_s << egyeb
        << u"EditMeghatalmazottAdoazonosito"_s;
}

void TestAbevFeladasBeall::checksInTheirOrder()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, uzenet);
    QFETCH(QString, oldal);
    QFETCH(QString, fokusz);
    ScriptedMessages msgs;
    TAbevFeladasBeallForm f;
    open(f);
    fill(f, steps);
    // The page that is not the failing one is in front when the check runs.
    auto* pages = child<QTabWidget>(&f, u"PageControl1"_s);
    // With the other page in front, the page comparison below passes only if the check itself
    // switches pages.
    pages->setCurrentIndex(oldal == u"TabSheetBank"_s ? 1 : 0);
    QTest::keyClick(&f, Qt::Key_F10);
    QVERIFY(f.isVisible());
    // Comparing the whole list also proves that checking stops at the first error.
    QCOMPARE(msgs.texts(), QStringList{uzenet});
    QCOMPARE(msgs.shown().first().caption, u"Figyelmeztetés"_s);
    QCOMPARE(pages->currentWidget()->objectName(), oldal);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), fokusz);
    // init() removed the key, so the fallback text shows that the refused F10 wrote nothing.
    QCOMPARE(setting(u"ÁFA bevallás visszautalás csoport"_s), u"<nincs>"_s);
}

void TestAbevFeladasBeall::lookupsWhileTyping()
{
    ScriptedMessages msgs;
    TAbevFeladasBeallForm f;
    open(f);
    fill(f, {u"RBPostaiUtalas"_s, u"EditIrsz=1111"_s});
    QCOMPARE(child<QLineEdit>(&f, u"EditVaros"_s)->text(), u"Budapest"_s);
    // A town typed with the postal code empty brings its code.
    fill(f, {u"EditIrsz="_s, u"EditVaros=Budapest"_s});
    // Budapest has many postal codes, all beginning with 1, so only the first digit is compared.
    QVERIFY(child<QLineEdit>(&f, u"EditIrsz"_s)->text().startsWith(u'1'));
    fill(f, {u"RBKulfoldiBank"_s, u"EditSwift=DEUTDEFF"_s});
    QCOMPARE(child<QLineEdit>(&f, u"EditOrszagkod"_s)->text(), u"DE"_s);
    // The postal fields keep their text when another method is chosen; they are disabled.
    QVERIFY(!child<QLineEdit>(&f, u"EditVaros"_s)->isEnabled());
    QCOMPARE(child<QLineEdit>(&f, u"EditVaros"_s)->text(), u"Budapest"_s);
    QVERIFY(msgs.shown().isEmpty());
}

void TestAbevFeladasBeall::saveAndReopen()
{
    ScriptedMessages msgs;
    {
        // The domestic bank with both fields empty passes: no refund account is given.
        TAbevFeladasBeallForm f;
        open(f);
        QVERIFY(child<QRadioButton>(&f, u"RBBelfoldiBank"_s)->isChecked());
        QTest::keyClick(&f, Qt::Key_F10);
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }
    // A default form still writes its settings: the empty account number reads back as empty, not
    // as "<nincs>", and the unticked box as 0.
    QCOMPARE(setting(u"ÁFA bevallás visszautalás csoport"_s), u"BELFOLDBANK"_s);
    QCOMPARE(setting(u"ÁFA bevallás visszaig. bankszla"_s), QString());
    QCOMPARE(setting(u"ÁFA bevallás visszaig. iban"_s), u"0"_s);
    {
        TAbevFeladasBeallForm f;
        open(f);
        // The domestic fields come first because they are disabled once the foreign bank is
        // chosen. The country code is left out on purpose: the DE expected below has to come from
        // the SWIFT code.
        fill(f,
             {u"EditBankszla=12345678-12345678-12345678"_s,
              u"EditBank=  OTP Bank  "_s,
              u"RBKulfoldiBank"_s,
              u"EditKulfTulaj=John Smith"_s,
              u"EditKulfBankszla=DE89370400440532013000"_s,
              u"EditKulfBank=Deutsche Bank"_s,
              u"EditKulfBankCim=Berlin"_s,
              u"EditSwift=DEUTDEFF"_s,
              u"EditDevizanem=EUR"_s,
              u"ComboMentes=3"_s,
              u"EditTanacsado=Kiss Anna"_s,
              u"EditTanacsadoAdoszam=8123456789"_s,
              u"ComboEljaro=1"_s,
              u"EditMeghatalmazott=Nagy Béla"_s,
              u"EditMeghatalmazottAdoazonosito=8987654321"_s});
        // fill() has no step for check boxes and has left the second page in front, so the first
        // page is brought back before the box gets the focus.
        child<QTabWidget>(&f, u"PageControl1"_s)->setCurrentIndex(0);
        auto* iban = child<QCheckBox>(&f, u"CBIban"_s);
        iban->setFocus();
        QTest::keyClick(iban, Qt::Key_Space);
        QTest::keyClick(&f, Qt::Key_F10);
        // Shows the collected warnings on failure, which tells which check refused the input.
        QVERIFY2(f.result() == QDialog::Accepted, qPrintable(msgs.texts().join(u'|')));
    }
    QVERIFY(msgs.shown().isEmpty());
    QCOMPARE(setting(u"ÁFA bevallás visszautalás csoport"_s), u"KULFOLDBANK"_s);
    // The fields of the method not chosen are stored as they stand, trimmed.
    QCOMPARE(setting(u"ÁFA bevallás visszaig. bankszla"_s), u"12345678-12345678-12345678"_s);
    QCOMPARE(setting(u"ÁFA bevallás visszaig. bank"_s), u"OTP Bank"_s);
    QCOMPARE(setting(u"ÁFA bevallás visszaig. országkód"_s), u"DE"_s);
    QCOMPARE(setting(u"ÁFA bevallás visszaig. iban"_s), u"1"_s);
    QCOMPARE(setting(u"ÁFA bevallás adómentes csoport"_s), u"3"_s);
    QCOMPARE(setting(u"ÁFA bevallás eljáró"_s), u"1"_s);
    QCOMPARE(setting(u"ÁFA bevallás meghatalmazott adóazonosító"_s), u"8987654321"_s);

    TAbevFeladasBeallForm f;
    open(f);
    // Reopening puts the focus on the stored method's button and enables that method's fields
    // only; the domestic bank name is disabled.
    QVERIFY(child<QRadioButton>(&f, u"RBKulfoldiBank"_s)->hasFocus());
    QVERIFY(child<QLineEdit>(&f, u"EditSwift"_s)->isEnabled());
    QVERIFY(!child<QLineEdit>(&f, u"EditBank"_s)->isEnabled());
    QCOMPARE(child<QLineEdit>(&f, u"EditKulfBank"_s)->text(), u"Deutsche Bank"_s);
    QVERIFY(child<QCheckBox>(&f, u"CBIban"_s)->isChecked());
    QCOMPARE(child<QComboBox>(&f, u"ComboMentes"_s)->currentIndex(), 3);
    // Pins the label to the stored index: reordering the list would change the meaning of settings
    // already saved.
    QCOMPARE(child<QComboBox>(&f, u"ComboEljaro"_s)->currentText(),
             u"Állandó meghatalmazással rendelkező, állami adóhatósághoz bejelentett, a bevallás aláírására jogosult "
             "meghatalmazott"_s);
    QCOMPARE(child<QLineEdit>(&f, u"EditMeghatalmazott"_s)->text(), u"Nagy Béla"_s);
    QTest::keyClick(&f, Qt::Key_Escape);
    QCOMPARE(f.result(), int(QDialog::Rejected));
}

void TestAbevFeladasBeall::representativeOffStoresNothingForIt()
{
    // Written straight to the database before the form is created, so that it opens with a
    // representative already set.
    common::CegBeallitasIr(company(), u"ÁFA bevallás eljáró"_s, u"2"_s);
    common::CegBeallitasIr(company(), u"ÁFA bevallás meghatalmazott"_s, u"Nagy Béla"_s);
    common::CegBeallitasIr(company(), u"ÁFA bevallás meghatalmazott adóazonosító"_s, u"8987654321"_s);
    // A stored index outside the list opens on its first item.
    common::CegBeallitasIr(company(), u"ÁFA bevallás adómentes csoport"_s, u"9"_s);
    ScriptedMessages msgs;
    TAbevFeladasBeallForm f;
    open(f);
    QCOMPARE(child<QComboBox>(&f, u"ComboMentes"_s)->currentIndex(), 0);
    QVERIFY(child<QLineEdit>(&f, u"EditMeghatalmazott"_s)->isEnabled());
    fill(f, {u"ComboEljaro=0"_s});
    // Unlike the bank fields, which keep their text when disabled, these are cleared when the
    // representative is turned off.
    QCOMPARE(child<QLineEdit>(&f, u"EditMeghatalmazott"_s)->text(), QString());
    QVERIFY(!child<QLineEdit>(&f, u"EditMeghatalmazott"_s)->isEnabled());
    QVERIFY(!child<QLineEdit>(&f, u"EditMeghatalmazottAdoazonosito"_s)->isEnabled());
    QTest::keyClick(&f, Qt::Key_F10);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(setting(u"ÁFA bevallás eljáró"_s), u"0"_s);
    // The seeded name has to be overwritten with an empty value; leaving the old row alone would
    // still return "Nagy Béla".
    QCOMPARE(setting(u"ÁFA bevallás meghatalmazott"_s), QString());
    QCOMPARE(setting(u"ÁFA bevallás meghatalmazott adóazonosító"_s), QString());
}

void TestAbevFeladasBeall::aFailedSaveStoresNothing()
{
    // Makes the database refuse this single key while other settings can still be written. The
    // constraint can be added because init() has just removed any row that would violate it.
    db::execText(company(),
                 u"alter table beallitasok add constraint proba check (cim <> 'ÁFA bevallás adótanácsadó')"_s);
    ScriptedMessages msgs;
    {
        TAbevFeladasBeallForm f;
        open(f);
        // Valid input, with the town supplied by the lookup, so F10 gets past the checks and fails
        // in the save itself.
        fill(f, {u"RBPostaiUtalas"_s, u"EditIrsz=1111"_s, u"EditCim=Fő utca 1."_s});
        QTest::keyClick(&f, Qt::Key_F10);
        QVERIFY(f.isVisible());
        QCOMPARE(msgs.texts(), QStringList{u"A beállítást (ÁFA bevallás adótanácsadó) nem sikerült elmenteni!"_s});
    }
    // init() clears rows but not schema changes, so the constraint has to be dropped here.
    db::execText(company(), u"alter table beallitasok drop constraint proba"_s);
    // The constraint blocks neither of these two keys, so their absence shows that a save stores
    // everything or nothing.
    QCOMPARE(setting(u"ÁFA bevallás visszautalás csoport"_s), u"<nincs>"_s);
    QCOMPARE(setting(u"ÁFA bevallás visszaig. irsz"_s), u"<nincs>"_s);
}

// The Q_OBJECT class is declared in a .cpp file, so its moc output has to be included after it;
// without that the test slots would not be found.
QTEST_MAIN(TestAbevFeladasBeall)
#include "tst_abevfeladasbeall.moc"
