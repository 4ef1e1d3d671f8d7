#include "jogosultsagok.h"
#include "jogosultsagokrules.h"
#include "rights.h"
#include "scriptedmessages.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// The rights editor: a box per function of the one table the checks share, the save that
// replaces only the editor's codes, copying another user's settings, company switches.
class TestJogosultsagok : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void seventyCodesOnce();
    void saveKeepsCodesWithoutABoxAndOtherCompanies();
    void onlyTheAdministratorSaves();
    void allowedUserSavesNothing();
    void untickedEntryIsStoredAndRefused();
    void copyFromAnotherUserAndCompany();
    void companySwitchAnsweredNoDropsTheChanges();
    void singleSourcesArePresetAndHidden();

private:
    QStringList rows(int cegId, int userId);
    void deny(int cegId, int userId, const QString& code);
    void show(TJogosultsagokForm& w);
    QString unique(const QString& base) const { return base + QString::number(QCoreApplication::applicationPid()); }

    WindowFixture* m_f = nullptr;
    int m_user = 0;
    int m_ceg1 = 0;
    int m_ceg2 = 0;
};

void TestJogosultsagok::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_user = m_f->addUser(u"kiss"_s, u"jelszo"_s, u"Kiss Anna"_s);
    m_ceg1 = m_f->addCompany(unique(u"Alfa"_s));
    m_ceg2 = m_f->addCompany(unique(u"Béta"_s));
    m_f->session().CegID = m_ceg1;
}

void TestJogosultsagok::cleanup()
{
    delete m_f;
    m_f = nullptr;
}

QStringList TestJogosultsagok::rows(int cegId, int userId)
{
    QStringList out;
    QSqlQuery q = db::exec(m_f->rendszer(),
                           u"select letiltottfunkcio from jogosultsagok where cegid = ? and felhasznaloid = ? "
                           "order by 1"_s,
                           {cegId, userId});
    while (q.next()) {
        out << q.value(0).toString();
    }
    return out;
}

void TestJogosultsagok::deny(int cegId, int userId, const QString& code)
{
    db::exec(m_f->rendszer(),
             u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (?, ?, ?)"_s,
             {cegId, userId, code});
}

void TestJogosultsagok::show(TJogosultsagokForm& w)
{
    w.SzerkesztettFelhasznaloID = m_user;
    w.SzerkesztettFelhasznaloNev = u"Kiss Anna"_s;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void TestJogosultsagok::seventyCodesOnce()
{
    QSet<QString> codes;
    for (const core::JogosultsagKod& k : core::JogosultsagKodok()) {
        codes.insert(k.kod);
    }
    QCOMPARE(codes.size(), 70);
    QCOMPARE(core::JogosultsagKodok().size(), 70);
    QVERIFY(!codes.contains(u"NAVBEKOTES"_s));
    QVERIFY(!codes.contains(u"JELSZO_MODOSITAS"_s));
    // Every code the program checks elsewhere is one of them.
    for (const QString& c : {u"PARTNERNYILV_BELEP"_s,
                             u"JOGCIMEK_BELEP"_s,
                             u"AFAANALITIKA_BELEP"_s,
                             u"BEALLIT_ALTALANOS"_s,
                             u"PENZINTEZET_TOROL"_s,
                             u"CEG_BELEPES"_s}) {
        QVERIFY2(codes.contains(c), qPrintable(c));
    }
}

void TestJogosultsagok::saveKeepsCodesWithoutABoxAndOtherCompanies()
{
    deny(m_ceg1, m_user, u"NAVBEKOTES"_s);
    deny(m_ceg1, m_user, u"KONYVELES_TOROL"_s);
    deny(m_ceg2, m_user, u"KONYVELES_TOROL"_s);
    deny(0, m_user, u"JELSZO_MODOSITAS"_s);
    QCOMPARE(core::Adatbetoltes(m_f->rendszer(), m_ceg1, m_user), QSet<QString>{u"KONYVELES_TOROL"_s});
    QCOMPARE(core::Adatmentes(m_f->rendszer(), m_ceg1, m_user, {u"PARTNER_TOROL"_s, u"CEG_BELEPES"_s}, 1), QString());
    QCOMPARE(rows(m_ceg1, m_user), QStringList({u"CEG_BELEPES"_s, u"NAVBEKOTES"_s, u"PARTNER_TOROL"_s}));
    QCOMPARE(rows(m_ceg2, m_user), QStringList(u"KONYVELES_TOROL"_s));
    QCOMPARE(rows(0, m_user), QStringList(u"JELSZO_MODOSITAS"_s));
}

void TestJogosultsagok::onlyTheAdministratorSaves()
{
    QCOMPARE(core::Adatmentes(m_f->rendszer(), m_ceg1, m_user, {u"PARTNER_TOROL"_s}, m_user), core::CsakRendszergazda);
    QCOMPARE(rows(m_ceg1, m_user), QStringList());
}

void TestJogosultsagok::allowedUserSavesNothing()
{
    ScriptedMessages msgs;
    TJogosultsagokForm w;
    show(w);
    const QList<QCheckBox*> boxes = w.findChildren<QCheckBox*>();
    QCOMPARE(boxes.size(), 70);
    for (QCheckBox* b : boxes) {
        QVERIFY2(b->isChecked(), qPrintable(b->objectName()));
    }
    // The lists' matrix: the view and print boxes of a list sit in the "Kimutatások" group.
    auto* view = child<QCheckBox>(&w, u"PENZFORGLISTA_BELEP"_s);
    QCOMPARE(qobject_cast<QGroupBox*>(view->parentWidget())->title(), u"Kimutatások"_s);
    QVERIFY(view->text().isEmpty());
    QTest::keyClick(&w, Qt::Key_F10);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(rows(m_ceg1, m_user), QStringList());
    QVERIFY(msgs.shown().isEmpty());
}

void TestJogosultsagok::untickedEntryIsStoredAndRefused()
{
    deny(m_ceg1, m_user, u"NAVBEKOTES"_s);
    ScriptedMessages msgs;
    TJogosultsagokForm w;
    show(w);
    auto* entry = child<QCheckBox>(&w, u"CEG_BELEPES"_s);
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Space);
    QVERIFY(!entry->isChecked());
    QVERIFY(w.Valtozott);
    QTest::keyClick(&w, Qt::Key_F10);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(rows(m_ceg1, m_user), QStringList({u"CEG_BELEPES"_s, u"NAVBEKOTES"_s}));
    QVERIFY(!core::JogosultsagCsendes(m_f->rendszer(), u"CEG_BELEPES"_s, m_ceg1, m_user, true));
    QVERIFY(core::JogosultsagCsendes(m_f->rendszer(), u"CEG_BELEPES"_s, m_ceg2, m_user, true));
}

void TestJogosultsagok::copyFromAnotherUserAndCompany()
{
    const int other = m_f->addUser(u"nagy"_s, QString(), u"Nagy Béla"_s);
    deny(m_ceg2, other, u"KSZAMLA_TOROL"_s);
    deny(m_ceg2, other, u"EVESOSSZLISTA_LISTANYOMTATAS"_s);
    deny(m_ceg1, m_user, u"BEALLIT_SZINEK"_s);
    ScriptedMessages msgs;
    TJogosultsagokForm w;
    show(w);
    auto* atvet = child<QPushButton>(&w, u"AtvetButton"_s);
    QTest::mouseClick(atvet, Qt::LeftButton);
    QCOMPARE(
        msgs.texts(),
        QStringList(u"Kérem, adja meg annak a felhasználónak a nevét, akinek a jogosultságait át szeretné venni!"_s));
    auto* users = child<QComboBox>(&w, u"ForrasFelhasznaloCombo"_s);
    auto* companies = child<QComboBox>(&w, u"ForrasCegCombo"_s);
    users->setCurrentIndex(users->findData(other));
    QTest::mouseClick(atvet, Qt::LeftButton);
    QCOMPARE(msgs.texts().last(), u"Kérem, válassza ki azt a céget, melyből a jogosultságokat át szeretné venni!"_s);
    companies->setCurrentIndex(companies->findData(m_ceg2));
    QTest::mouseClick(atvet, Qt::LeftButton);
    QVERIFY(w.Valtozott);
    QVERIFY(!child<QCheckBox>(&w, u"KSZAMLA_TOROL"_s)->isChecked());
    QVERIFY(child<QCheckBox>(&w, u"BEALLIT_SZINEK"_s)->isChecked());
    QCOMPARE(rows(m_ceg1, m_user), QStringList(u"BEALLIT_SZINEK"_s)); // nothing stored before the save
    QTest::keyClick(&w, Qt::Key_F10);
    QCOMPARE(rows(m_ceg1, m_user), QStringList({u"EVESOSSZLISTA_LISTANYOMTATAS"_s, u"KSZAMLA_TOROL"_s}));
}

void TestJogosultsagok::companySwitchAnsweredNoDropsTheChanges()
{
    deny(m_ceg2, m_user, u"IRSZ_UJ"_s);
    ScriptedMessages msgs;
    TJogosultsagokForm w;
    show(w);
    QCOMPARE(w.AktualisCegID, m_ceg1);
    auto* box = child<QCheckBox>(&w, u"PARTNER_UJ"_s);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    msgs.answerNo();
    auto* combo = child<QComboBox>(&w, u"CegCombo"_s);
    combo->setFocus();
    QTest::keyClick(combo, combo->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(w.AktualisCegID, m_ceg2);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown()[0].caption, u"Figyelem, az adatok megváltoztak!"_s);
    QCOMPARE(msgs.shown()[0].text, u"Szeretné elmenteni az eddig megadott beállításokat?"_s);
    QVERIFY(!w.Valtozott);
    QVERIFY(box->isChecked());
    QVERIFY(!child<QCheckBox>(&w, u"IRSZ_UJ"_s)->isChecked());
    QCOMPARE(rows(m_ceg1, m_user), QStringList());
}

void TestJogosultsagok::singleSourcesArePresetAndHidden()
{
    db::exec(m_f->rendszer(), u"delete from cegek where id = ?"_s, {m_ceg2});
    ScriptedMessages msgs;
    TJogosultsagokForm w;
    show(w);
    auto* users = child<QComboBox>(&w, u"ForrasFelhasznaloCombo"_s);
    auto* companies = child<QComboBox>(&w, u"ForrasCegCombo"_s);
    QVERIFY(!users->isEnabled());
    QVERIFY(!companies->isEnabled());
    QCOMPARE(users->currentData().toInt(), m_user);
    QCOMPARE(companies->currentData().toInt(), m_ceg1);
    QVERIFY(!child<QGroupBox>(&w, u"GBAtvet"_s)->isVisible());
}

QTEST_MAIN(TestJogosultsagok)
#include "tst_jogosultsagok.moc"
