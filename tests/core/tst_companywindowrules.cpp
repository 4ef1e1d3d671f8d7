/*
 * Checks core::companyEditorStart, which works out what the company editor starts with: a refusal
 * text, or the caption, name, build and database, and for a new company the list of companies to
 * copy from. The tests put rows straight into cegek of the fixture's system database and read the
 * returned structure; no window is opened here. An empty refusal means that editing may go on.
 */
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

// The rows go in as Zebra, Ödön, Ozon and must come out as Ozon, Ödön, Zebra. That is neither the
// order of insertion nor that of character codes, which would put Ödön after Zebra.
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
    // The id was valid a moment ago but its row is gone, as when another user deletes the company
    // meanwhile.
    db::exec(m_f->rendszer(), u"delete from cegek where id = ?"_s, {id});
    const core::CompanyEditorStart start = core::companyEditorStart(m_f->rendszer(), id, core::AdministratorId);
    QCOMPARE(start.refusal, u"Ezt a céget egy másik felhasználó törölte a rendszerből!"_s);
    QCOMPARE(start.name, QString());
}

void TestCompanyWindowRules::onlyTheAdministratorEditsCompanies()
{
    const int id = m_f->addCompany(u"Másé Kft."_s, u"kv_qv_mase"_s);
    // Id 0 asks for a new company, so both ways into the editor are tried with ordinary user 2.
    for (int modositando : {0, id}) {
        const core::CompanyEditorStart start = core::companyEditorStart(m_f->rendszer(), modositando, 2);
        QCOMPARE(start.refusal, core::CsakRendszergazda);
        QCOMPARE(start.name, QString());
        QVERIFY(start.sources.isEmpty());
    }
}

// This macro builds a QCoreApplication only, so a test that needs a widget cannot be added here
// without changing it.
QTEST_GUILESS_MAIN(TestCompanyWindowRules)
#include "tst_companywindowrules.moc"
