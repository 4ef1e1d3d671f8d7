/*
 * Walks the partner import wizard from choosing the file to storing the rows, pressing its
 * controls by keyboard and then counting the partners in the company database. OpenAs answers the
 * file dialog and ScriptedMessages the message boxes, so nothing waits for a person; both must be
 * in place before the key press that needs them. next() moves the wizard on, and the page index
 * afterwards tells whether the step was accepted.
 */
#include "companyfixture.h"
#include "importsheet.h"
#include "modaldriver.h"
#include "partnerimport.h"
#include "scriptedmessages.h"
#include "statuswindow.h"
#include "widgets/desktop.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// Answers the open dialog with a prepared path.
class OpenAs final : public platform::DesktopService
{
public:
    explicit OpenAs(QString path)
        : m_path(std::move(path))
    {
        // Installing returns the service that was active before, and the destructor puts it back.
        // Instances must therefore be destroyed in the reverse order of their creation, which a
        // block around each use ensures.
        m_previous = platform::setDesktopService(this);
    }
    ~OpenAs() override { platform::setDesktopService(m_previous); }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        // An empty path is what a cancelled dialog gives.
        return {};
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return m_path; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
    bool openUrl(const QUrl&) override { return true; }

private:
    QString m_path;
    platform::DesktopService* m_previous;
};

// "Tovább": focused and pressed with the space bar.
void next(QWidget* w)
{
    auto* b = child<QToolButton>(w, u"TovabbBtn"_s);
    // Taking the focus first makes the field edited last lose it, so whatever that field does on
    // leaving happens before the page is checked.
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
}

// Typing key by key lets the field's validator refuse characters; setText() would bypass it.
void retype(QLineEdit* e, const QString& text)
{
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

} // namespace

// Each test gets a new window fixture and company database; the temporary folder is shared by
// them, so each test uses file names of its own.
class TestPartnerImport : public QObject
{
    Q_OBJECT

private:
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
    QTemporaryDir m_dir;

    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // The condition is pasted into the SQL as it stands, so it has to be a complete expression
    // with its texts already quoted.
    int count(const QString& where)
    {
        return db::scalar(company(), u"select count(*) from ugyfel where "_s + where).toInt();
    }

private slots:
    void init()
    {
        m_f = new WindowFixture;
        QVERIFY(m_f->openSystem());
        m_company = std::make_unique<TestDatabase>(u"ceg"_s);
        // Opening the test database under the main connection's name is what makes
        // MainConnection(), and with it the wizard, work on it.
        QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
        ScriptedMessages msgs;
        QVERIFY(companyfixture::check(company()));
        m_f->session().CegID = 3;
    }
    void cleanup()
    {
        // The fixture goes first, because its connection still points to the database that
        // m_company owns.
        delete m_f;
        m_f = nullptr;
        m_company.reset();
    }

    // New partners through the four pages: a file that is no workbook stays on page 1, the
    // name column is required, the log's duplicate warning asks, and the last page stores.
    void newPartnersThroughTheWizard()
    {
        db::exec(company(), u"insert into ugyfel (szlanev) values ('Meglévő Kft.')"_s);
        const QString sheet = m_dir.filePath(u"partnerek.xlsx"_s);
        {
            // Row 1 is left for headings and the data starts in row 2. Name and type differ in
            // case from the stored spelling on purpose.
            ImportSheet s(sheet);
            s.row(2, {u"meglévő kft."_s, u"vevő"_s});
            s.row(3, {u"Új Szállító"_s, u"SZÁLLÍTÓ"_s});
            QVERIFY(s.close());
        }
        const QString junk = m_dir.filePath(u"nem.xls"_s);
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file begins with the ZIP signature that xlsx files also have, so a look at the first
        // bytes isn't enough to reject it; opening it as a workbook has to fail.
        f.write("PK\x03\x04 nem munkafüzet");
        f.close();

        ScriptedMessages msgs;
        TPartnerImportForm w(u'U');
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* pages = child<QStackedWidget>(&w, u"Lapok"_s);
        {
            // The block ends the replacement right after the choice, so the next one can install
            // another path.
            OpenAs open(junk);
            QTest::keyClick(child<QPushButton>(&w, u"TallozasBtn"_s), Qt::Key_Space);
        }
        next(&w);
        QCOMPARE(pages->currentIndex(), 0);
        QVERIFY2(msgs.texts().value(0).contains(u"nem.xls"_s), qPrintable(msgs.texts().join(u"|"_s)));
        {
            OpenAs open(sheet);
            QTest::keyClick(child<QPushButton>(&w, u"TallozasBtn"_s), Qt::Key_Space);
        }
        // The x is refused while typing, leaving 3, the last filled row of the sheet.
        retype(child<QLineEdit>(&w, u"EditZaroSor"_s), u"3x"_s);
        QCOMPARE(child<QLineEdit>(&w, u"EditZaroSor"_s)->text(), u"3"_s);
        next(&w);
        QCOMPARE(pages->currentIndex(), 1);
        // The columns of page 2 in their two groups, with the notes on what goes where.
        QCOMPARE(child<QLabel>(&w, u"CimAdatokLabel"_s)->text(), u"Cím adatok:"_s);
        QCOMPARE(child<QLabel>(&w, u"EgyebAdatokLabel"_s)->text(), u"Egyéb adatok:"_s);
        QCOMPARE(child<QLabel>(&w, u"OszlopMegjegyzesMegjegyzes"_s)->text(),
                 u"(Partner adatlapján a partnerhez fűzőtt megjegyzés)"_s);
        QCOMPARE(child<QLabel>(&w, u"OszlopTipusMegjegyzes"_s)->text(),
                 u"(Partner besorolása lehet: Vevő, Szállító, Általános)"_s);
        QCOMPARE(child<QLabel>(&w, u"KotelezoLabel"_s)->text(), u"(A kötelezően megadandó mező *-al jelölve!) "_s);

        msgs.clear();
        next(&w);
        QCOMPARE(msgs.texts(), QStringList{u"Kérem, adja meg az oszlop betűjelét!"_s});
        // The letter key selects the entry in the combo box, here column A for the name and B for
        // the type.
        QTest::keyClick(child<QComboBox>(&w, u"OszlopSzlaNev"_s), Qt::Key_A);
        QTest::keyClick(child<QComboBox>(&w, u"OszlopTipus"_s), Qt::Key_B);
        QCOMPARE(child<QComboBox>(&w, u"OszlopSzlaNev"_s)->currentText(), u"A"_s);
        next(&w);
        QCOMPARE(pages->currentIndex(), 2);
        // A2 is the cell of "meglévő kft.", found to be a duplicate although the stored partner is
        // written with capitals.
        QCOMPARE(child<QPlainTextEdit>(&w, u"EllenorNaplo"_s)->toPlainText(),
                 u"Lehetséges duplikáció (A2): már van ilyen nevű ügyfél!"_s);

        msgs.clear();
        // The answer is queued before the step, since the question about duplicates comes up while
        // the key press is still being handled.
        msgs.answerYes();
        next(&w);
        QCOMPARE(pages->currentIndex(), 3);
        QVERIFY(w.isMaximized()); // the preview has the whole screen
        msgs.answerYes();
        next(&w);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(msgs.texts().contains(u"Az adatok beemelése befejeződött!"_s));
        // The progress text stays readable after the window has been hidden, so it can be checked
        // once the import is over.
        QVERIFY(StatusWindow::progress().text().startsWith(u"Adatok rögzítése folyamatban ("_s));
        QVERIFY(!StatusWindow::progress().isVisible());
        // The original partner has no type, so the one with 'V' is the imported row. It is stored
        // as "Meglévő Kft." although the sheet has small letters, which makes two of that name.
        QCOMPARE(count(u"szlanev = 'Meglévő Kft.' and tipus = 'V'"_s), 1);
        QCOMPARE(count(u"szlanev = 'Meglévő Kft.'"_s), 2);
        QCOMPARE(count(u"szlanev = 'Új Szállító' and tipus = 'S'"_s), 1);
    }

    // A row box takes a row that is not a positive number as the first one; a sheet that is
    // gone when its rows are read leads back to the file page, where "Vissza" is hidden.
    void rowBoxesAndAVanishedSheet()
    {
        const QString sheet = m_dir.filePath(u"eltunik.xlsx"_s);
        {
            ImportSheet s(sheet);
            s.row(2, {u"Valaki"_s});
            QVERIFY(s.close());
        }
        ScriptedMessages msgs;
        TPartnerImportForm w(u'U');
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* pages = child<QStackedWidget>(&w, u"Lapok"_s);
        {
            OpenAs open(sheet);
            QTest::keyClick(child<QPushButton>(&w, u"TallozasBtn"_s), Qt::Key_Space);
        }
        auto* first = child<QLineEdit>(&w, u"EditInduloSor"_s);
        first->setFocus();
        retype(first, u"0"_s);
        // Tab leaves the field, and only then is the 0 replaced by 1.
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(first->text(), u"1"_s);
        next(&w);
        QCOMPARE(pages->currentIndex(), 1);
        QVERIFY(child<QToolButton>(&w, u"VisszaBtn"_s)->isVisible());
        child<QComboBox>(&w, u"OszlopSzlaNev"_s)->setCurrentText(u"A"_s);
        // The sheet was still readable for page 2; deleting it now shows that the rows are read
        // from the file on the next step and not kept from the first reading.
        QVERIFY(QFile::remove(sheet));
        next(&w);
        QCOMPARE(pages->currentIndex(), 0);
        // One message and no more: the failure is reported once, on the way back to the first
        // page.
        QCOMPARE(msgs.texts().size(), 1);
        QVERIFY(!child<QToolButton>(&w, u"VisszaBtn"_s)->isVisible());
        QCOMPARE(count(u"szlanev = 'Valaki'"_s), 0);
    }
};

// Starts a full QApplication, as the wizard is made of widgets.
QTEST_MAIN(TestPartnerImport)
#include "tst_partnerimport.moc"
