// How little a new report writes on the shared pieces: its criteria and their filter
// window (FilterDialog's binding table), its statement, its streamed list (a register over
// StreamedRows), its print (the list-print frame and the print dialog's option table) and
// its export. The example lists the partners of the company with their invoiced gross,
// filtered by town. A real report puts its boxes in a .ui; here they are made in code.

#include "common/amounts.h"
#include "common/printing.h"
#include "common/settings.h"
#include "companyfixture.h"
#include "excelmentes.h"
#include "filterdialog.h"
#include "listprintdialog.h"
#include "modaldriver.h"
#include "nyomtpreview.h"
#include "pdftext.h"
#include "printing/standinprinter.h"
#include "registerdialog.h"
#include "scripteddesktop.h"
#include "scriptedmessages.h"
#include "spreadsheet/workbookreader.h"
#include "streamedrows.h"
#include "windowfixture.h"
#include "xlsxcells.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace {

// -- The report's own code: criteria, statement, rows, windows.

struct TelepulesKriteriumok
{
    QString varos;
    // The int is bound to the position of the mode box in TTelepulesSzuresForm. It starts at
    // Kezdodik, so "Bud" typed with the mode left alone finds Budapest and Budaörs but not Szeged.
    int varosMod = common::Kezdodik;
    // Assigning a fresh value brings back the initialisers above, so a criterion added later is
    // reset too, with no change here.
    void SzuresTorlese() { *this = {}; }
};

// The one source of both halves of the filter: reload takes the SQL text and its values from the
// result, leiras() takes the description lines. A criterion added here therefore reaches the query
// and the printed heading together.
common::FilterConditions feltetelek(const TelepulesKriteriumok& k)
{
    common::FilterConditions f;
    // The alias u must be the one that reload gives to ugyfel; renaming it in only one of the two
    // places breaks the statement.
    common::SzuresSzoveg(f, k.varos, k.varosMod, u"u.szlavaros"_s, u"a partner települése"_s);
    return f;
}

struct TelepulesSor
{
    int id = 0;
    QString nev;
    QString varos;
    Money brutto;
};

// Reads by position, so the select in reload has to keep the order id, name, town, sum. The sum
// goes to Money as decimal text, with no conversion to double here.
TelepulesSor olvas(const QSqlQuery& q)
{
    return {q.value(0).toInt(),
            q.value(1).toString(),
            q.value(2).toString(),
            Money::fromDecimalText(q.value(3).toString())};
}

} // namespace

class TTelepulesSzuresForm : public FilterDialog<TelepulesKriteriumok>
{
    Q_OBJECT
public:
    // The criteria are taken by reference and the accepted input lands in the caller's own object,
    // so k has to outlive the window.
    TTelepulesSzuresForm(TelepulesKriteriumok& k, QWidget* parent = nullptr)
        : FilterDialog(u"TelepulesSzuresForm"_s, k, parent)
    {
        auto* varos = new QLineEdit(body());
        varos->setObjectName(u"varos"_s);
        auto* mod = new QComboBox(body());
        // The chosen entry is stored as the int varosMod, so these entries have to stay in the
        // order of the mode constants.
        mod->addItems({u"kezdődik:"_s, u"pontosan:"_s, u"tartalmazza:"_s});
        auto* layout = new QVBoxLayout(body());
        layout->addWidget(mod);
        layout->addWidget(varos);
        // Ties both boxes to their fields in one call; this class has no load or store code of its
        // own for them.
        bindText(varos, mod, &TelepulesKriteriumok::varos, &TelepulesKriteriumok::varosMod);
    }
};

// Works on its own copy of the rows and of the filter description, so the print shows what the
// list held when the window was made and runs no query again.
class TTelepulesNyomtForm : public ListPrintDialog
{
    Q_OBJECT
public:
    TTelepulesNyomtForm(QList<TelepulesSor> sorok, QStringList leiras, QWidget* parent)
        : ListPrintDialog(u"TelepulesNyomtForm"_s, common::listPrintOptions(u"Településlista"_s), parent)
        , m_sorok(std::move(sorok))
        , m_leiras(std::move(leiras))
    {
        auto* layout = new QVBoxLayout(body());
        // The boxes are neither kept in members nor connected here, so the object name is the
        // handle by which other code finds them.
        for (const auto& [name, caption] : {std::pair{u"CBDatum"_s, u"Lista dátumának megjelenítése"_s},
                                            std::pair{u"CBRacsozas"_s, u"Sor segéd rácsozás"_s},
                                            std::pair{u"CBSatirozas"_s, u"Sor segéd satírozás"_s}}) {
            auto* box = new QCheckBox(caption, body());
            box->setObjectName(name);
            layout->addWidget(box);
        }
        setWindowTitle(u"Partnerek településenként nyomtatása"_s);
    }

protected:
    // Fills the heading first, since ListPrint takes it in its constructor, then lays out the
    // column headings, the row cells and the summary. The columns span 0-90, 92-152 and 154-194,
    // with a gap of 2 between them; headings, cells and totals repeat the same left edges and
    // widths, so a column has to be moved in all of them.
    report::Report buildReport() override
    {
        report::ListHeading h;
        h.title = u"Partnerek településenként"_s;
        std::tie(h.line1, h.line2) = listLines();
        h.printedAt = QDateTime::currentDateTime();
        h.count = u"( %1 partner )"_s.arg(m_sorok.size());
        // Depends on the description lines alone: with no line the heading is marked as
        // unfiltered.
        h.filtered = !m_leiras.isEmpty();
        h.filter = m_leiras;
        h.footer = common::ListaLablec();
        report::ListPrint list(report::ListDesign::portrait(), h, listOptions(u"Településlista"_s));
        // The captions start at 1 and are 5 high, so they end at 6; the rule at 6.5 still fits
        // into the height of 7.
        list.setHeadingHeight(7);
        list.heading({0, 1, 90, 5}, u"Partner neve"_s);
        list.heading({92, 1, 60, 5}, u"Település"_s);
        list.heading({154, 1, 40, 5}, u"Bruttó (Ft)"_s, Qt::AlignRight);
        list.headingRule(6.5, 0.3);
        // Each row is 5 high and its cells take 0.5 to 4.5, which leaves 0.5 free above and below.
        // The returned object turns a function of TelepulesSor into a cell text.
        const auto rows = list.setRows(m_sorok, 5);
        // Only the name may wrap; the town and the gross are plain cells.
        list.wrappingCell({0, 0.5, 90, 4}, rows.text([](const TelepulesSor& s) { return s.nev; }));
        list.cell({92, 0.5, 60, 4}, rows.text([](const TelepulesSor& s) { return s.varos; }));
        list.cell({154, 0.5, 40, 4},
                  rows.text([](const TelepulesSor& s) { return common::OsszegFormazas(0, s.brutto); }),
                  Qt::AlignRight);
        // Added up from the same rows that are printed, as Money and not from the rounded texts:
        // 127000 + 25400 gives 152400, printed as "152 400".
        Money total;
        for (const TelepulesSor& s : m_sorok) {
            total += s.brutto;
        }
        list.closingRule();
        // A reference into the list, so the texts pushed below land in its summary band. This has
        // to be done before list.report() hands over the result.
        report::Band& sum = list.section().summary;
        sum.heightMm = 7;
        sum.texts.push_back(
            report::textAt({92, 1.5, 60, 4.5}, report::Text::fixed(u"Összesen:"_s), report::ListPrint::font(9, true)));
        sum.texts.push_back(report::textAt({154, 1.5, 40, 4.5},
                                           report::Text::fixed(common::OsszegFormazas(0, total)),
                                           report::ListPrint::font(9, true),
                                           Qt::AlignRight));
        return list.report();
    }

private:
    QList<TelepulesSor> m_sorok;
    QStringList m_leiras;
};

using TelepulesRows = TypedRowModel<TelepulesSor>;

// Pairs each grid column with the function that reads its value. The field names matter beyond the
// grid: SZLANEV is also the sort field in TTelepulesListaForm. The gross travels as Money inside
// the variant, not as text, so it stays a number for the export. The last two functions both give
// the partner's id.
static TelepulesRows* makeRows()
{
    return new TelepulesRows(
        {{BrowseColumn::hidden(u"ID"_s), [](const TelepulesSor& s) { return QVariant(s.id); }},
         {{u"SZLANEV"_s, u"Partner neve"_s, 40}, [](const TelepulesSor& s) { return QVariant(s.nev); }},
         {{u"SZLAVAROS"_s, u"Település"_s, 20}, [](const TelepulesSor& s) { return QVariant(s.varos); }},
         {BrowseColumn::forint(u"BRUTTO"_s, u"Bruttó"_s, 14),
          [](const TelepulesSor& s) { return QVariant::fromValue(s.brutto); }}},
        [](const TelepulesSor& s) { return qint64(s.id); },
        [](const TelepulesSor& s) { return s.id; });
}

// Showing the window calls browse()->open(), and reload starts the statement whose rows
// StreamedRows reads with olvas into m_rows. Rows arrive after the start has returned, so whatever
// needs the whole list has to go through m_stream->complete() first.
class TTelepulesListaForm : public RegisterDialog
{
    Q_OBJECT
public:
    TTelepulesListaForm(TelepulesKriteriumok& k, QWidget* parent = nullptr)
        : RegisterDialog(u"TelepulesListaForm"_s, u"wwDBGrid1"_s, makeRows(), u"TelepulesLista"_s, parent)
        , m_k(k)
        , m_rows(static_cast<TelepulesRows*>(rows()))
        , m_stream(new StreamedRows<TelepulesSor>(m_rows, olvas, this))
    {
        setWindowTitle(u"Partnerek településenként"_s);
        auto* print = new QAction(u"Nyomtatás"_s, this);
        print->setObjectName(u"NyomtatasAct"_s);
        print->setShortcut(Qt::Key_F9);
        auto* excel = new QAction(u"Excelbe ment"_s, this);
        excel->setObjectName(u"ExcelAct"_s);
        excel->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
        auto* close = new QAction(u"Bezárás"_s, this);
        close->setShortcut(Qt::Key_Escape);
        setActions({print, excel}, nullptr, close);
        connect(print, &QAction::triggered, this, [this] {
            // The function makes the print window only when printList calls it, so rows and
            // description are those of that moment. Its list of ints is ignored: the rows of the
            // model are printed, in their current order.
            printList(u"PARTNERLISTA_NYOMTATAS"_s, u"TelepulesNyomtForm"_s, [this](const QList<int>&) {
                return std::make_unique<TTelepulesNyomtForm>(m_rows->rowsInOrder(), leiras(), this);
            });
        });
        connect(excel, &QAction::triggered, this, [this] {
            // An incomplete list would give a short file and a wrong sum, so nothing is exported
            // when complete() returns false.
            if (m_stream->complete()) {
                core::ExportTabla t = core::ExportTablaRacsbol(m_rows, grid()->horizontalHeader());
                // The large customers in bold; the totals row gives the count under the
                // names and the sum of the gross.
                t.sorStilus = [this](int r) {
                    // Both sides are in the same units, and the limit itself counts as large:
                    // 127000 and 100000 are bold, 25400 is not.
                    return core::ExportSorStilus{m_rows->rowAt(r).brutto.units() >= Money::forint(100000).units(), {}};
                };
                t.osszesenSor = true;
                // Index 0 is the name and not the id, because the hidden column is left out of the
                // exported table. The gross needs no setting here; its total comes out as a SUM
                // formula.
                t.oszlopok[0].osszesen = {core::ExportOsszeg::Mod::Ertek, u"%1 partner"_s.arg(m_rows->rowCount())};
                core::ExcelbeMentes(this, t, u"Partnerek településenként"_s, u"PARTNERLISTA_NYOMTATAS"_s);
            }
        });
        // Set before FormShow opens the browse, so the first load is already sorted by name.
        browse()->RendezesMezo = u"SZLANEV"_s;
        // The criteria are read again at each run, so a change in the caller's object takes effect
        // at the next reload.
        browse()->reload = [this] {
            const common::FilterConditions f = feltetelek(m_k);
            // The left join keeps partners without an invoice and coalesce turns their null sum
            // into 0. "where true" lets the conditions be appended whether there are some or none.
            // The typed town is not pasted into the text but passed separately in f.values, which
            // must come from the same f as sqlText().
            m_stream->start(database(Database::Company).connectionName(),
                            u"_TelepulesLista"_s,
                            u"select u.id, u.szlanev, u.szlavaros, coalesce(sum(sz.brutto), 0) from ugyfel u "
                            "left join szamla sz on sz.ugyfelid = u.id where true"_s
                                + f.sqlText() + u" group by u.id, u.szlanev, u.szlavaros order by "_s
                                + browse()->orderBy(u"SZLANEV"_s),
                            f.values);
        };
        browse()->completeRows = [this] { m_stream->complete(); };
    }

    QStringList leiras() const
    {
        // Works on a separate list, because SzuresLeirasLezaras changes the lines in place.
        QStringList l = feltetelek(m_k).leiras;
        common::SzuresLeirasLezaras(l);
        return l;
    }

protected:
    void FormShow() override { browse()->open(); }
    // Gives the base window the same completeness test that the export uses.
    bool rowsComplete() override { return m_stream->complete(); }

private:
    // A reference, not a copy: the criteria must live as long as this window.
    TelepulesKriteriumok& m_k;
    TelepulesRows* m_rows;
    StreamedRows<TelepulesSor>* m_stream;
};

// -- Driving it as a user would.

class TestReportExample : public QObject
{
    Q_OBJECT

private slots:
    // Builds everything anew for each test function. The company connection has to be open before
    // company() is used by the check and the inserts.
    void init()
    {
        m_f = new WindowFixture;
        QVERIFY(m_f->openSystem());
        m_company = std::make_unique<TestDatabase>(u"ceg"_s);
        QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
        ScriptedMessages msgs;
        QVERIFY(companyfixture::check(company()));
        common::RegBeallitasIr(true, u"AblakMeret"_s, u"PreviewForm"_s, u"1100x700"_s);
        // Two towns begin with "Bud" and one does not, so the filter must keep two partners with
        // 152400 together. Only one of these reaches the limit for bold.
        for (const auto& [name, town, gross] : {std::tuple{u"Alfa Kft."_s, u"Budapest"_s, 127000},
                                                std::tuple{u"Béta Bt."_s, u"Budaörs"_s, 25400},
                                                std::tuple{u"Gamma Zrt."_s, u"Szeged"_s, 50800}}) {
            // The returned id links the invoice to its partner without assuming what the database
            // numbers from.
            const int id = db::scalar(company(),
                                      u"insert into ugyfel (szlanev, szlavaros) values (?, ?) returning id"_s,
                                      {name, town})
                               .toInt();
            db::exec(company(),
                     u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod, "
                     "netto, afa, brutto) values ('K', ?, ?, now(), now(), now(), 2, 0, 0, ?)"_s,
                     {id, name, gross});
        }
    }
    void cleanup()
    {
        // The fixture goes before the database, since the connection that company() returns
        // belongs to its data module.
        delete m_f;
        m_f = nullptr;
        m_company.reset();
    }

    void filterListPrintAndExport()
    {
        ScriptedMessages msgs;
        QTemporaryDir dir;
        printing::StandInPrinters printers(dir.path());
        ScriptedDesktop desktop;
        const QString xlsx = dir.filePath(u"telepulesek.xlsx"_s);
        desktop.answerNext(xlsx);
        msgs.answerNo(); // the export is not opened

        // The filter: towns beginning with "Bud".
        TelepulesKriteriumok k;
        // Has to be set up before exec(), which does not return until the window closes; the keys
        // are pressed from inside its event loop.
        whenModal<TTelepulesSzuresForm>([](TTelepulesSzuresForm* d) {
            QTest::keyClicks(child<QLineEdit>(d, u"varos"_s), u"Bud"_s);
            QTest::keyClick(d, Qt::Key_F10);
        });
        TTelepulesSzuresForm filter(k);
        QCOMPARE(filter.exec(), int(QDialog::Accepted));
        QCOMPARE(k.varos, u"Bud"_s);

        // The list, its print through the preview, its export.
        TTelepulesListaForm list(k);
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        auto* grid = list.findChild<QTableView*>();
        // Rows are streamed in after the window is shown, so the count is waited for, not read
        // once.
        QTRY_COMPARE(grid->model()->rowCount(), 2);
        // The preview opens while the print window is still being handled, so its own handler is
        // set before F10 starts the print.
        whenModal<TTelepulesNyomtForm>([](TTelepulesNyomtForm* p) {
            whenModal<TPreviewForm>([](TPreviewForm* v) { QTest::keyClick(v, Qt::Key_F9); });
            QTest::keyClick(p, Qt::Key_F10);
        });
        QTest::keyClick(grid, Qt::Key_F9);
        QCOMPARE(printers.jobs().size(), 1);
        const QString page = testsupport::pdfPageText(printers.jobs()[0].pdf, 1);
        QVERIFY(page.contains(u"Partnerek településenként"_s));
        QVERIFY(page.contains(u"( 2 partner )"_s));
        QVERIFY(page.contains(u"a partner települése \"Bud\" részlettel kezdődik."_s));
        QVERIFY(page.contains(u"Alfa Kft."_s) && page.contains(u"Béta Bt."_s) && !page.contains(u"Gamma"_s));
        QVERIFY(page.contains(u"Összesen:"_s) && page.contains(u"152 400"_s));
        QVERIFY(page.contains(u"1/1 oldal"_s));

        // The print windows took the focus; without an active list the Alt+X shortcut would not
        // fire.
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QTest::keyClick(grid, Qt::Key_X, Qt::AltModifier);
        const auto book = spreadsheet::openWorkbook(xlsx);
        QVERIFY(book.workbook);
        // Row 1 holds the captions, rows 2 and 3 the partners by name, row 4 the totals. The
        // captions start in column 1 with the name, which shows that the hidden id was not
        // written.
        QCOMPARE(book.workbook->cell(1, 1).text, u"Partner neve"_s);
        QCOMPARE(book.workbook->cell(1, 2).text, u"Alfa Kft."_s); // column, row
        QCOMPARE(book.workbook->cell(3, 3).number, 25400.0);
        QCOMPARE(book.workbook->cell(1, 4).text, u"2 partner"_s); // the totals row
        QCOMPARE(book.workbook->cell(3, 4).number, 152400.0);
        // The large customer's row is bold, the other not; the totals row is.
        const testsupport::ReadBook cells = testsupport::readBook(xlsx);
        QVERIFY(cells.cells[u"A2"_s].bold && cells.cells[u"C2"_s].bold);
        QVERIFY(!cells.cells[u"A3"_s].bold);
        QVERIFY(cells.cells[u"A4"_s].bold);
        // The range covers the two partner rows and leaves out the caption row.
        QCOMPARE(cells.cells[u"C4"_s].formula, u"SUM(C2:C3)"_s);
    }

private:
    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;
};

// The test shows real widgets, so it needs the application object that this macro creates.
QTEST_MAIN(TestReportExample)
#include "tst_reportexample.moc"
