/*
 * Takes one downloaded supplier invoice from the import window to the rows stored in a test
 * database. The test stores a partner with an older invoice, queues two answers of the service and
 * drives the import form by keyboard; invoice entry opens as a modal window, where a callback
 * prepared beforehand reads the fields and saves. init() and cleanup() tie this to the program
 * through globals: the NAV unit, the launchers and the session. What the callback saw and what the
 * database holds are compared once the import has returned.
 */
#include "companyfixture.h"
#include "invoicefixtures.h"
#include "launchers.h"
#include "modaldriver.h"
#include "navimport.h"
#include "navtestkit.h"
#include "onlineinvoiceui.h"
#include "partnerszerk.h"
#include "scriptedmessages.h"
#include "szamlaonlineimport.h"
#include "szamlarogzit.h"
#include "widgets/dateedit.h"
#include "windowfixture.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace onlineinvoice;
using namespace invoicefixtures;

// The whole way of a downloaded invoice: the import window, invoice entry as the program
// registers it in take-over mode, the take-over, the save.
class TestImportAtvetel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void downloadedInvoiceTakenOverAndSaved();

private:
    QSqlDatabase company() { return m_f->dm().MainConnection(); }

    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
    std::unique_ptr<ConnectedUnit> m_c;
};

// The company connection opens under the main name of the fixture's data module, so the fixture
// has to exist first, and companyfixture::check() needs that connection open.
void TestImportAtvetel::init()
{
    m_f = new WindowFixture;
    QVERIFY(m_f->openSystem());
    m_company = std::make_unique<TestDatabase>(u"ceg"_s);
    QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(company()));
    m_c = std::make_unique<ConnectedUnit>(false);
    m_c->unit.setAnswerHandler(&navImportStore());
    // The global gets the address of a unit that m_c owns, so cleanup() has to take it back before
    // m_c goes.
    setNavUnit(&m_c->unit);
    registerSzamlaRogzit();
    registerOnlineInvoice();
    session().UtolsoBejovoSzamlaKelt = QDate(2024, 1, 2);
}

// Undoes init() from the outside in: the launchers and the global unit pointer are emptied before
// m_c destroys the unit, and the database goes last, after the fixture whose main connection used
// it.
void TestImportAtvetel::cleanup()
{
    launchers::setSzamlaRogzit({});
    launchers::setSzamlaImportRogzit({});
    launchers::setSzamlaOnlineImport({});
    core::setAdoszambolCimkitoltes({});
    setNavUnit(nullptr);
    m_c.reset();
    delete m_f;
    m_f = nullptr;
    m_company.reset();
}

void TestImportAtvetel::downloadedInvoiceTakenOverAndSaved()
{
    const QSqlDatabase c = company();
    // The returned id is what ugyfelid must hold at the end. No partner is picked in the forms, so
    // the import has to find this row by itself.
    const int partner = db::scalar(c,
                                   u"insert into ugyfel (szlanev, adoszam, szlaorszag, szlairsz, szlavaros, szlacim) "
                                   "values ('Szállító Bt.', '87654321-2-13', 'Magyarország', '6720', 'Szeged', "
                                   "'Kárász utca 5.') returning id"_s)
                            .toInt();
    // The partner's earlier invoice gives the titles of the two keys.
    const QVariant title27 = db::scalar(c, u"select id from jogcimek where afakod = 1 and bvagyk = 'K' order by id"_s);
    // VAT key 1 belongs to the 27% line and key 3 to the 5% line of the invoice below, as the
    // stored rows at the end show.
    const QVariant title5 = db::scalar(c, u"select id from jogcimek where afakod = 3 and bvagyk = 'K' order by id"_s);
    QVERIFY(title27.isValid() && title5.isValid());
    const int earlier = db::scalar(c,
                                   u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, "
                                   "esedekesseg, fizmodkod) values ('B', ?, 'R-1', '2023-12-01', '2023-12-01', "
                                   "'2023-12-01', 2) returning id"_s,
                                   {partner})
                            .toInt();
    // The select copies the title's own column and VAT key into a line of 100 net, so the older
    // invoice gets one line for key 1 and one for key 3.
    for (const QVariant& t : {title27, title5}) {
        db::exec(c,
                 u"insert into szamlatetel (fejid, jogcimkod, oszlopid, afakod, netto) select ?, id, oszlopid, "
                 "afakod, 100 from jogcimek where id = ?"_s,
                 {earlier, t});
    }
    // The sums agree with the two lines of the invoice: 1000 + 100.4 = 1100.4 net and 270 + 5.02 =
    // 275.02 VAT. The issue date lies inside the January range set in the form.
    Digest d{u"B-1"_s};
    d.extra = "<ns2:invoiceIssueDate>2024-01-10</ns2:invoiceIssueDate><ns2:currency>HUF</ns2:currency>"
              "<ns2:invoiceNetAmount>1100.4</ns2:invoiceNetAmount><ns2:invoiceNetAmountHUF>1100.4"
              "</ns2:invoiceNetAmountHUF><ns2:invoiceVatAmount>275.02</ns2:invoiceVatAmount>"
              "<ns2:invoiceVatAmountHUF>275.02</ns2:invoiceVatAmountHUF><ns2:paymentMethod>TRANSFER"
              "</ns2:paymentMethod><ns2:paymentDate>2024-01-18</ns2:paymentDate>";
    // Queued ahead of the invoice data, because the import asks for the list first and for the
    // invoice after it.
    m_c->service.queue(NavServiceStandIn::ok(digestAnswer(1, "1", {d}, true)));
    Invoice i;
    i.number = u"B-1"_s;
    i.lines = {normalLine(1, u"Csavar"_s, quantity("10"), "1000", "<vatPercentage>0.27</vatPercentage>", "270"),
               normalLine(2, u"Anyag"_s, quantity("1"), "100.4", "<vatPercentage>0.05</vatPercentage>", "5.02")};
    m_c->service.queue(NavServiceStandIn::ok(NavServiceStandIn::invoiceDataDocument(i.xml(), false)));

    ScriptedMessages msgs;
    msgs.answerYes(); // start recording
    QString shownNumber;
    // The -1 and the empty strings fail the checks below if the entry form never opens.
    int lines = -1;
    QString firstItem;
    // Has to be set up before F10 is pressed: the entry form runs inside that key press, and the
    // test function gets no turn until it closes.
    whenModal<TSzamlaRogzitForm>([&](TSzamlaRogzitForm* entry) {
        auto* number = child<QLineEdit>(entry, u"DBSzamlaszam"_s);
        // The number may arrive after the window shows, hence the wait. A failure here leaves only
        // the lambda, and F10 is then not pressed.
        QTRY_COMPARE(number->text(), u"B-1"_s);
        shownNumber = number->text();
        lines = child<QTableView>(entry, u"TetelGrid"_s)->model()->rowCount();
        firstItem = child<QTableView>(entry, u"wwDBGrid2"_s)->model()->index(0, 0).data().toString();
        QTest::keyClick(entry, Qt::Key_F10);
    });
    TSzamlaOnlineImportForm f;
    f.SzamlaTipus = u"B"_s;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    child<platform::DateEdit>(&f, u"kelttol"_s)->setDate(QDate(2024, 1, 1));
    child<platform::DateEdit>(&f, u"keltig"_s)->setDate(QDate(2024, 1, 31));
    QTest::keyClick(&f, Qt::Key_F10);

    QCOMPARE(shownNumber, u"B-1"_s);
    QCOMPARE(firstItem, u"Csavar"_s);
    QVERIFY(lines >= 2);
    QCOMPARE(msgs.texts().constLast(), u"Az importálási folyamat sikeresen befejeződött!"_s);
    QVERIFY(f.Valtozott);
    // Stored as taken over: the partner matched by the import, a line a VAT key with the
    // partner's titles, the header's total.
    QCOMPARE(companyfixture::lines(c,
                                   u"select ugyfelid, fizmodkod, kelt::date, esedekesseg::date, brutto::text from "
                                   "szamla where bizonylatszam = 'B-1'"_s),
             QStringList{QString::number(partner) + u"|2|2024-01-10|2024-01-18|1375.0000"_s});
    // Amounts are stored in whole forints: 100.4 becomes 100 and 5.02 becomes 5. The gross of 1375
    // is 1000 + 270 + 100 + 5, which is also the header's 1375.42 rounded.
    QCOMPARE(
        companyfixture::lines(c,
                              u"select t.jogcimkod, t.afakod, t.netto::text, t.afa::text from szamlatetel t join "
                              "szamla s on s.id = t.fejid where s.bizonylatszam = 'B-1' order by t.afakod"_s),
        (QStringList{title27.toString() + u"|1|1000.0000|270.0000"_s, title5.toString() + u"|3|100.0000|5.0000"_s}));
}

QTEST_MAIN(TestImportAtvetel)
#include "tst_importatvetel.moc"
