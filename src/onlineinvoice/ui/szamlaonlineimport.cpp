/*
 * Asks for issue and delivery periods, downloads the headers of matching invoices and takes the
 * invoices one by one through invoice entry. OK leads to Adatmentes, which checks the dates, runs
 * Importalas and reports what was left out. Both period buttons share one menu, and m_menuTag
 * remembers which pair of dates a click belongs to. SzamlaTipus has to be set before the window is
 * shown, because it chooses the setting keys, the texts and the query context.
 */
#include "szamlaonlineimport.h"

#include "common/dates.h"
#include "common/settings.h"
#include "common/text.h"
#include "db/db.h"
#include "launchers.h"
#include "messages/messages.h"
#include "navimport.h"
#include "navunit.h"
#include "singleinstance.h"
#include "statuswindow.h"
#include "szamlaimport.h"
#include "ui_szamlaonlineimport.h"
#include "widgets/dateedit.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTimer>

#include <exception>

using namespace Qt::StringLiterals;
using namespace onlineinvoice;

namespace {

// The one answer of FuncTAXPOST that offers a retry; other answers than "1" put the invoice on the
// left-out list.
const QString communicationError = u"COMMUNICATION_ERROR"_s;

// The menu items by their codes, as the period routine reads them.
const QStringList monthCodes = {u"HO01"_s,
                                u"HO02"_s,
                                u"HO03"_s,
                                u"HO04"_s,
                                u"HO05"_s,
                                u"HO06"_s,
                                u"HO07"_s,
                                u"HO08"_s,
                                u"HO09"_s,
                                u"HO10"_s,
                                u"HO11"_s,
                                u"HO12"_s};

} // namespace

// Builds the period menu in code. Each item carries its period code in its object name, such as
// DatumPopup_HO03 for March or DatumPopup_N1 for the first quarter. IdoszakBtn1Click tests that
// prefix and DatumPopupClick passes the whole name on, so renaming an item changes behaviour.
TSzamlaOnlineImportForm::TSzamlaOnlineImportForm(QWidget* parent)
    : EditorDialog(u"SzamlaOnlineImportForm"_s, parent, u"&Rendben"_s)
    , m_ui(std::make_unique<Ui::TSzamlaOnlineImportForm>())
    , m_menu(new QMenu(this))
    , m_timer(new QTimer(this))
{
    m_ui->setupUi(body());
    setHelpTopic(u"szamlaonlineimport.htm"_s);
    if (auto* help = findChild<QAction*>(u"ActSugo"_s)) {
        help->setText(u"Segítség"_s);
        addPanelButton(help)->setObjectName(u"HelpBtn"_s);
    }
    saveButton()->setObjectName(u"OKBtn"_s);
    m_menu->setObjectName(u"DatumMenu"_s);
    for (int m = 1; m <= 12; ++m) {
        QAction* a = m_menu->addAction(common::HonapNev(m));
        a->setObjectName(u"DatumPopup_"_s + monthCodes.at(m - 1));
    }
    m_menu->addSeparator();
    const QList<std::pair<QString, QString>> longer = {{u"N1"_s, u"1. negyedév"_s},
                                                       {u"N2"_s, u"2. negyedév"_s},
                                                       {u"N3"_s, u"3. negyedév"_s},
                                                       {u"N4"_s, u"4. negyedév"_s},
                                                       {u"F1"_s, u"1. félév"_s},
                                                       {u"F2"_s, u"2. félév"_s},
                                                       {u"EV"_s, u"Teljes év"_s}};
    for (const auto& [code, text] : longer) {
        QAction* a = m_menu->addAction(text);
        a->setObjectName(u"DatumPopup_"_s + code);
    }
    for (QAction* a : m_menu->actions()) {
        if (!a->isSeparator()) {
            connect(a, &QAction::triggered, this, [this, a] { DatumPopupClick(a->objectName()); });
        }
    }
    connect(m_ui->IdoszakBtn1, &QToolButton::clicked, this, [this] { IdoszakBtn1Click(1); });
    connect(m_ui->IdoszakBtn2, &QToolButton::clicked, this, [this] { IdoszakBtn1Click(2); });
    m_timer->setObjectName(u"ProgressTimer"_s);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TSzamlaOnlineImportForm::ProgressTimerTimer);
}

TSzamlaOnlineImportForm::~TSzamlaOnlineImportForm() = default;

QString TSzamlaOnlineImportForm::typeWord() const
{
    return common::SzamlaTipusNev(SzamlaTipus, false);
}

// The numbers have to follow the order of the field values that the date check returns, since
// Ellenorzesok casts such a value straight to this index.
platform::DateEdit* TSzamlaOnlineImportForm::picker(int which) const
{
    switch (which) {
    case 0:
        return m_ui->kelttol;
    case 1:
        return m_ui->keltig;
    case 2:
        return m_ui->teljesitestol;
    default:
        return m_ui->teljesitesig;
    }
}

// The keys start with the type, for example "BSZAMLAIMP kelttol", so incoming and outgoing
// invoices each remember their own period.
void TSzamlaOnlineImportForm::FormShow()
{
    const QString caption = common::SzamlaTipusNev(SzamlaTipus, true) + u" számlák online importálása"_s;
    setWindowTitle(caption);
    Valtozott = false;
    dbWork([this] {
        m_ui->kelttol->setDate(
            importDatumOlvas(common::CegBeallitasOlvas(SzamlaTipus + u"SZAMLAIMP kelttol"_s, u"0"_s)));
        m_ui->keltig->setDate(importDatumOlvas(common::CegBeallitasOlvas(SzamlaTipus + u"SZAMLAIMP keltig"_s, u"0"_s)));
        m_ui->teljesitestol->setDate(
            importDatumOlvas(common::CegBeallitasOlvas(SzamlaTipus + u"SZAMLAIMP teljesitestol"_s, u"0"_s)));
        m_ui->teljesitesig->setDate(
            importDatumOlvas(common::CegBeallitasOlvas(SzamlaTipus + u"SZAMLAIMP teljesitesig"_s, u"0"_s)));
        if (SzamlaTipus == u"B"_s) {
            m_ui->CBNincsAfa->setChecked(common::CegBeallitasOlvas(SzamlaTipus + u"SZAMLAIMP nincsszlabejafa"_s, u"0"_s)
                                         == u"1"_s);
        }
    });
    // The box belongs to incoming invoices only; the size is adjusted afterwards because the
    // layout changes with it.
    m_ui->CBNincsAfa->setVisible(SzamlaTipus == u"B"_s);
    adjustSize();
    m_ui->kelttol->setFocus();
}

void TSzamlaOnlineImportForm::IdoszakBtn1Click(int tag)
{
    // Stored before the menu opens: popup() returns at once and the click arrives later through
    // the item's signal.
    m_menuTag = tag;
    // The issue dates go by month only: the service answers at most 35 days at a time.
    for (QAction* a : m_menu->actions()) {
        const bool month = a->objectName().startsWith(u"DatumPopup_HO"_s);
        // With tag 1 only HO01 to HO12 stay. The separator has no object name, so it counts as no
        // month and disappears together with the quarters, halves and year.
        a->setVisible(month || tag == 2);
    }
    m_menu->popup(QCursor::pos());
}

void TSzamlaOnlineImportForm::DatumPopupClick(const QString& code)
{
    // The pair is chosen by the button pressed last. The present dates go in together with the
    // code, and whatever the routine leaves in f and t goes back to the same two pickers.
    platform::DateEdit* from = m_menuTag == 1 ? m_ui->kelttol : m_ui->teljesitestol;
    platform::DateEdit* to = m_menuTag == 1 ? m_ui->keltig : m_ui->teljesitesig;
    QDate f = from->date();
    QDate t = to->date();
    common::IdoszakDatumok(f, t, code);
    from->setDate(f);
    to->setDate(t);
}

void TSzamlaOnlineImportForm::SzuresTorlese()
{
    m_ui->kelttol->setDate(QDate());
    m_ui->keltig->setDate(QDate());
}

bool TSzamlaOnlineImportForm::Ellenorzesok()
{
    // The typed text of all four pickers is committed before any date is compared. The first one
    // that refuses gets the focus and ends the check.
    for (int i = 0; i < 4; ++i) {
        if (!picker(i)->commit()) {
            picker(i)->setFocus();
            return false;
        }
    }
    const auto failure = onlineinvoice::Ellenorzesok(
        m_ui->kelttol->date(), m_ui->keltig->date(), m_ui->teljesitestol->date(), m_ui->teljesitesig->date());
    if (!failure) {
        return true;
    }
    // The focus moves before the message, so the user is back in the field concerned once it
    // closes.
    picker(int(failure->field))->setFocus();
    platform::messages().warning(failure->text);
    return false;
}

// Has to use the same keys as FormShow reads. Importalas calls it before the download, so the
// period written is the one asked for, whatever the service answers.
void TSzamlaOnlineImportForm::settingsWrite()
{
    const QString k = SzamlaTipus + u"SZAMLAIMP "_s;
    common::CegBeallitasIr(k + u"kelttol"_s, importDatumErtek(m_ui->kelttol->date()));
    common::CegBeallitasIr(k + u"keltig"_s, importDatumErtek(m_ui->keltig->date()));
    common::CegBeallitasIr(k + u"teljesitestol"_s, importDatumErtek(m_ui->teljesitestol->date()));
    common::CegBeallitasIr(k + u"teljesitesig"_s, importDatumErtek(m_ui->teljesitesig->date()));
    if (SzamlaTipus == u"B"_s) {
        common::CegBeallitasIr(k + u"nincsszlabejafa"_s, m_ui->CBNincsAfa->isChecked() ? u"1"_s : u"0"_s);
    }
}

// Moves the bar one step a second and starts again from 0 after the maximum. With the range 0 to
// 60 set by Importalas, the ordinary text shows up to 30, the slow-server text from 31 to 45 and
// the overload text from 46. After the wrap the ordinary text returns.
void TSzamlaOnlineImportForm::ProgressTimerTimer()
{
    StatusWindow& w = StatusWindow::progress();
    w.setValue(w.value() >= w.maximum() ? 0 : w.value() + 1);
    const int p = w.value();
    if (p >= 46) {
        w.setText(u"A NAV szervere jelenleg túlterhelt..."_s);
    } else if (p <= 30) {
        w.setText(u"NAV "_s + typeWord() + u" számla lekérdezése..."_s);
    } else {
        w.setText(u"Lassulás tapasztalható a NAV szerverén..."_s);
    }
    w.repaint();
}

// Works in two stages: one download of the headers for the whole period, then a query for each
// header's full data. Returns true only when the loop got past the last row. A failed download, a
// "no" to starting or a stop on the way gives false, while invoices left out for a failed query
// don't.
bool TSzamlaOnlineImportForm::Importalas()
{
    platform::MessageService& msg = platform::messages();
    NavImportStore& store = navImportStore();
    TNavUnit& unit = navUnit();
    // A second try in the same window must not report the invoices left out by the first.
    m_kihagyott.clear();
    settingsWrite();

    // However the import ends (an error of the connection included): the window usable
    // again, the timer and the progress window off, the import tables gone.
    struct Cleanup
    {
        TSzamlaOnlineImportForm& form;
        NavImportStore& store;
        ~Cleanup()
        {
            form.m_timer->stop();
            form.setEnabled(true);
            StatusWindow::progress().finish();
            // An exception leaving a destructor while another is under way would end the program,
            // so a failed drop of the tables is swallowed here.
            try {
                store.dropTables();
            } catch (const std::exception&) {
            }
        }
    } cleanup{*this, store};

    const QString word = typeWord();
    // While disabled, the window takes no clicks, so OK can't start a second import during the
    // wait.
    setEnabled(false);
    StatusWindow& progress = StatusWindow::progress();
    progress.start();
    progress.setText(u"NAV "_s + word + u" számlák lekérdezése..."_s);
    progress.repaint();
    const bool downloaded = store.SzamlaImport(unit,
                                               SzamlaTipus,
                                               m_ui->kelttol->date(),
                                               m_ui->keltig->date(),
                                               m_ui->teljesitestol->date(),
                                               m_ui->teljesitesig->date());
    // The window and the progress display are released here already, ahead of the question that
    // follows; Cleanup does it again harmlessly at the end.
    setEnabled(true);
    progress.finish();
    if (!downloaded) {
        return false;
    }
    const QList<core::LetoltottSzamlaFej> rows = store.headerRows();
    if (!msg.yesNo(u"Kérdés"_s,
                   QString::number(rows.size()) + u" db még nem rögzített "_s + word + u" számla található!\r"_s
                       + u"Kívánja most elindítani az adatrögzítést?"_s)) {
        return false;
    }
    const QString context = SzamlaTipus == u"B"_s ? u"BEJSZLAIMP"_s : u"KIMSZLAIMP"_s;
    bool goesOn = true;
    for (const core::LetoltottSzamlaFej& row : rows) {
        // currentInvoice takes no row as argument, so the store has to be pointed at this one
        // first.
        store.setCurrentRow(row.ID);
        setEnabled(false);
        progress.start();
        progress.setRange(0, 60);
        progress.setValue(0);
        progress.setText(u"NAV "_s + word + u" számla lekérdezése..."_s);
        // Starting from the error value makes the loop run at least once; it repeats only while
        // the connection fails and the user wants another try.
        QString result = communicationError;
        while (result == communicationError) {
            progress.setValue(0);
            // The timer runs just around the request, and its ticks arrive only if events are
            // processed during the call.
            m_timer->start();
            result = unit.FuncTAXPOST(u"queryInvoiceData"_s, row.BIZONYLATSZAM, context, 0, true);
            m_timer->stop();
            progress.setValue(progress.maximum());
            progress.repaint();
            if (result == communicationError
                && !msg.yesNo(
                    u"Kérdés"_s,
                    u"Nem sikerült a NAV Online Számla rendszerből lekérdezni a "_s + word
                        + u" számla adatait, a NAV szervere jelenleg túlterhelt! Kívánja ismét megpróbálni?"_s)) {
                // Leaves the inner loop with goesOn false. The row loop then ends after the window
                // was enabled and the progress window closed.
                result.clear();
                goesOn = false;
                break;
            }
        }
        setEnabled(true);
        m_timer->stop();
        progress.finish();
        if (!goesOn) {
            break;
        }
        if (result == u"1"_s) {
            const core::LetoltottSzamla invoice = store.currentInvoice(SzamlaTipus, m_ui->CBNincsAfa->isChecked());
            const launchers::SzamlaImportRogzit& rogzit = launchers::szamlaImportRogzit();
            // Without a registered launcher the id is 0, which is handled like an entry closed
            // without recording.
            const int id = rogzit ? rogzit(invoice, this) : 0;
            if (id > 0) {
                // Set at the first recorded invoice and not taken back, so the opener learns of it
                // even if the import stops later.
                Valtozott = true;
            } else if (msg.yesNo(u"Kérdés"_s, u"Kívánja megszakítani a "_s + word + u" számlák beemelését?"_s)) {
                // Answering no skips just this invoice and goes on with the next. It isn't added
                // to m_kihagyott, which lists failed queries only.
                goesOn = false;
                break;
            }
        } else {
            // The request runs silent: say afterwards which invoices were left out and why.
            const QString reason = !store.lastFailure().isEmpty()  ? u"a számla feldolgozása nem sikerült"_s
                                   : !unit.lastMessage().isEmpty() ? unit.lastMessage()
                                                                   : u"a NAV nem adta át a számla adatait"_s;
            m_kihagyott.append(row.BIZONYLATSZAM + u" ("_s + row.UGYFELNEV.trimmed() + u"): "_s + reason);
        }
    }
    return goesOn;
}

// Shows the left-out invoices after an interrupted import too, as a warning, and then returns
// false. A completed run returns true even if some were left out.
bool TSzamlaOnlineImportForm::Adatmentes()
{
    if (!Ellenorzesok()) {
        return false;
    }
    // Starts false, so an import that throws before giving its result can't pass for a finished
    // one.
    bool done = false;
    dbWork([&] { done = Importalas(); });
    // Put together only now, because the import fills the list.
    const QString left =
        u"A következő "_s + typeWord() + u" számlák kimaradtak a beemelésből:\r"_s + m_kihagyott.join(u"\r"_s);
    if (!done) {
        if (!m_kihagyott.isEmpty()) {
            platform::messages().warning(left);
        }
        return false;
    }
    // Success only when nothing was left out: a silent refusal must not pass for an import.
    if (m_kihagyott.isEmpty()) {
        platform::messages().information(u"Az importálási folyamat sikeresen befejeződött!"_s);
    } else {
        platform::messages().information(u"Az importálási folyamat befejeződött. "_s + left);
    }
    return true;
}

// Returns Valtozott rather than the dialog's result: if the user stops after two of five invoices,
// two are recorded and the register still has to hear of it. When the window may not open, the
// answer is false and nothing is created.
bool SzamlaOnlineImportMeghiv(const QString& type, QWidget* parent)
{
    if (!windowMayOpen(u"SzamlaOnlineImportForm"_s)) {
        return false;
    }
    TSzamlaOnlineImportForm form(parent);
    form.SzamlaTipus = type;
    form.exec();
    return form.Valtozott;
}
