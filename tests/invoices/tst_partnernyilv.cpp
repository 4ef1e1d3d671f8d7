/*
 * Drives the partner register by keyboard and menu actions against a fresh company database,
 * checking both what the windows show and what the tables hold afterwards. A modal window blocks
 * the call that opens it, so a test first hands whenModal() the code to run inside the window and
 * opens it after that; inRegister() does this for the register, and windows opened from there are
 * nested in the same way. SaveAs, ScriptedMessages and StandInPrinters take the place of the save
 * dialog, the message boxes and the printer. Launcher entries outlive a single test, so those set
 * up in init() are removed in cleanup().
 */
#include "companyfixture.h"
#include "konyvelesnyilvform.h"
#include "konyvelesszures.h"
#include "launchers.h"
#include "modaldriver.h"
#include "nyomtpreview.h"
#include "partnernyilv.h"
#include "partnernyomt.h"
#include "partnerszerk.h"
#include "partnerszures.h"
#include "pdftext.h"
#include "printing/standinprinter.h"
#include "scriptedmessages.h"
#include "spreadsheet/workbookreader.h"
#include "statuswindow.h"
#include "szamlanyilv.h"
#include "widgets/desktop.h"
#include "windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Answers the save dialog with a prepared path.
class SaveAs final : public platform::DesktopService
{
public:
    // The service is replaced for as long as the object lives. It keeps the previous one and
    // restores it at the end, so a block around the object limits the effect to one export.
    explicit SaveAs(QString path)
        : m_path(std::move(path))
    {
        m_previous = platform::setDesktopService(this);
    }
    ~SaveAs() override { platform::setDesktopService(m_previous); }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return m_path;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
    bool openUrl(const QUrl&) override { return true; }

private:
    QString m_path;
    platform::DesktopService* m_previous;
};

// The fixture and the company database are rebuilt for each test, so counts and lists can be
// compared with exact numbers.
class TestPartnerNyilv : public QObject
{
    Q_OBJECT

private:
    WindowFixture* m_f = nullptr;
    std::unique_ptr<TestDatabase> m_company;

    QSqlDatabase company() { return m_f->dm().MainConnection(); }
    // A type left out is stored as NULL and means a general partner, neither customer ('V') nor
    // supplier ('S'). For rejtett, NULL means active and 'T' hidden.
    int addPartner(const QString& name, const QVariant& tipus = QVariant(), const QVariant& rejtett = QVariant())
    {
        return db::scalar(company(),
                          u"insert into ugyfel (szlanev, tipus, rejtett) values (?, ?, ?) returning id"_s,
                          {name, tipus, rejtett})
            .toInt();
    }
    // Gives the partner an outgoing invoice, which is enough to make it undeletable. The number is
    // derived from the id, for example SZ-5 for partner 5, so invoices of different partners never
    // share one.
    void invoiceFor(int partner)
    {
        db::exec(company(),
                 u"insert into szamla (tipus, ugyfelid, bizonylatszam, kelt, teljesites, esedekesseg, fizmodkod) "
                 "values ('K', ?, 'SZ-' || ?::text, now(), now(), now(), 2)"_s,
                 {partner, partner});
    }
    // Without a condition it counts every partner, hidden ones included, whatever the register is
    // showing.
    int count(const QString& where = u"true"_s)
    {
        return db::scalar(company(), u"select count(*) from ugyfel where "_s + where).toInt();
    }
    // Reads the rows behind the grid in their displayed order, so comparing the result checks the
    // sorting as well as the filter.
    static QStringList listed(TPartnernyilvForm* w)
    {
        QStringList out;
        for (const auto& p : w->UgyfelQ->rowsInOrder()) {
            out.append(p.szlanev);
        }
        return out;
    }
    static QString header(TPartnernyilvForm* w) { return child<QLabel>(w, u"AblakFejFelirat"_s)->text(); }
    static QTableView* grid(TPartnernyilvForm* w) { return child<QTableView>(w, u"PartnerGrid"_s); }
    static QAction* action(TPartnernyilvForm* w, const QString& name) { return child<QAction>(w, name); }

    // Opens the register from the main window's entry and runs the test inside it.
    void inRegister(const std::function<void(TPartnernyilvForm*)>& body)
    {
        bool ran = false;
        // Has to be set up before run(), which returns only after the register has been closed.
        whenModal<TPartnernyilvForm>([&](TPartnernyilvForm* w) {
            // A failed check inside the body returns from the body alone, so the Escape below is
            // still sent and the register does not stay open and block the run.
            body(w);
            ran = true;
            QTest::keyClick(grid(w), Qt::Key_Escape);
        });
        QVERIFY(launchers::run(launchers::Partnerek, nullptr));
        // Catches the case in which the register never opened; the checks in the body would
        // otherwise be skipped without a failure.
        QVERIFY(ran);
    }

private slots:
    void init()
    {
        m_f = new WindowFixture;
        QVERIFY(m_f->openSystem());
        m_company = std::make_unique<TestDatabase>(u"ceg"_s);
        QVERIFY(db::openConnection(m_f->dm().mainName(), m_company->params()));
        ScriptedMessages msgs;
        QVERIFY(companyfixture::check(company()));
        m_f->session().CegID = 3;
        // Makes the register reachable through launchers::run() and the partner picker, which is
        // how the tests open it.
        registerPartnerRegister();
    }
    void cleanup()
    {
        // The launchers are global, so the entry and both callbacks are cleared before the fixture
        // they work with is deleted.
        launchers::remove(launchers::Partnerek);
        launchers::setPartnerValaszto({});
        launchers::setPartnerSzerk({});
        delete m_f;
        m_f = nullptr;
        m_company.reset();
    }

    // "Partnerek" lists the active partners by name.
    void registerFromMainWindow()
    {
        addPartner(u"Zöld Bt."_s, u"S"_s);
        addPartner(u"Alma Kft."_s, u"V"_s);
        // The hidden partner must be missing both from the list and from the number in the
        // heading.
        addPartner(u"Rejtett Zrt."_s, {}, u"T"_s);
        inRegister([&](TPartnernyilvForm* w) {
            QCOMPARE(listed(w), (QStringList{u"Alma Kft."_s, u"Zöld Bt."_s}));
            QCOMPARE(header(w), u"Partnernyilvántartás (2 partner)"_s);
            QVERIFY(child<QLabel>(w, u"KeresesInfoLabel"_s)->isVisible());
        });
    }

    // At 1024 pixels every button shows whole with its key; a tax number and every title fit.
    void buttonsAndColumnsFit()
    {
        addPartner(u"Alma Kft."_s, u"V"_s);
        // Changes every row, which here is the single partner added above. The made-up number has
        // the form of a real one, at its full length.
        db::execText(company(), u"update ugyfel set adoszam = '88888888-8-88'"_s);
        inRegister([&](TPartnernyilvForm* w) {
            const QString cut = panelButtonCut(w);
            // panelButtonCut() returns a text about a button that doesn't fit and nothing if all
            // do, so the text itself serves as the failure message.
            QVERIFY2(cut.isEmpty(), qPrintable(cut));
            QCOMPARE(child<QToolButton>(w, u"TorlesBtn"_s)->text(), u"Törlés\n[Ctrl+Del]"_s);
            QVERIFY(child<QToolButton>(w, u"BezarasBtn"_s)->text().endsWith(u"[Esc]"_s));
            QTableView* g = grid(w);
            QHeaderView* h = g->horizontalHeader();
            for (int c = 0; c < g->model()->columnCount(); ++c) {
                // Hidden columns have no width, so comparing them with their titles would fail for
                // no reason.
                if (g->isColumnHidden(c)) {
                    continue;
                }
                const QString title = g->model()->headerData(c, Qt::Horizontal).toString();
                // The size hint is the width the header needs to show its title uncut.
                QVERIFY2(h->sectionSize(c) >= h->sectionSizeHint(c), qPrintable(title));
                if (title == u"Adószám"_s) {
                    const int text = g->fontMetrics().horizontalAdvance(u"88888888-8-88"_s);
                    // Strictly greater, because a column exactly as wide as the digits would leave
                    // no room for the cell's margins.
                    QVERIFY2(h->sectionSize(c) > text, qPrintable(QString::number(h->sectionSize(c))));
                }
            }
        });
    }

    // The editor opened on a listed partner walks the register's rows with Alt+K and Alt+E.
    void editorWalksTheListedPartners()
    {
        // init() registers only the register itself; without the editor's own registration, Return
        // would have no editor to open.
        registerPartnerEditor();
        const int alma = addPartner(u"Alma Kft."_s);
        const int zold = addPartner(u"Zöld Bt."_s);
        QStringList shown;
        inRegister([&](TPartnernyilvForm* w) {
            // The editor starts from the current row, so the first partner is selected to leave a
            // next one to step to.
            w->browse()->setCurrentId(alma);
            whenModal<TPartnerszerkForm>([&](TPartnerszerkForm* e) {
                QVERIFY(child<QAction>(e, u"ActKovetkezo"_s)->isEnabled());
                shown << child<QLabel>(e, u"DBTextID"_s)->text();
                QTest::keyClick(e, Qt::Key_K, Qt::AltModifier);
                shown << child<QLabel>(e, u"DBTextID"_s)->text();
                QTest::keyClick(e, Qt::Key_E, Qt::AltModifier);
                shown << child<QLabel>(e, u"DBTextID"_s)->text();
                QTest::keyClick(e, Qt::Key_Escape);
            });
            QTest::keyClick(grid(w), Qt::Key_Return);
        });
        // The ids were collected while the editor was open and are compared here: forward to the
        // second partner, then back to the first.
        QCOMPARE(shown, (QStringList{QString::number(alma), QString::number(zold), QString::number(alma)}));
    }

    // The picker of an outgoing invoice lists customers and general partners, on "kov".
    void pickerForOutgoingInvoice()
    {
        addPartner(u"Ács Bt."_s, u"V"_s);
        const int kovacs = addPartner(u"Kovács és Fia"_s);
        // The name fits "kov", but the partner is a supplier and must not be offered for an
        // outgoing invoice.
        addPartner(u"Kovászos Szállító"_s, u"S"_s);
        addPartner(u"Lakatos"_s, u"V"_s);
        whenModal<TPartnernyilvForm>([&](TPartnernyilvForm* w) {
            // "Ács Bt." and "Lakatos" are listed as well, so the searched name does not filter the
            // list; it only chooses the row to start on.
            QCOMPARE(listed(w), (QStringList{u"Ács Bt."_s, u"Kovács és Fia"_s, u"Lakatos"_s}));
            QCOMPARE(w->browse()->currentId(), kovacs);
            // Return picks the current row in this mode, where in the register it opens the
            // editor.
            QTest::keyClick(grid(w), Qt::Key_Return);
        });
        launchers::PartnerValasztoMezok m;
        m.KeresettNev = u"kov"_s;
        m.szallito = false;
        QVERIFY(launchers::partnerValaszto());
        const auto chosen = launchers::partnerValaszto()(m, nullptr);
        QVERIFY(chosen);
        QCOMPARE(chosen->id, kovacs);
    }

    // The posting filter's partner search picks from the register: the chosen id and name.
    void postingFilterPicker()
    {
        // This partner sorts before the wanted one, so a picker that simply stayed on its first
        // row would fail the test.
        addPartner(u"Első"_s);
        const int second = addPartner(u"Második"_s, u"S"_s);
        whenModal<TPartnernyilvForm>([&](TPartnernyilvForm* w) {
            QCOMPARE(w->browse()->currentId(), second); // the partner shown first
            QTest::keyClick(grid(w), Qt::Key_Return);
        });
        launchers::PartnerValasztoMezok m;
        // Here the starting row is given by id and not by name. A supplier is chosen, so this
        // search isn't limited to customers.
        m.KivalasztandoID = second;
        QVERIFY(launchers::partnerValaszto());
        const auto chosen = launchers::partnerValaszto()(m, nullptr);
        QVERIFY(chosen);
        QCOMPARE(chosen->id, second);
        QCOMPARE(chosen->szlanev, u"Második"_s);
    }

    // A partner nothing names is deleted; one named by an invoice is hidden and leaves the list.
    void deleteAndHide()
    {
        const int free = addPartner(u"Szabad"_s);
        const int invoiced = addPartner(u"Számlázott"_s);
        invoiceFor(invoiced);
        ScriptedMessages msgs;
        inRegister([&](TPartnernyilvForm* w) {
            w->browse()->setCurrentId(free);
            // Queued before the key press, because the question is asked while Ctrl+Del is being
            // handled.
            msgs.answerYes();
            QTest::keyClick(grid(w), Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(count(u"id = %1"_s.arg(free)), 0);
            QCOMPARE(listed(w), QStringList{u"Számlázott"_s});

            w->browse()->setCurrentId(invoiced);
            msgs.answerYes();
            QTest::keyClick(grid(w), Qt::Key_Delete, Qt::ControlModifier);
            // The row is still in the table, only marked as hidden, so the invoice keeps its
            // partner. The list shows active partners and is empty by now.
            QCOMPARE(count(u"id = %1 and rejtett = 'T'"_s.arg(invoiced)), 1);
            QVERIFY(listed(w).isEmpty());
        });
        QVERIFY(msgs.texts().join(u'\n').contains(u"Ez a partner véglegesen nem törölhető"_s));
        // The question names the partner in its caption; the first message belongs to the first
        // deletion.
        QCOMPARE(msgs.shown().first().caption, u"Törlés (Szabad)"_s);
    }

    // Ten listed, three referenced: seven deleted, three hidden, and all partners shown.
    void massDelete()
    {
        QList<int> ids;
        for (int i = 0; i < 10; ++i) {
            // The number is padded to two digits, "Partner 00" to "Partner 09", so sorting by name
            // gives the order of insertion and ids[4] is "Partner 04".
            ids.append(addPartner(u"Partner %1"_s.arg(i, 2, 10, QChar(u'0'))));
        }
        invoiceFor(ids[1]);
        invoiceFor(ids[4]);
        invoiceFor(ids[8]);
        ScriptedMessages msgs;
        inRegister([&](TPartnernyilvForm* w) {
            // Three answers are queued, since the operation asks repeatedly before it starts; the
            // first question already states that 10 partners are affected.
            msgs.answerYes();
            msgs.answerYes();
            msgs.answerYes();
            action(w, u"TomegesTorlesAct"_s)->trigger();
            // The three partners left are all hidden by now. Seeing them here proves that the
            // register has switched to showing every partner; with active ones only, the list
            // would be empty.
            QCOMPARE(listed(w), (QStringList{u"Partner 01"_s, u"Partner 04"_s, u"Partner 08"_s}));
            QCOMPARE(header(w), u"Partnernyilvántartás (3 partner)"_s);
        });
        QCOMPARE(count(), 3);
        QCOMPARE(count(u"rejtett = 'T'"_s), 3);
        QVERIFY(msgs.texts().contains(u"A tömeges törlés művelet sikeresen befejeződött!"_s));
        // The text remains after the progress window is hidden, so it can be read once the work is
        // done.
        QCOMPARE(StatusWindow::progress().text(), u"Partnerek törlése folyamatban..."_s);
        QVERIFY(!StatusWindow::progress().isVisible());
        QVERIFY(msgs.shown().first().text.contains(u"10 partnert"_s));
    }

    // Not the administrator: refused, even with the delete right, and nothing changes.
    void massDeleteRefusedForOtherUser()
    {
        for (int i = 0; i < 3; ++i) {
            addPartner(u"Marad %1"_s.arg(i));
        }
        // Changing the user in the session is enough, and nothing has to be restored, because
        // init() builds a new fixture with its own session.
        m_f->session().FelhasznaloID = m_f->addUser(u"konyvelo"_s, u"jelszo"_s, u"Könyvelő"_s);
        ScriptedMessages msgs;
        inRegister([&](TPartnernyilvForm* w) { action(w, u"TomegesTorlesAct"_s)->trigger(); });
        QCOMPARE(count(), 3);
        QVERIFY(msgs.texts().value(0).startsWith(u"Ez a művelet csak Rendszergazda jogosultsággal érhető el!"_s));
    }

    // F4: with no type ticked no way of closing passes; the criteria then filter the list and
    // their description shows on the filter mark.
    void filterWindow()
    {
        addPartner(u"Kovács Vevő"_s, u"V"_s);
        addPartner(u"Kovács Általános"_s);
        addPartner(u"Nagy Általános"_s);
        ScriptedMessages msgs;
        inRegister([&](TPartnernyilvForm* w) {
            bool filtered = false;
            whenModal<TPartnerSzuresForm>([&](TPartnerSzuresForm* f) {
                // The three boxes start ticked, so one press of the space bar on each clears them
                // all.
                for (const char* box : {"CBVevo", "CBSzallito", "CBAltalanos"}) {
                    QTest::keyClick(child<QCheckBox>(f, QString::fromLatin1(box)), Qt::Key_Space);
                }
                // F10 and Escape are both refused with the same message, hence the two equal
                // entries expected in msgs. The focus then goes to the first type box.
                QTest::keyClick(f, Qt::Key_F10);
                QVERIFY(f->isVisible());
                QTest::keyClick(f, Qt::Key_Escape);
                QVERIFY(f->isVisible());
                QCOMPARE(msgs.texts(), (QStringList{invoices::PartnerTipusHiany, invoices::PartnerTipusHiany}));
                QVERIFY(child<QCheckBox>(f, u"CBVevo"_s)->hasFocus());
                QTest::keyClick(child<QCheckBox>(f, u"CBAltalanos"_s), Qt::Key_Space);
                auto* kod = child<QLineEdit>(f, u"kodtol"_s);
                // Only the digit gets through. The context menu is switched off as well, so its
                // paste command can't bring in letters.
                QTest::keyClicks(kod, u"a1b"_s);
                QCOMPARE(kod->text(), u"1"_s);
                QVERIFY(kod->contextMenuPolicy() == Qt::NoContextMenu);
                QTest::keyClicks(child<QLineEdit>(f, u"nev"_s), u"kov"_s);
                QTest::keyClick(f, Qt::Key_F10);
                // Noted inside the window's code, as f can't be used after the window has closed.
                // It stays false if F10 was refused.
                filtered = !f->isVisible();
            });
            QTest::keyClick(grid(w), Qt::Key_F4);
            QVERIFY(filtered);
            // "Kovács Vevő" drops out by its type and "Nagy Általános" by its name; "kov" matches
            // the beginning of the name regardless of case.
            QCOMPARE(listed(w), QStringList{u"Kovács Általános"_s});
            // Default criteria give no description at all, so the filter mark has something to
            // show only when the user has narrowed the list.
            QCOMPARE(invoices::PartnerSzuresFeltetel(invoices::PartnerSzures{}).leiras, QStringList());
            auto* mark = child<QLabel>(w, u"SzurtListaFelirat"_s);
            QVERIFY(mark->isVisible());
            QVERIFY2(mark->toolTip().contains(u"partner típusa szerint: általános,"_s), qPrintable(mark->toolTip()));
            QVERIFY(mark->toolTip().contains(u"a név \"kov\" részlettel kezdődik,"_s));
        });
    }

    // The export with and without notes, read back from the written workbook.
    void exportWithAndWithoutNotes()
    {
        const int a = addPartner(u"Alfa"_s, u"V"_s);
        addPartner(u"Béta"_s, {}, u"T"_s);
        // The note has a Windows line break, to show that the workbook gets a plain \n in its
        // place.
        db::exec(company(), u"update ugyfel set megjegyzes = ? where id = ?"_s, {u"első\r\nmásodik"_s, a});
        QTemporaryDir dir;
        const QString plain = dir.filePath(u"sima.xlsx"_s);
        const QString withNotes = dir.filePath(u"megjegyzessel.xlsx"_s);
        ScriptedMessages msgs;
        inRegister([&](TPartnernyilvForm* w) {
            // Switches the filter off so that the hidden "Béta" is exported too; its row is needed
            // to check the "Rejtett" column.
            action(w, u"SzuresKiAct"_s)->trigger();
            {
                SaveAs save(plain);
                msgs.answerNo(); // do not open the file
                action(w, u"ExcelOszlopokAct"_s)->trigger();
            }
            {
                SaveAs save(withNotes);
                msgs.answerNo();
                action(w, u"ExcelMegjegyzesselAct"_s)->trigger();
            }
            // The notes are not kept in the list afterwards.
            QVERIFY(w->UgyfelQ->rowAt(0).megjegyzes.isEmpty());
        });
        const auto p = spreadsheet::openWorkbook(plain);
        QVERIFY(p.workbook);
        // cell() takes the column first and the row second: column 2 of row 1 is the heading
        // "Név", and the partners follow from row 2.
        QCOMPARE(p.workbook->cell(2, 1).text, u"Név"_s);
        QCOMPARE(p.workbook->cell(10, 1).text, u"Rejtett"_s);
        // Column 11 holds the notes in the other export; here even its heading must be missing.
        QCOMPARE(p.workbook->cell(11, 1).kind, spreadsheet::Cell::Kind::Empty);
        QCOMPARE(p.workbook->cell(2, 2).text, u"Alfa"_s);
        // An active partner leaves the cell empty instead of writing a "no"; the hidden one in row
        // 3 has "Igen".
        QCOMPARE(p.workbook->cell(10, 2).kind, spreadsheet::Cell::Kind::Empty);
        QCOMPARE(p.workbook->cell(10, 3).text, u"Igen"_s);
        const auto n = spreadsheet::openWorkbook(withNotes);
        QVERIFY(n.workbook);
        QCOMPARE(n.workbook->cell(11, 1).text, u"Megjegyzés"_s);
        QCOMPARE(n.workbook->cell(11, 2).text, u"első\nmásodik"_s);
    }

    // F9 prints the listed partners through the preview; the PDF read back as text.
    void printToPdf()
    {
        const int onlyZip = addPartner(u"Csak Irányítószám"_s, u"V"_s);
        // Only the postal code is filled in, so the printed address has to cope with a missing
        // town and street.
        db::exec(company(), u"update ugyfel set szlairsz = '1111' where id = ?"_s, {onlyZip});
        addPartner(u"Cím Nélküli"_s, u"S"_s);
        ScriptedMessages msgs;
        QTemporaryDir dir;
        // The printed jobs are kept as PDF under dir, which therefore has to outlive the printers.
        printing::StandInPrinters printers(dir.path());
        inRegister([&](TPartnernyilvForm* w) {
            // Three windows are nested here: the register opens the print window, that opens the
            // preview on F10, and F9 in the preview prints.
            whenModal<TPartnernyomtForm>([](TPartnernyomtForm* p) {
                QCOMPARE(p->windowTitle(), u"Partnernyilvántartás nyomtatása"_s);
                whenModal<TPreviewForm>([](TPreviewForm* v) { QTest::keyClick(v, Qt::Key_F9); });
                QTest::keyClick(p, Qt::Key_F10);
            });
            QTest::keyClick(grid(w), Qt::Key_F9);
            // The job may arrive after the preview has closed, so the test waits up to ten seconds
            // for it.
            QTRY_COMPARE_WITH_TIMEOUT(printers.jobs().size(), 1, 10000);
            // The closed windows may leave the register inactive, and it should be active again
            // before inRegister() sends it Escape.
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
        });
        QVERIFY2(msgs.shown().isEmpty(), qPrintable(msgs.texts().join(u'|')));
        QCOMPARE(printers.jobs().size(), 1);
        const QString text = testsupport::pdfPageText(printers.jobs()[0].pdf, 1, false);
        QVERIFY(text.contains(u"Partnernyilvántartás"_s));
        QVERIFY(text.contains(u"( 2 partner )"_s));
        QVERIFY(text.contains(u"csak aktív (nem rejtett) partnerek."_s));
        // The comma stays after the postal code even though no town follows it.
        QVERIFY2(text.contains(u"1111 ,"_s), qPrintable(text));
        QVERIFY(text.contains(u"Cím Nélküli"_s));
        QVERIFY(text.contains(u"Szállító"_s));
        QVERIFY(text.contains(u"1/1 oldal"_s));
        QCOMPARE(invoices::PartnerNyomtatottCim({}), QString());
    }

    // Unhiding is offered only on a hidden row.
    // "Partner hivatkozások áttekintése": the partner's invoices and postings in their registers.
    void invoicesAndPostingsOfThePartner()
    {
        const int alma = addPartner(u"Alma Kft."_s, u"V"_s);
        const int zold = addPartner(u"Zöld Bt."_s, u"V"_s);
        invoiceFor(alma);
        // The second partner's invoice must not appear, which shows that the invoice register was
        // opened for the selected partner alone.
        invoiceFor(zold);
        registerSzamlanyilv();
        ScriptedMessages msgs;
        inRegister([&](TPartnernyilvForm* w) {
            w->browse()->setCurrentId(alma);
            QStringList invoices;
            whenModal<TSzamlanyilvForm>([&](TSzamlanyilvForm* r) {
                QCOMPARE(r->SzamlaTipus(), u"K"_s);
                for (const auto& sor : r->sorok()) {
                    invoices << sor.ugyfelnev;
                }
                // Closes the invoice register from the inside; until then trigger() below does not
                // return.
                r->reject();
            });
            action(w, u"KimenoSzamlakAct"_s)->trigger();
            QCOMPARE(invoices, QStringList{u"Alma Kft."_s});
            bool postings = false;
            whenModal<TKonyvelesnyilvForm>([&](TKonyvelesnyilvForm* r) {
                QCOMPARE(r->criteria().KivalasztottPartnerID, alma);
                QCOMPARE(r->criteria().ugyfelnev, u"Alma Kft."_s);
                // No starting date is set, so the partner's postings are shown without a lower
                // time limit.
                QVERIFY(!r->criteria().datumtol.isValid());
                r->reject();
                postings = true;
            });
            action(w, u"KonyvelesListaAct"_s)->trigger();
            QVERIFY(postings);
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
        });
        // cleanup() doesn't remove these two entries, so the test that registered them does. A
        // failed check inside the register doesn't skip this, as it returns only from the lambda.
        launchers::remove(launchers::KimenoSzamlak);
        launchers::remove(launchers::BejovoSzamlak);
    }
    // The menu is opened once on an active and once on a hidden row, because the action's
    // visibility is settled for the current row when the menu opens.
    void unhideOnlyOnHiddenRow()
    {
        const int active = addPartner(u"Aktív"_s);
        const int hidden = addPartner(u"Rejtett"_s, {}, u"T"_s);
        ScriptedMessages msgs;
        inRegister([&](TPartnernyilvForm* w) {
            action(w, u"SzuresKiAct"_s)->trigger(); // every partner, the hidden one too
            QCOMPARE(listed(w).size(), 2);
            w->browse()->setCurrentId(active);
            QTest::keyClick(grid(w), Qt::Key_F12);
            // The menu is a popup that takes the keyboard, so Escape goes to it and not to the
            // register, which would close.
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            QVERIFY(!action(w, u"ToroltVisszaAct"_s)->isVisible());
            w->browse()->setCurrentId(hidden);
            QTest::keyClick(grid(w), Qt::Key_F12);
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            QVERIFY(action(w, u"ToroltVisszaAct"_s)->isVisible());
            action(w, u"ToroltVisszaAct"_s)->trigger();
        });
        // Unhiding writes NULL back, the same value an ordinary partner has, so both rows are
        // counted.
        QCOMPARE(count(u"rejtett is null"_s), 2);
    }
};

// Starts a full QApplication, which windows, focus and popups require.
QTEST_MAIN(TestPartnerNyilv)
#include "tst_partnernyilv.moc"
