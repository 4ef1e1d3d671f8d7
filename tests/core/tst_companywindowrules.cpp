#include "companywindowrules.h"
#include "rights.h"
#include "windowfixture.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestCompanyWindowRules : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void serverMachine_data();
    void serverMachine();
    void editedCompanyIsRead();
    void newCompanyListsTheSourcesByName();
    void deletedCompanyIsRefused();
    void onlyTheAdministratorEditsCompanies();

private:
    std::unique_ptr<WindowFixture> m_f;
};

void TestCompanyWindowRules::init()
{
    m_f = std::make_unique<WindowFixture>();
    QVERIFY(m_f->openSystem());
}

void TestCompanyWindowRules::cleanup()
{
    m_f.reset();
}

void TestCompanyWindowRules::serverMachine_data()
{
    QTest::addColumn<QString>("gepNev");
    QTest::addColumn<QString>("szerverGep");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("the server itself") << u"KONYVELO"_s << u"KONYVELO"_s << u"Mentés"_s << QString();
    QTest::newRow("letter case does not count") << u"KONYVELO"_s << u"konyvelo"_s << u"Mentés"_s << QString();
    QTest::newRow("backup on a workstation") << u"MUNKA1"_s << u"konyvelo"_s << u"Mentés"_s
                                             << u"A Mentés funkció csak a kiszolgáló gépről (konyvelo) indítható!"_s;
    QTest::newRow("restore on a workstation")
        << u"MUNKA1"_s << u"KONYVELO"_s << u"Visszatöltés"_s
        << u"A Visszatöltés funkció csak a kiszolgáló gépről (KONYVELO) indítható!"_s;
    QTest::newRow("a name that only begins alike")
        << u"KONYVELO2"_s << u"KONYVELO"_s << u"Mentés"_s
        << u"A Mentés funkció csak a kiszolgáló gépről (KONYVELO) indítható!"_s;
}

void TestCompanyWindowRules::serverMachine()
{
    QFETCH(QString, gepNev);
    QFETCH(QString, szerverGep);
    QFETCH(QString, function);
    QFETCH(QString, refusal);
    QCOMPARE(core::serverMachineRefusal(gepNev, szerverGep, function), refusal);
}

void TestCompanyWindowRules::editedCompanyIsRead()
{
    const int id = m_f->addCompany(u"Szerkesztett Kft."_s, u"kv_qv_szerkesztett"_s);
    db::exec(m_f->rendszer(), u"update cegek set buildno = 7 where id = ?"_s, {id});
    const core::CompanyEditorStart start = core::companyEditorStart(m_f->rendszer(), id, core::AdministratorId);
    QCOMPARE(start.refusal, QString());
    QCOMPARE(start.caption, u"Cég módosítása"_s);
    QCOMPARE(start.name, u"Szerkesztett Kft."_s);
    QCOMPARE(start.buildNo, 7);
    QCOMPARE(start.adatbazis, u"kv_qv_szerkesztett"_s);
    QVERIFY(start.sources.isEmpty()); // the take-over is offered to new companies only
}

void TestCompanyWindowRules::newCompanyListsTheSourcesByName()
{
    const core::CompanyEditorStart none = core::companyEditorStart(m_f->rendszer(), 0, core::AdministratorId);
    QCOMPARE(none.caption, u"Új cég rögzítése"_s);
    QVERIFY(none.sources.isEmpty());

    const int zebra = m_f->addCompany(u"Zebra Bt."_s, u"kv_qv_zebra"_s);
    const int odon = m_f->addCompany(u"Ödön Kft."_s, u"kv_qv_odon"_s);
    const int ozon = m_f->addCompany(u"Ozon Zrt."_s, u"kv_qv_ozon"_s);
    const core::CompanyEditorStart start = core::companyEditorStart(m_f->rendszer(), 0, core::AdministratorId);
    QCOMPARE(start.refusal, QString());
    QCOMPARE(start.name, QString());
    QCOMPARE(start.buildNo, 0);
    QCOMPARE(start.sources.size(), 3);
    // Hungarian order: "ö" after "o".
    QCOMPARE(start.sources[0].id, ozon);
    QCOMPARE(start.sources[1].id, odon);
    QCOMPARE(start.sources[1].name, u"Ödön Kft."_s);
    QCOMPARE(start.sources[2].id, zebra);
}

void TestCompanyWindowRules::deletedCompanyIsRefused()
{
    const int id = m_f->addCompany(u"Törölt Kft."_s, u"kv_qv_torolt"_s);
    db::exec(m_f->rendszer(), u"delete from cegek where id = ?"_s, {id});
    const core::CompanyEditorStart start = core::companyEditorStart(m_f->rendszer(), id, core::AdministratorId);
    QCOMPARE(start.refusal, u"Ezt a céget egy másik felhasználó törölte a rendszerből!"_s);
    QCOMPARE(start.name, QString());
}

void TestCompanyWindowRules::onlyTheAdministratorEditsCompanies()
{
    const int id = m_f->addCompany(u"Másé Kft."_s, u"kv_qv_mase"_s);
    for (int modositando : {0, id}) {
        const core::CompanyEditorStart start = core::companyEditorStart(m_f->rendszer(), modositando, 2);
        QCOMPARE(start.refusal, core::CsakRendszergazda);
        QCOMPARE(start.name, QString());
        QVERIFY(start.sources.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestCompanyWindowRules)
#include "tst_companywindowrules.moc"
