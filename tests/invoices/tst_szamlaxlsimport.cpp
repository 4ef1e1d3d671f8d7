#include "common/amounts.h"
#include "common/settings.h"
#include "companyfixture.h"
#include "importsheet.h"
#include "jogcimek.h"
#include "launchers.h"
#include "modaldriver.h"
#include "scriptedmessages.h"
#include "statuswindow.h"
#include "szamlaxlsimport.h"
#include "widgets/desktop.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// Answers the open dialog with a prepared path.
class OpenAs final : public platform::DesktopService
{
public:
    // Constructing the object installs it as the desktop service and keeps the one it replaced.
    // Nested instances must therefore end in reverse order of creation, which stack objects do by
    // themselves.
    explicit OpenAs(QString path)
        : m_path(std::move(path))
    {
        m_previous = platform::setDesktopService(this);
    }
    // Putting the previous service back is essential: the installed pointer refers to this object,
    // usually a local variable, and would dangle once the object is gone.
    ~OpenAs() override { platform::setDesktopService(m_previous); }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return m_path; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
    bool openUrl(const QUrl&) override { return true; }

private:
    QString m_path;
    platform::DesktopService* m_previous;
};

// Moving the focus to the button first takes it away from the field edited before, so that field
// sees its focus-out as it would with a user tabbing on. Space then clicks the button on key
// release.
void press(QWidget* w, const QString& button)
{
    auto* b = child<QToolButton>(w, button);
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
}

void next(QWidget* w)
{
    press(w, u"TovabbBtn"_s);
}

// Sends real key events rather than calling setText, so validators and textEdited handlers run as
// they do for typed input. The old content is selected and deleted first, otherwise the new digits
// would be added to the preset value.
void retype(QLineEdit* e, const QString& text)
{
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

// The substitute service lives just for this call. That is enough because keyClick handles the
// press synchronously, so the wizard asks for its file while the object still exists. The button
// is a QPushButton, which press would not find, as it looks for a QToolButton.
void browseTo(QWidget* w, const QString& path)
{
    OpenAs open(path);
    QTest::keyClick(child<QPushButton>(w, u"TallozasBtn"_s), Qt::Key_Space);
}

// Page 2: the eight mandatory fields in the sheet's columns A to H, chosen by their letters.
void chooseColumns(QWidget* w)
{
    // The order follows the values in the rows given to sheet(): number, partner, payment method,
    // issue, fulfilment and due dates, net, VAT. Changing the order of those values means changing
    // the keys here too.
    const QList<QPair<QString, Qt::Key>> fields{{u"OszlopBizonylatszam"_s, Qt::Key_A},
                                                {u"OszlopPartner"_s, Qt::Key_B},
                                                {u"OszlopFizmod"_s, Qt::Key_C},
                                                {u"OszlopKelt"_s, Qt::Key_D},
                                                {u"OszlopTeljesites"_s, Qt::Key_E},
                                                {u"OszlopEsedekesseg"_s, Qt::Key_F},
                                                {u"OszlopNetto"_s, Qt::Key_G},
                                                {u"OszlopAFA"_s, Qt::Key_H}};
    for (const auto& [name, key] : fields) {
        QTest::keyClick(child<QComboBox>(w, name), key);
    }
}

// A fixed date keeps the tests independent of the day they run on. Giving all invoices the same
// issue date also leaves the invoice number to decide the order in the preview.
const QDate day(2024, 3, 15);

} // namespace

class TestSzamlaImport : public QObject
{
    Q_OBJECT

private:
    // Created anew by init and deleted by cleanup. The session, the system database and the name
    // of the company connection are all reached through it.
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
    // Lives as long as the test object, so the directory is shared by all tests while the
    // databases are not. The workbooks have different file names for that reason.
    QTemporaryDir m_dir;
    // Ids of the two income titles that init inserts, one per VAT rate. They differ from run to
    // run in principle, so expected strings are built from these fields and not from literals.
    int m_title27 = 0;
    int m_title5 = 0;

    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    int count(const QString& sql) { return db::scalar(company(), sql).toInt(); }
    // The title gets 'B' in bvagyk, the value the picker check in invoicesThroughTheWizard demands
    // of its rows. The afakod decides the rate it belongs to: here 1 goes with 27% and 3 with 5%.
    // The database hands back the new id through the returning clause.
    int newTitle(const QString& code, const QString& name, int afakod)
    {
        return db::scalar(company(),
                          u"insert into jogcimek (gyorskod, megnevezes, bvagyk, oszlopid, afakod) "
                          "values (?, ?, 'B', 1, ?) returning id"_s,
                          {code, name, afakod})
            .toInt();
    }
    // Row 1 holds headings, so data starts at row 2 and the n-th entry lands in sheet row n + 1.
    // The third entry is thus row 4, the number that the wizard's log and the last-row field use.
    QString sheet(const QString& name, std::initializer_list<std::initializer_list<QVariant>> rows)
    {
        const QString path = m_dir.filePath(name);
        ImportSheet s(path);
        s.row(1, {u"Bizonylatszám"_s, u"Partner"_s, u"Fizetési mód"_s});
        int r = 2;
        for (const auto& row : rows) {
            s.row(r++, row);
        }
        // QVERIFY normally fails with a bare return, which a function returning QString cannot
        // contain, hence the warning. The path is returned even then, and the test fails later
        // when the wizard cannot read the rows.
        if (!s.close()) {
            qWarning("the sheet was not written");
        }
        return path;
    }
    // Nothing of an import is in the company.
    void verifyNothingStored()
    {
        // The customer count is zero only because init empties ugyfel, so a test that inserts a
        // customer itself cannot use this helper. A failing QCOMPARE leaves just the helper; the
        // calling test is marked as failed but runs on.
        QCOMPARE(count(u"select count(*) from szamla"_s), 0);
        QCOMPARE(count(u"select count(*) from szamlatetel"_s), 0);
        QCOMPARE(count(u"select count(*) from konyveles"_s), 0);
        QCOMPARE(count(u"select count(*) from ugyfel"_s), 0);
    }

private slots:
    // Qt Test runs this before each test function. The system database comes first, then the
    // company database is opened under the connection name the fixture's data module uses, so the
    // wizard and the tests' own queries meet in the same database.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_f = new WindowFixture;
        QVERIFY(m_f->openSystem());
        m_company = std::make_unique<TestDatabase>(u"ceg"_s);
        QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
        // Local to init, so anything the company check may say is kept apart from the message
        // lists that the tests compare in full.
        ScriptedMessages msgs;
        QVERIFY(companyfixture::check(company()));
        // The same company number appears in the jogosultsagok row of
        // theRegisterOpensItWithItsRight; the two have to agree for the refusal there to apply.
        m_f->session().CegID = 3;
        // The tests count customers from zero, so no rows may be left from setting up the company.
        db::execText(company(), u"delete from ugyfel"_s);
        m_title27 = newTitle(u"ximp27"_s, u"Import árbevétel 27%"_s, 1);
        m_title5 = newTitle(u"ximp5"_s, u"Import árbevétel 5%"_s, 3);
    }
    void cleanup()
    {
        // The fixture goes before the database, since the company connection was opened under its
        // data module's name. Qt Test calls cleanup after a failed test as well, so the next init
        // starts from nothing.
        delete m_f;
        m_f = nullptr;
        m_company.reset();
    }

    // The five pages by keys: the columns are required, the log's faulty row asks, a
    // remembered title deleted since must be chosen again in the title picker, and the
    // last page stores the invoices with their customers, lines and settlements.
    void invoicesThroughTheWizard()
    {
        // Stored as a supplier with capitals, while the sheet spells the name in lower case. The
        // import has to find this row regardless of case and reuse it instead of adding a second
        // customer.
        const int supplier =
            db::scalar(company(), u"insert into ugyfel (szlanev, tipus) values ('Szállító Bt.', 'S') returning id"_s)
                .toInt();
        const int gone = newTitle(u"ximpx"_s, u"Törölt jogcím"_s, 1);
        // The number in the key is the VAT rate in hundredths of a percent: 2700 for 27.00%, 500
        // for 5.00%. The first setting is written while the title still exists and the title is
        // deleted afterwards, which leaves an id that leads nowhere.
        QVERIFY(common::CegBeallitasIr(company(), u"SZLAIMPAFA_2700"_s, QString::number(gone)));
        QVERIFY(common::CegBeallitasIr(company(), u"SZLAIMPAFA_500"_s, QString::number(m_title5)));
        db::exec(company(), u"delete from jogcimek where id = ?"_s, {gone});
        // The rates follow from the amounts: 2700 on 10000 is 27%, 50 on 1000 is 5%. The third row
        // repeats the first number in lower case and must be rejected as a duplicate.
        const QString path = sheet(u"szamlak.xlsx"_s,
                                   {{u"K-2"_s, u"Vevő Kft."_s, u"átutalás"_s, day, day, day.addDays(8), 10000, 2700},
                                    {u"K-1"_s, u"szállító bt."_s, u"készpénz"_s, day, day, day, 1000, 50},
                                    {u"k-2"_s, u"Vevő Kft."_s, u"átutalás"_s, day, day, day, 10000, 2700}});

        ScriptedMessages msgs;
        TSzamlaImportForm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* pages = child<QStackedWidget>(&w, u"Lapok"_s);
        QVERIFY(!child<QToolButton>(&w, u"VisszaBtn"_s)->isVisible());
        // Without a file the wizard gives a message and stays on its first page.
        next(&w);
        QCOMPARE(msgs.texts(), QStringList{u"Kérem, adja meg, hogy mely Excel fájl adatait szeretné beemelni!"_s});
        QCOMPARE(pages->currentIndex(), 0);
        browseTo(&w, path);
        // The last sheet row to read: one heading row plus three data rows.
        retype(child<QLineEdit>(&w, u"EditZaroSor"_s), u"4"_s);
        next(&w);
        QCOMPARE(pages->currentIndex(), 1);

        // The recorded texts accumulate, so they are cleared before a step whose whole list is
        // compared.
        msgs.clear();
        next(&w);
        QCOMPARE(msgs.texts(), QStringList{u"Kérem, adja meg az oszlop betűjelét!"_s});
        // After the message the focus sits on the first mandatory column still empty, ready for
        // the choice.
        QVERIFY(child<QComboBox>(&w, u"OszlopBizonylatszam"_s)->hasFocus());
        chooseColumns(&w);
        QCOMPARE(child<QComboBox>(&w, u"OszlopAFA"_s)->currentText(), u"H"_s);
        msgs.clear();
        next(&w);
        QCOMPARE(pages->currentIndex(), 2);
        // A4 is the number column in the third data row. That row is dropped and the other two are
        // kept, hence the count of 2 in the label below.
        QCOMPARE(child<QPlainTextEdit>(&w, u"EllenorNaplo"_s)->toPlainText(),
                 u"Hibás cella (A4): már létező bizonylatszám!\nA táblázat 4. sora hiba miatt kihagyva!"_s);
        QCOMPARE(child<QLabel>(&w, u"HaladasLabel"_s)->text(), u"Sorok beolvasása kész (2 db)"_s);

        // Faulty rows make the wizard ask before going on. The answer is queued beforehand, as the
        // question appears during the key press inside next.
        msgs.answerYes();
        next(&w);
        QCOMPARE(pages->currentIndex(), 3);
        QCOMPARE(msgs.texts().value(0),
                 u"A feltárt hibák ellenére biztos benne, hogy folytatja az adatok beemelését?\n"
                 "(Ez hiányos importálást eredményezhet!)"_s);
        auto* rates = child<QTableWidget>(&w, u"KulcsRacs"_s);
        // The two accepted rows carry two different rates, so the table asks for two titles. The
        // 5% one is filled in from the setting that still points to an existing title.
        QCOMPARE(rates->rowCount(), 2);
        QCOMPARE(rates->item(0, 0)->text(), u"27,00%"_s);
        QCOMPARE(rates->item(0, 1)->text(), QString()); // the remembered title is gone
        QCOMPARE(rates->item(1, 0)->text(), u"5,00%"_s);
        QCOMPARE(rates->item(1, 1)->text(), u"Import árbevétel 5%"_s);
        msgs.clear();
        next(&w);
        QCOMPARE(msgs.texts(),
                 QStringList{u"Töltse ki a táblázatban a Jogcím oszlopot az adott sorra duplán kattintva!"_s});
        QCOMPARE(pages->currentIndex(), 3);

        // Enter on the 27 % row opens the picker of income titles of that rate.
        bool picked = false;
        // The callback must be registered before Enter is sent, because the picker is modal and
        // keeps that key press from returning until it closes. If a comparison inside fails, only
        // the callback is left and picked stays false.
        whenModal<TJogcimekForm>([&picked](TJogcimekForm* f) {
            for (const postings::JogcimListaSor& s : f->sorok()) {
                QCOMPARE(s.BVAGYK, u"B"_s);
            }
            auto* grid = child<QTableView>(f, u"wwDBGrid1"_s);
            // The X typed on the grid brings up the search field and counts as its first letter:
            // with imp27 it makes ximp27, the short code of the 27% title. Enter in the field
            // settles the search, and a second Enter on the grid chooses the row.
            QTest::keyClick(grid, Qt::Key_X);
            auto* box = child<QLineEdit>(f, u"KeresoMezo"_s);
            QTest::keyClicks(box, u"imp27"_s);
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(f->kivalasztott()->MEGNEVEZES, u"Import árbevétel 27%"_s);
            QTest::keyClick(grid, Qt::Key_Return);
            picked = true;
        });
        rates->setFocus();
        rates->setCurrentCell(0, 1);
        QTest::keyClick(rates, Qt::Key_Return);
        QVERIFY(picked);
        QCOMPARE(rates->item(0, 1)->text(), u"Import árbevétel 27%"_s);

        next(&w);
        QCOMPARE(pages->currentIndex(), 4);
        QCOMPARE(child<QLabel>(&w, u"SzamlaloLabel"_s)->text(), u"2 sor megtekintése:"_s);
        auto* preview = child<QTableWidget>(&w, u"Elonezet"_s);
        QCOMPARE(preview->rowCount(), 2);
        // Same date of issue: ordered by number.
        QCOMPARE(preview->item(0, 0)->text(), u"K-1"_s);
        QCOMPARE(preview->item(1, 0)->text(), u"K-2"_s);
        // Gross is net plus VAT: 10000 + 2700 = 12700.
        QCOMPARE(preview->item(1, 9)->text(), common::ForintFormazas(common::Money::forint(12700)));
        QCOMPARE(preview->item(1, 10)->text(), u"Import árbevétel 27%"_s);
        QVERIFY(preview->isColumnHidden(12)); // no cash-accounting column chosen
        // The chosen title replaces the dead id on leaving the title page, before anything is
        // saved. The invoice table is still empty at this point.
        QCOMPARE(common::CegBeallitasOlvas(company(), u"SZLAIMPAFA_2700"_s, QString()), QString::number(m_title27));
        QCOMPARE(count(u"select count(*) from szamla"_s), 0);

        msgs.clear();
        msgs.answerYes();
        next(&w);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(msgs.texts().value(0),
                 u"Biztos benne, hogy a táblázatban szereplő kimenő számlákat szeretné beemelni a programba?\n"
                 "(Figyelem: A művelet nem visszavonható!)"_s);
        QCOMPARE(msgs.texts().value(1), u"A számlák beemelése befejeződött!"_s);
        // The progress window keeps its last text, which shows that recording the settlements was
        // the final stage of the import.
        QCOMPARE(StatusWindow::progress().text(), u"Számla kiegyenlítések rögzítése folyamatban..."_s);

        // A null tipus is printed as '-', so the former supplier is told apart from the new
        // customer, who gets V. The stored spelling of the supplier's name is kept, not the
        // sheet's.
        QCOMPARE(companyfixture::lines(company(),
                                       u"select s.bizonylatszam, u.szlanev, coalesce(u.tipus, '-'), s.brutto::int, "
                                       "t.jogcimkod, t.afakod from szamla s join ugyfel u on u.id = s.ugyfelid "
                                       "join szamlatetel t on t.fejid = s.id order by s.bizonylatszam"_s),
                 (QStringList{u"K-1|Szállító Bt.|-|1050|%1|3"_s.arg(m_title5),
                              u"K-2|Vevő Kft.|V|12700|%1|1"_s.arg(m_title27)}));
        // Checked by id: the same row was reused, and its S was changed to null now that it has an
        // outgoing invoice too.
        QCOMPARE(count(u"select count(*) from ugyfel where id = %1 and tipus is null"_s.arg(supplier)), 1);
        // Cash settles at once, the bank transfer by hand.
        QCOMPARE(companyfixture::lines(company(),
                                       u"select s.bizonylatszam from konyveles k join szamla s on s.id = k.szamlaid"_s),
                 QStringList{u"K-1"_s});
    }

    // "Nem" at the last question stores nothing and stays on the preview; "Mégse" then
    // closes the window, still with nothing stored.
    void noAtTheLastQuestionStoresNothing()
    {
        // With a valid remembered title the title page is already complete, and next passes it
        // without the picker.
        QVERIFY(common::CegBeallitasIr(company(), u"SZLAIMPAFA_2700"_s, QString::number(m_title27)));
        // The ninth value falls in column I, the optional cash-accounting column.
        const QString path =
            sheet(u"egy.xlsx"_s, {{u"K-9"_s, u"Új Vevő"_s, u"készpénz"_s, day, day, day, 10000, 2700, u"igen"_s}});

        ScriptedMessages msgs;
        {
            // The inner scope destroys this window before the second one opens, so what the second
            // shows can only come from stored settings.
            TSzamlaImportForm w;
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            auto* pages = child<QStackedWidget>(&w, u"Lapok"_s);
            browseTo(&w, path);
            next(&w);
            chooseColumns(&w);
            // A column is chosen first so that the check box has something to empty.
            QTest::keyClick(child<QComboBox>(&w, u"OszlopPenzforgalmiAfas"_s), Qt::Key_I);
            // The all-cash box empties and locks the column.
            auto* all = child<QCheckBox>(&w, u"CBPenzforgalmiAfas"_s);
            QTest::keyClick(all, Qt::Key_Space);
            QVERIFY(!child<QComboBox>(&w, u"OszlopPenzforgalmiAfas"_s)->isEnabled());
            QCOMPARE(child<QComboBox>(&w, u"OszlopPenzforgalmiAfas"_s)->currentText(), QString());
            // A clean log goes on to the titles by itself; the remembered one is offered.
            next(&w);
            QCOMPARE(pages->currentIndex(), 3);
            QCOMPARE(child<QTableWidget>(&w, u"KulcsRacs"_s)->item(0, 1)->text(), u"Import árbevétel 27%"_s);
            next(&w);
            QCOMPARE(pages->currentIndex(), 4);
            auto* preview = child<QTableWidget>(&w, u"Elonezet"_s);
            QVERIFY(!preview->isColumnHidden(12));
            // The column choice is gone by now, so the value comes from the check box.
            QCOMPARE(preview->item(0, 12)->text(), u"Igen"_s);

            msgs.answerNo();
            next(&w);
            QCOMPARE(pages->currentIndex(), 4);
            QVERIFY(w.isVisible());
            // One text means the question alone: no completion message follows a "Nem".
            QCOMPARE(msgs.texts().size(), 1);
            verifyNothingStored();

            // Back and forth keeps the rows; "Mégse" closes without a word.
            press(&w, u"VisszaBtn"_s);
            QCOMPARE(pages->currentIndex(), 3);
            next(&w);
            QCOMPARE(pages->currentIndex(), 4);
            QCOMPARE(child<QLabel>(&w, u"SzamlaloLabel"_s)->text(), u"1 sor megtekintése:"_s);
            press(&w, u"MegseBtn"_s);
            QCOMPARE(w.result(), int(QDialog::Rejected));
            QVERIFY(!w.isVisible());
            verifyNothingStored();
        }
        // The next opening starts from the remembered file, rows and columns.
        TSzamlaImportForm again;
        again.show();
        QVERIFY(QTest::qWaitForWindowActive(&again));
        // The choices are remembered although the wizard was cancelled, so they are stored
        // independently of a successful import.
        QCOMPARE(child<QLineEdit>(&again, u"FilenevKiir"_s)->text(), path);
        QCOMPARE(child<QComboBox>(&again, u"OszlopAFA"_s)->currentText(), u"H"_s);
        QVERIFY(child<QCheckBox>(&again, u"CBPenzforgalmiAfas"_s)->isChecked());
        QVERIFY(!child<QComboBox>(&again, u"OszlopPenzforgalmiAfas"_s)->isEnabled());
    }
    // A save that fails on another user's invoice stays on the preview with the rows as they
    // were read: the retry rounds the cash invoice once, as the first attempt would have.
    void aFailedSaveCanBeRepeated()
    {
        QVERIFY(common::CegBeallitasIr(company(), u"SZLAIMPAFA_2700"_s, QString::number(m_title27)));
        // Makes the import round cash invoices. K-1 comes to 789 + 213 = 1002 and is rounded to
        // 1000; K-2 is a bank transfer and keeps its total.
        QVERIFY(common::CegBeallitasIr(company(), u"Pénztár kerekítés módja"_s, u"AUTO"_s));
        const QString path = sheet(u"ismet.xlsx"_s,
                                   {{u"K-1"_s, u"Új Vevő"_s, u"készpénz"_s, day, day, day, 789, 213},
                                    {u"K-2"_s, u"Új Vevő"_s, u"átutalás"_s, day, day, day, 10000, 2700}});
        ScriptedMessages msgs;
        TSzamlaImportForm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* pages = child<QStackedWidget>(&w, u"Lapok"_s);
        browseTo(&w, path);
        retype(child<QLineEdit>(&w, u"EditZaroSor"_s), u"3"_s);
        next(&w);
        chooseColumns(&w);
        // Two steps lead from the columns to the preview: a log without errors is passed over, and
        // the remembered title fills the title page.
        next(&w);
        next(&w);
        QCOMPARE(pages->currentIndex(), 4);

        // A second connection plays the other user. The number is taken after the sheet was
        // checked and the preview built, so the clash can surface only during the save.
        const QSqlDatabase other = m_company->connect(u"masik_felhasznalo"_s);
        db::execText(other,
                     u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, "
                     "fizmodkod) values ('K', 0, 'K-2', now(), now(), now(), 2)"_s);
        msgs.answerYes();
        next(&w);
        // The first text is the confirmation question, the second the reason for the failure
        // followed by the import's general error text.
        QCOMPARE(msgs.texts().value(1), u"Már létező bizonylatszám!\n"_s + invoices::SzamlaImportHiba);
        QCOMPARE(pages->currentIndex(), 4);
        QCOMPARE(child<QLabel>(&w, u"SzamlaloLabel"_s)->text(), u"2 sor megtekintése:"_s);
        // The other user's invoice has customer 0, so this counts just the import's own. Neither
        // K-1, which has no clash itself, nor the new customer may remain after the failure.
        QCOMPARE(count(u"select count(*) from szamla where ugyfelid <> 0"_s), 0);
        QCOMPARE(count(u"select count(*) from ugyfel"_s), 0);

        // Frees the number K-2, so the same window can save on the second try without reading the
        // sheet again.
        db::execText(other, u"delete from szamla"_s);
        msgs.clear();
        msgs.answerYes();
        next(&w);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Rounding appears as a line of its own: 789 - 2 = 787 net and 1002 - 2 = 1000 gross. A
        // rounding line carried over from the failed attempt would show up here as a third entry
        // or as different totals.
        QCOMPARE(companyfixture::lines(company(),
                                       u"select t.netto::int, t.brutto::int, s.netto::int, s.brutto::int "
                                       "from szamlatetel t join szamla s on s.id = t.fejid "
                                       "where s.bizonylatszam = 'K-1' order by t.id"_s),
                 (QStringList{u"789|1002|787|1000"_s, u"-2|-2|787|1000"_s}));
        // Both rows name the same new partner, and across both attempts just one customer is
        // created.
        QCOMPARE(count(u"select count(*) from ugyfel"_s), 1);
    }

    // The outgoing invoice register's menu entry opens the wizard through its launcher,
    // only for a user with the import's right.
    void theRegisterOpensItWithItsRight()
    {
        // The launcher must be registered before run can find it. It is removed at the end of the
        // test, because the registration does not belong to the fixture that cleanup deletes.
        registerSzamlaImport();
        ScriptedMessages msgs;
        bool opened = false;
        whenModal<TSzamlaImportForm>([&opened](TSzamlaImportForm* w) {
            opened = true;
            QCOMPARE(w->windowTitle(), u"Kimenő számlák beemelése Excel-ből"_s);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QVERIFY(launchers::run(launchers::KimenoSzamlaXlsImport, nullptr));
        QVERIFY(opened);
        QVERIFY(msgs.texts().isEmpty());

        // The first part ran with the fixture's own user; from here on a new user is logged in.
        const int user = m_f->addUser(u"konyvelo"_s, QString(), u"Könyvelő"_s);
        // A row in this table takes the right away, so a user without one is allowed in.
        db::exec(
            m_f->rendszer(),
            u"insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (3, ?, 'KSZAMLA_XLS_IMPORT')"_s,
            {user});
        m_f->session().FelhasznaloID = user;
        opened = false;
        // No window is expected this time. The callback closes one that appears anyway, so the
        // test cannot hang, and the returned flag calls off the wait before the local variable
        // opened goes out of scope.
        const auto stop = whenModal<TSzamlaImportForm>([&opened](TSzamlaImportForm* w) {
            opened = true;
            w->close();
        });
        // run returns true here too, although access is refused. The refusal shows only in the
        // unopened window and the message.
        QVERIFY(launchers::run(launchers::KimenoSzamlaXlsImport, nullptr));
        *stop = true;
        QVERIFY(!opened);
        QCOMPARE(msgs.texts(), QStringList{u"Nincs jogosultsága ehhez a funkcióhoz!"_s});
        launchers::remove(launchers::KimenoSzamlaXlsImport);
    }
};

// Supplies main with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestSzamlaImport)
#include "tst_szamlaxlsimport.moc"
