/*
 * Runs the entry window of one invoice, outgoing (type K) or incoming (anything else, in practice
 * B), and opens it for the menu and other windows. The invoice lives in m_doc: readHeader copies
 * the boxes into it, a rule from the invoices namespace changes it, and showDocument writes it
 * back, so a handler that skips readHeader loses what was just typed. While m_loading is set, the
 * guarded handlers ignore changes the code itself makes to the boxes. The public fields must be
 * set before exec, because FormShow picks texts, columns and the document by them. Saving goes
 * through Adatmentes, in two stages.
 */
#include "szamlarogzit.h"

#include "browse.h"
#include "common/amounts.h"
#include "common/lookups.h"
#include "db/db.h"
#include "launchers.h"
#include "messages/messages.h"
#include "rights.h"
#include "session.h"
#include "settings/settings.h"
#include "singleinstance.h"
#include "ui_szamlarogzit.h"
#include "windowgeometry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSplitter>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using common::Money;
using invoices::DatumMezo;
using invoices::SzamlaMezo;

namespace {

// Also the key of the busy check in SzamlaRogzitMeghiv and the caller name handed to the partner
// windows, so all of these must agree on it.
const QString formName = u"SzamlaRogzitForm"_s;
const QString gridKey = u"Szamla_rogzites_tetelek"_s;

// VTSZ, MENNYISEG and CALCMEE are in the list whatever the setting; just one of their flags
// follows vtsz. CalcOsszesen can therefore look up MENNYISEG in either case. The field names are
// what it searches by, so a renamed field has to be renamed there too.
QList<BrowseColumn> lineColumns(bool vtsz)
{
    return {BrowseColumn::hidden(u"ID"_s),
            {u"CALCJOGCIM"_s, u"Jogcím"_s, 30, true, true},
            {u"CALCOSZLOP"_s, u"Stelvarodnik oszlopa"_s, 24, true, true},
            {u"CALCAFANEV"_s, u"ÁFA%"_s, 6, true, true},
            {u"NETTO"_s, u"Nettó"_s, 14, true, true},
            {u"AFA"_s, u"ÁFA"_s, 14, true, true},
            {u"BRUTTO"_s, u"Bruttó"_s, 14, true, true},
            {u"MEGJEGYZES"_s, u"Megjegyzés"_s, 30, true, true},
            {u"CALCCSOPORT"_s, u"Csoport"_s, 20, true, true},
            {u"VTSZ"_s, u"VTSZ"_s, 15, vtsz, true},
            {u"MENNYISEG"_s, u"Mennyiség"_s, 14, vtsz, true},
            {u"CALCMEE"_s, u"Mee."_s, 6, vtsz, true}};
}

QString forint(Money m)
{
    return common::OsszegFormazas(0, m) + u" Ft"_s;
}

} // namespace

// SzamlaTipus and ImportMod are set after construction, so nothing here may depend on them
// directly. The lambdas test the type when they run, and whatever differs by type in looks or
// wording waits for FormShow.
TSzamlaRogzitForm::TSzamlaRogzitForm(QWidget* parent)
    : EntryDialog(formName, parent, u"&Mentés"_s, Kind::Resizable)
    , m_ui(std::make_unique<Ui::TSzamlaRogzitForm>())
{
    setWindowTitle(u"Számla rögzítése"_s);
    m_ui->setupUi(body());
    // The width is meant for 96 dpi and grows with the screen: at 144 dpi it is 856 * 144 / 96 =
    // 1284 pixels. Multiplying first keeps the integer division from cutting the scale factor down
    // to 1.
    setMinimumWidth(856 * logicalDpiX() / 96);

    ActUjPartner = addWindowAction(this, u"ActUjPartner"_s, u"Új partner felvitele [F2]"_s, Qt::Key_F2);
    ActPartnerTalloz = addWindowAction(this, u"ActPartnerTalloz"_s, u"Keresés [F3]"_s, Qt::Key_F3);
    // No text yet: the wording differs between outgoing and incoming invoices, and FormShow fills
    // it in.
    ActAutoKitoltes = addWindowAction(this, u"ActAutoKitoltes"_s, QString(), Qt::Key_F4);
    ActAutoKitoltes2 = addWindowAction(this,
                                       u"ActAutoKitoltes2"_s,
                                       u"Következő számla felvitel a partner előző számlája alapján [Ctrl+F4]"_s,
                                       QKeySequence(Qt::CTRL | Qt::Key_F4));
    // The partner register as picker belongs to the partners' windows; without it F3 stays off.
    ActPartnerTalloz->setEnabled(static_cast<bool>(launchers::partnerValaszto()));

    // The grid keeps working on the list inside m_doc through this pointer. Assigning a new value
    // to m_doc is fine, since the address stays the same, but the grid then has to be told with
    // TeteladatokFrissitese. The columns start without the quantity ones because the setting is
    // not read until FormShow.
    m_lines =
        new EntryLineGrid(*this, this, m_ui->TetelGrid, saveButton(), gridKey, &m_doc.tetelek, lineColumns(false));
    addLineButtons(m_lines->actions());
    m_ui->BtnUjPartner->setDefaultAction(ActUjPartner);
    m_ui->BtnPartnerTalloz->setDefaultAction(ActPartnerTalloz);
    m_ui->BtnAutoKitoltes->setDefaultAction(ActAutoKitoltes);
    m_ui->UpDown1Fel->setArrowType(Qt::UpArrow);
    m_ui->UpDown1Le->setArrowType(Qt::DownArrow);
    // Without focus of their own, the arrows can be clicked while the cursor stays in the box
    // being edited.
    m_ui->UpDown1Fel->setFocusPolicy(Qt::NoFocus);
    m_ui->UpDown1Le->setFocusPolicy(Qt::NoFocus);
    // With Enter navigation these buttons are taken out of the focus order, so moving on from a
    // box does not stop at them. Their actions can still be reached by mouse and by F2, F3 and F4.
    if (session().EnterNavigacio) {
        for (QToolButton* b : {m_ui->BtnUjPartner, m_ui->BtnPartnerTalloz, m_ui->BtnAutoKitoltes}) {
            b->setFocusPolicy(Qt::NoFocus);
        }
    }
    m_ui->KontrollBrutto->setDecimals(0);
    m_ui->EditMnetto->setDecimals(0);

    m_partner = new EntryPartnerBox(m_ui->KiirUgyfelnev, this);
    m_predecessors = new QStandardItemModel(this);
    // Column 1 holds the invoice number to show and column 0 the id, the order in which
    // loadPredecessors fills its rows.
    m_ui->EditElozmeny->setLookupModel(m_predecessors, 1, 0);
    m_ui->EditElozmeny->setSearchMode(platform::LookupEdit::searchModeFromSetting(
        platform::Settings::read(true, u"Beállítások"_s, u"Törzs keresés módja"_s, u"AUTO+POPUP"_s)));

    // The totals under their columns.
    m_footer = new BrowseFooter(m_ui->TetelGrid, body());
    m_footer->setObjectName(u"Footer"_s);
    // The index of the grid plus one puts the footer directly beneath it.
    if (auto* l = qobject_cast<QBoxLayout*>(m_ui->TetelGrid->parentWidget()->layout())) {
        l->insertWidget(l->indexOf(m_ui->TetelGrid) + 1, m_footer);
    }
    connect(ActUjPartner, &QAction::triggered, this, &TSzamlaRogzitForm::ujPartner);
    connect(ActPartnerTalloz, &QAction::triggered, this, &TSzamlaRogzitForm::UgyfelTallozas);
    // F4 fills in by partner for incoming invoices and from the previous invoice for outgoing
    // ones. Ctrl+F4 gives outgoing invoices the by-partner variant and does nothing for the
    // others.
    connect(ActAutoKitoltes, &QAction::triggered, this, [this] { AutoKitoltes(SzamlaTipus == u"B"_s); });
    connect(ActAutoKitoltes2, &QAction::triggered, this, [this] {
        if (SzamlaTipus == u"K"_s) {
            AutoKitoltes(true);
        }
    });
    connect(m_ui->UpDown1Fel, &QToolButton::clicked, this, [this] { UpDown1Click(true); });
    connect(m_ui->UpDown1Le, &QToolButton::clicked, this, [this] { UpDown1Click(false); });

    // Four date boxes have an exit rule. DBFordafaesed has none; readHeader picks up its value.
    connect(m_ui->DBKelt, &platform::DateEdit::leftChangedOrEmpty, this, [this] { dateLeft(DatumMezo::Kelt); });
    connect(
        m_ui->DBTeljesites, &platform::DateEdit::leftChangedOrEmpty, this, [this] { dateLeft(DatumMezo::Teljesites); });
    connect(m_ui->DBEsedekesseg, &platform::DateEdit::leftChangedOrEmpty, this, [this] {
        dateLeft(DatumMezo::Esedekesseg);
    });
    connect(m_ui->DBAfaesed, &platform::DateEdit::leftChangedOrEmpty, this, [this] { dateLeft(DatumMezo::Afaesed); });
    // The index also changes when FormShow fills the list and when showDocument selects the stored
    // mode; without the m_loading test each of those would run the payment rule on a half-loaded
    // document.
    connect(m_ui->DBFizmodkod, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading) {
            return;
        }
        readHeader();
        invoices::FizmodValtas(m_doc, m_k, m_ui->DBFizmodkod->currentData().toInt());
        showDocument();
    });
    // clicked comes from the user's action and not from setChecked, so showDocument can set the
    // tick without starting the rule.
    connect(m_ui->CBPenzforgalmiAFA, &QCheckBox::clicked, this, [this](bool ticked) {
        if (m_loading) {
            return;
        }
        readHeader();
        invoices::PenzforgalmiValtas(m_doc, m_k, ticked);
        showDocument();
    });
    // The net box and its labels follow the tick at once. Ticking also asks for a proposed
    // original net amount: if there is one it goes into both the document and the box, and if not,
    // the earlier amount stays. Unticking leaves eredetiNetto as it was and clears just the flag.
    connect(m_ui->CBMnetto, &QCheckBox::clicked, this, [this](bool ticked) {
        m_ui->EditMnetto->setVisible(ticked);
        m_ui->LabelMnetto->setVisible(ticked);
        m_ui->LabelMnettoHint->setVisible(ticked);
        if (m_loading) {
            return;
        }
        readHeader();
        m_doc.reszlegesAfa = ticked;
        if (!ticked) {
            return;
        }
        std::optional<Money> proposal;
        dbWork([&] { proposal = invoices::reszlegesAfaJavaslat(database(Database::Company), m_doc); });
        if (proposal) {
            m_doc.eredetiNetto = *proposal;
            m_ui->EditMnetto->setDecimalText(proposal->toDecimalText());
        }
        m_ui->EditMnetto->setFocus();
        platform::messages().information(invoices::ReszlegesAfaInfo);
    });
    // The rule gets the amount the box held when it was entered as well as the new one, so it can
    // compare the two. If it reports a change to the lines, the grid is refreshed with the same
    // line kept current.
    connect(m_ui->KontrollBrutto, &platform::ForintEdit::leftChanged, this, [this] {
        const Money atEntry = Money::fromDecimalText(m_ui->KontrollBrutto->decimalTextOnEntry());
        m_doc.kontrollBrutto = Money::fromDecimalText(m_ui->KontrollBrutto->decimalText());
        bool fitted = false;
        dbWork([&] { fitted = invoices::kontrollBruttoKilepes(database(Database::Company), m_doc, atEntry); });
        if (fitted) {
            m_lines->TeteladatokFrissitese(m_lines->currentLine());
        }
    });
    // Choosing from the list loads the partner's data into the invoice. Merely leaving the box
    // runs the exit rule instead, and for incoming invoices refreshes the predecessors, which
    // depend on the partner.
    connect(m_ui->KiirUgyfelnev, &platform::LookupEdit::picked, this, [this](int id) {
        if (!m_loading) {
            UgyfelAdatokBeallitasa(id, true);
        }
    });
    connect(m_ui->KiirUgyfelnev, &platform::LookupEdit::left, this, [this] {
        if (m_loading) {
            return;
        }
        UgyfelOnExitFigyelo();
        if (SzamlaTipus == u"B"_s) {
            dbWork([&] { loadPredecessors(); });
        }
    });
    m_ui->DBSzamlaszam->installEventFilter(this);
    m_ui->EditElozmeny->installEventFilter(this);
}

// Defined here because deleting m_ui needs the complete Ui class, which ui_szamlarogzit.h brings
// in.
TSzamlaRogzitForm::~TSzamlaRogzitForm() = default;

// The line dialog gets the reverse of the invoice's letter: type K gives B, and any other type
// gives K.
QString TSzamlaRogzitForm::irany() const
{
    return SzamlaTipus == u"K"_s ? u"B"_s : u"K"_s;
}

// The order matters. The settings and payment modes in m_k come first, because loading the
// document uses them. The payment list must be filled before showDocument looks up the stored mode
// in it, or the box would stay without a selection. MentettID is cleared so that an id from an
// earlier showing cannot be returned.
void TSzamlaRogzitForm::FormShow()
{
    MentettID = 0;
    const bool kimeno = SzamlaTipus == u"K"_s;
    setHelpTopic(kimeno ? u"szamlarogzites.htm"_s : u"bejovo_szamlarogzites.htm"_s);
    m_k.importMod = ImportMod;
    if (!dbWork([&] {
            const QSqlDatabase db = database(Database::Company);
            m_k.beallitasok = invoices::SzamlaBeallitasok::olvas(db);
            m_k.fizmodok = invoices::fizmodLista(db);
        })) {
        closeAtOnce();
        return;
    }
    // clear and addItem move the current index, which would start the payment mode handler before
    // a document is loaded.
    m_loading = true;
    m_ui->DBFizmodkod->clear();
    for (const invoices::Fizmod& f : m_k.fizmodok) {
        m_ui->DBFizmodkod->addItem(f.megnevezes, f.id);
    }
    m_lines->setColumns(lineColumns(m_k.beallitasok.vtsz));

    // The partial tax tick and the predecessor belong to incoming invoices, the number arrows to
    // outgoing ones. The casts give the braced list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->CBMnetto),
                       static_cast<QWidget*>(m_ui->EditElozmeny),
                       static_cast<QWidget*>(m_ui->LabelElozmeny),
                       static_cast<QWidget*>(m_ui->LabelElozmenyHint)}) {
        w->setVisible(!kimeno);
    }
    m_ui->UpDown1Fel->setVisible(kimeno);
    m_ui->UpDown1Le->setVisible(kimeno);
    // Hidden until showDocument decides by evaLathato of the loaded document.
    m_ui->CBEVA->hide();
    ActAutoKitoltes->setText(kimeno ? u"Következő számla felvitel az előző alapján [F4]"_s
                                    : u"Kitöltés a partner utolsó számlája alapján [F4]"_s);
    m_ui->KiirUgyfelnev->setToolTip(kimeno ? u"Lista frissítése (Általános és Vevő típusú partnerek)"_s
                                           : u"Lista frissítése (Általános és Szállító típusú partnerek)"_s);
    m_loading = false;
    BizonylatAdatokBetoltese();
    // m_loaded is false when the load failed or the invoice had been deleted; the window is
    // closing then and nothing may be taken over.
    if (ImportMod && m_loaded) {
        showItems();
        // Once the window is up, so that it is visible while the take-over works.
        QTimer::singleShot(50, this, &TSzamlaRogzitForm::atvetel);
    }
}

// Shows the downloaded invoice's items under the entry grid. The view, the splitter and their
// connections are made on the first call; the model is filled anew on each call.
void TSzamlaRogzitForm::showItems()
{
    static const QString layoutKey = u"Szamla_import_tetelek"_s;
    static const QString heightKey = u"SzamlaRogitGrid1Height"_s;
    if (!m_items) {
        m_items = new QTableView(this);
        m_items->setObjectName(u"wwDBGrid2"_s);
        m_items->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_items->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_items->setSelectionMode(QAbstractItemView::SingleSelection);
        // The lines above, the downloaded items below, half and half unless the user moved
        // the divider last time.
        auto* split = new QSplitter(Qt::Vertical, m_ui->TetelGrid->parentWidget());
        split->setObjectName(u"TetelSplitter"_s);
        if (auto* l = m_ui->TetelGrid->parentWidget()->layout()) {
            // replaceWidget hands back the old layout item, which now belongs to the caller.
            // Deleting it frees the item and not the grid, which moves into the splitter next.
            delete l->replaceWidget(m_ui->TetelGrid, split);
        }
        split->addWidget(m_ui->TetelGrid);
        split->addWidget(m_items);
        const int stored = platform::Settings::read(true, u"GridParameter"_s, heightKey, u"0"_s).toInt();
        // The splitter has no real height until the layout has run, hence the zero timer. With 400
        // pixels in all, a stored 250 gives 250 and 150; a stored 0, or a 500 left over from a
        // larger window, gives 200 and 200.
        QTimer::singleShot(0, split, [split, stored] {
            const int total = split->height();
            const int top = stored > 0 && stored < total ? stored : total / 2;
            split->setSizes({top, total - top});
        });
        // m_itemsLoading keeps the default widths and the restored layout set below from being
        // saved as if the user had chosen them.
        const auto save = [this] {
            if (!m_itemsLoading) {
                RacsOszlopokMentese(m_items, layoutKey);
            }
        };
        connect(m_items->horizontalHeader(), &QHeaderView::sectionMoved, this, save);
        connect(m_items->horizontalHeader(), &QHeaderView::sectionResized, this, save);
        connect(this, &QDialog::finished, this, [this] {
            platform::Settings::write(true, u"GridParameter"_s, heightKey, QString::number(m_ui->TetelGrid->height()));
        });
    }
    auto* model = new QStandardItemModel(m_items);
    model->setHorizontalHeaderLabels({u"Számlán szereplő megnevezés"_s,
                                      u"Mennyiség"_s,
                                      u"Mee."_s,
                                      u"ÁFA%"_s,
                                      u"Nettó"_s,
                                      u"ÁFA"_s,
                                      u"Bruttó"_s,
                                      u"Előleg"_s});
    // An empty currency, HUF and FT are all shown as Ft; another code is shown trimmed and in
    // capitals, so " eur " becomes EUR.
    if (Letoltott) {
        QString unit = Letoltott->fej.DEVIZANEM.trimmed().toUpper();
        if (unit.isEmpty() || unit == u"HUF"_s || unit == u"FT"_s) {
            unit = u"Ft"_s;
        }
        // The rate names are read once into a hash instead of once per item. An id that is not
        // found gives an empty cell.
        QHash<int, QString> rates;
        dbWork([&] {
            QSqlQuery q = db::exec(database(Database::Company), u"select id, rovidnev from afakulcs"_s);
            while (q.next()) {
                rates.insert(q.value(0).toInt(), q.value(1).toString());
            }
        });
        const auto amount = [&unit](common::Money m) {
            auto* item = new QStandardItem(common::OsszegFormazas(2, m) + u" "_s + unit);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return item;
        };
        for (const core::LetoltottSzamlaTetel& t : Letoltott->tetelek) {
            auto* quantity = new QStandardItem(common::OsszegFormazas(4, t.MENNYISEG));
            quantity->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The gross is not a field of the item but is added up here: net 1000 and tax 270 show
            // as 1270.
            model->appendRow({new QStandardItem(t.TERMEKNEV),
                              quantity,
                              new QStandardItem(t.MEE),
                              new QStandardItem(rates.value(t.AFAKOD)),
                              amount(t.NETTO),
                              amount(t.AFA),
                              amount(t.NETTO + t.AFA),
                              new QStandardItem(t.ELOLEG == 1 ? u"Igen"_s : QString())});
        }
    }
    m_items->setModel(model);
    m_itemsLoading = true;
    // One width for each header label above. The loop runs to the model's column count, so a new
    // column needs a new number here as well.
    const int widths[] = {45, 10, 6, 6, 14, 14, 14, 8};
    for (int c = 0; c < model->columnCount(); ++c) {
        m_items->setColumnWidth(c, defaultColumnWidth(m_items, c, widths[c]));
    }
    // After the defaults, so that a stored layout overrides them.
    RacsOszlopokBetoltese(m_items, layoutKey);
    m_itemsLoading = false;
}

// Takes the downloaded invoice over into m_doc, once per window: m_atveve is set before the work
// starts, so a second call returns at once even if the first one failed. A registered hook
// replaces the built-in take-over entirely, and in that case the warnings list stays empty.
void TSzamlaRogzitForm::atvetel()
{
    if (m_atveve || !Letoltott) {
        return;
    }
    m_atveve = true;
    QStringList warnings;
    m_loading = true;
    dbWork([&] {
        const QSqlDatabase db = database(Database::Company);
        if (const auto& hook = invoices::szamlaAtvetel()) {
            hook(db, m_doc, *Letoltott, m_k.fizmodok);
        } else {
            const invoices::SzamlaAtvetel a = invoices::SzamlaImportAtvetel(db, *Letoltott, QDate::currentDate());
            invoices::AtvetelAlkalmazasa(m_doc, a, m_k);
            warnings = a.figyelmeztetesek;
        }
        // Run after either way of taking over, because both visibility flags have to reflect the
        // document as it has now become.
        invoices::FordAfaEsedOnOff(db, m_doc);
        m_doc.evaLathato = invoices::evaLathato(m_doc);
    });
    // Cleared before the grid is refreshed, since CalcOsszesen returns without totals while it is
    // set. The warnings wait until the result is on screen behind them.
    m_loading = false;
    showDocument();
    m_lines->TeteladatokFrissitese(m_doc.tetelek.isEmpty() ? -1 : 0);
    for (const QString& w : warnings) {
        platform::messages().warning(w);
    }
}

// Has no dbWork of its own; its callers run it inside theirs. The same holds for loadPredecessors.
void TSzamlaRogzitForm::loadPartners()
{
    m_partner->load(database(Database::Company), SzamlaTipus == u"K"_s ? u"V"_s : u"S"_s);
}

// Offers the partner's incoming invoices that have no predecessor themselves, without the number
// now in the number box, so an invoice cannot be picked as its own predecessor. Outgoing invoices
// and invoices without a partner get an empty list.
void TSzamlaRogzitForm::loadPredecessors()
{
    m_predecessors->clear();
    // clear drops the columns too, and the lookup relies on two of them even when there are no
    // rows.
    m_predecessors->setColumnCount(2);
    if (SzamlaTipus != u"B"_s || m_doc.fej.ugyfelid <= 0) {
        return;
    }
    QSqlQuery q = db::exec(database(Database::Company),
                           u"select id, bizonylatszam from szamla where tipus = 'B' and elozmenyszla is null and "
                           "ugyfelid = ? and bizonylatszam <> ? order by bizonylatszam"_s,
                           {m_doc.fej.ugyfelid, m_ui->DBSzamlaszam->text().trimmed()});
    while (q.next()) {
        auto* id = new QStandardItem;
        id->setData(q.value(0).toInt(), Qt::DisplayRole);
        m_predecessors->appendRow({id, new QStandardItem(q.value(1).toString())});
    }
}

// Loads the invoice to modify, the source to copy or a new document, as the two ids say, and fills
// the window from it. Whether the database work fails or the invoice turns out to be deleted,
// m_loaded stays false and the window closes; a message is given here just for the deleted one.
void TSzamlaRogzitForm::BizonylatAdatokBetoltese()
{
    m_loading = true;
    invoices::SzamlaBetoltesKeres request;
    request.ModositandoID = ModositandoID;
    request.BetoltendoID = BetoltendoID;
    request.SzamlaTipus = SzamlaTipus;
    // The session remembers the last invoice date separately for outgoing and incoming invoices.
    request.utolsoKelt = SzamlaTipus == u"K"_s ? session().UtolsoKimenoSzamlaKelt : session().UtolsoBejovoSzamlaKelt;
    request.today = QDate::currentDate();
    invoices::SzamlaBetoltes r;
    const bool ok = dbWork([&] {
        loadPartners();
        r = invoices::BizonylatAdatokBetoltese(database(Database::Company), request, m_k);
    });
    if (!ok || r.torolt) {
        m_loading = false;
        if (ok) {
            platform::messages().warning(invoices::SzamlaToroltUzenet);
        }
        m_loaded = false;
        closeAtOnce();
        return;
    }
    m_doc = r.doc;
    // The loader may answer with another source id than it was asked for; the focus choice below
    // goes by its answer.
    BetoltendoID = r.BetoltendoID;
    m_autoKitoltes = r.autoKitoltesElerheto;
    ActAutoKitoltes->setEnabled(m_autoKitoltes);
    ActAutoKitoltes->setVisible(m_autoKitoltes);
    ActAutoKitoltes2->setEnabled(m_autoKitoltes && SzamlaTipus == u"K"_s);
    setWindowTitle(r.caption);
    showDocument();
    // Cleared before the grid refresh so that CalcOsszesen can work. An empty list has no current
    // line, which is passed as -1.
    m_loading = false;
    m_lines->TeteladatokFrissitese(m_doc.tetelek.isEmpty() ? -1 : 0);
    m_loaded = true;
    // An invoice copied from another starts in the number box; a new or modified one starts in the
    // partner box.
    if (ModositandoID == 0 && BetoltendoID != 0) {
        m_ui->DBSzamlaszam->setFocus();
    } else {
        m_ui->KiirUgyfelnev->setFocus();
    }
}

// Writes the header of m_doc into the boxes. The lines are not touched, so callers that changed
// them refresh the grid themselves. The earlier value of m_loading is put back rather than false,
// because BizonylatAdatokBetoltese calls this in the middle of its own load.
void TSzamlaRogzitForm::showDocument()
{
    const bool loading = m_loading;
    m_loading = true;
    const invoices::SzamlaFej& f = m_doc.fej;
    m_ui->KiirUgyfelnev->setText(m_doc.ugyfelnev);
    m_ui->DBSzamlaszam->setText(f.bizonylatszam);
    // findData gives -1 for a mode that is not in the list, which leaves the box without a
    // selection; readHeader then reads 0 from it.
    m_ui->DBFizmodkod->setCurrentIndex(m_ui->DBFizmodkod->findData(f.fizmodkod));
    m_ui->DBKelt->setDate(f.kelt);
    m_ui->DBTeljesites->setDate(f.teljesites);
    m_ui->DBEsedekesseg->setDate(f.esedekesseg);
    m_ui->DBAfaesed->setDate(f.afaesed);
    m_ui->DBFordafaesed->setDate(f.fordafaesed);
    m_ui->DBFordafaesed->setVisible(m_doc.fordAfaEsedLathato);
    m_ui->LabelFordafaesed->setVisible(m_doc.fordAfaEsedLathato);
    m_ui->KontrollBrutto->setDecimalText(m_doc.kontrollBrutto.toDecimalText());
    m_ui->EditMnetto->setDecimalText(m_doc.eredetiNetto.toDecimalText());
    m_ui->EditElozmeny->setText(f.elozmenyszla);
    m_ui->DBMegjegyzes->setText(f.megjegyzes);
    m_ui->CBPenzforgalmiAFA->setChecked(f.penzforgalmiafas);
    m_ui->CBEVA->setChecked(f.evas);
    m_ui->CBEVA->setVisible(m_doc.evaLathato);
    // The partial tax part counts for incoming invoices alone; for others the boxes stay hidden
    // whatever the flag says.
    const bool partial = SzamlaTipus == u"B"_s && m_doc.reszlegesAfa;
    m_ui->CBMnetto->setChecked(partial);
    m_ui->EditMnetto->setVisible(partial);
    m_ui->LabelMnetto->setVisible(partial);
    m_ui->LabelMnettoHint->setVisible(partial);
    m_loading = loading;
}

// What the user typed that the exit rules have not taken yet.
void TSzamlaRogzitForm::readHeader()
{
    invoices::SzamlaFej& f = m_doc.fej;
    f.bizonylatszam = m_ui->DBSzamlaszam->text();
    f.fizmodkod = m_ui->DBFizmodkod->currentData().toInt();
    f.kelt = m_ui->DBKelt->date();
    f.teljesites = m_ui->DBTeljesites->date();
    f.esedekesseg = m_ui->DBEsedekesseg->date();
    f.afaesed = m_ui->DBAfaesed->date();
    f.fordafaesed = m_ui->DBFordafaesed->date();
    // An empty box becomes a null QString, which Qt tells apart from an empty one, for instance
    // when binding SQL values.
    f.megjegyzes = m_ui->DBMegjegyzes->text().isEmpty() ? QString() : m_ui->DBMegjegyzes->text();
    f.elozmenyszla = SzamlaTipus == u"B"_s ? m_ui->EditElozmeny->text() : QString();
    f.penzforgalmiafas = m_ui->CBPenzforgalmiAFA->isChecked();
    f.evas = m_ui->CBEVA->isChecked();
    m_doc.reszlegesAfa = SzamlaTipus == u"B"_s && m_ui->CBMnetto->isChecked();
    m_doc.kontrollBrutto = Money::fromDecimalText(m_ui->KontrollBrutto->decimalText());
    m_doc.eredetiNetto = Money::fromDecimalText(m_ui->EditMnetto->decimalText());
    // A shortcut can start a command while the partner box still has the focus, so its exit rule
    // has not run. A text that differs from the stored name shows this, and the rule is run now.
    if (m_ui->KiirUgyfelnev->text() != m_doc.ugyfelnev) {
        UgyfelOnExitFigyelo();
    }
}

// Runs the exit rule of one date box. readHeader puts the new date into m_doc while dateOnEntry
// still supplies the former one, so the rule sees both. The boxes are rewritten if the rule
// reports a change, as it may touch other dates too.
void TSzamlaRogzitForm::dateLeft(DatumMezo mezo)
{
    if (m_loading) {
        return;
    }
    const platform::DateEdit* box = mezo == DatumMezo::Kelt          ? m_ui->DBKelt
                                    : mezo == DatumMezo::Teljesites  ? m_ui->DBTeljesites
                                    : mezo == DatumMezo::Esedekesseg ? m_ui->DBEsedekesseg
                                                                     : m_ui->DBAfaesed;
    readHeader();
    if (invoices::DatumOnExitFigyelo(m_doc, m_k, mezo, box->dateOnEntry(), QDate::currentDate())) {
        showDocument();
    }
}

void TSzamlaRogzitForm::UgyfelOnExitFigyelo()
{
    m_partner->UgyfelOnExitFigyelo(m_doc.fej.ugyfelid, m_doc.ugyfelnev);
}

// A date box with the focus hands it over so that its exit rules run first; the partner
// box runs its exit rule.
void TSzamlaRogzitForm::DatumOnExitFigyelo()
{
    // Boxes not named here need no hand-over, because readHeader takes their content as it stands.
    QWidget* w = focusWidget();
    if (w == m_ui->DBKelt || w == m_ui->DBTeljesites || w == m_ui->DBEsedekesseg || w == m_ui->DBAfaesed
        || w == m_ui->DBFordafaesed || w == m_ui->KontrollBrutto || w == m_ui->EditMnetto) {
        saveButton()->setFocus();
    } else if (w == m_ui->KiirUgyfelnev) {
        UgyfelOnExitFigyelo();
    }
}

// Puts the chosen partner's data into the invoice and reloads the predecessors, which depend on
// the partner. If the database work fails, the boxes are left as they are. With a real partner the
// focus goes on to the invoice number.
void TSzamlaRogzitForm::UgyfelAdatokBeallitasa(int id, bool offer)
{
    readHeader();
    if (!dbWork([&] {
            // Import mode switches the offer off whatever the caller asks: ujPartner passes true
            // there as well.
            invoices::UgyfelAdatokBeallitasa(database(Database::Company), m_doc, m_k, id, offer && !ImportMod);
            loadPredecessors();
        })) {
        return;
    }
    showDocument();
    if (id > 0) {
        m_ui->DBSzamlaszam->setFocus();
    }
}

// Updates the two widgets directly instead of calling showDocument, which would overwrite header
// text not yet read into m_doc.
void TSzamlaRogzitForm::fordAfaEsed()
{
    dbWork([&] { invoices::FordAfaEsedOnOff(database(Database::Company), m_doc); });
    m_ui->DBFordafaesed->setVisible(m_doc.fordAfaEsedLathato);
    m_ui->LabelFordafaesed->setVisible(m_doc.fordAfaEsedLathato);
}

// Puts the sums of the lines under their columns, found by field name so that the column order is
// free to change. The gross is rounded to whole units before formatting, and the quantity stays
// blank when its columns are switched off.
void TSzamlaRogzitForm::CalcOsszesen()
{
    if (m_loading) {
        return;
    }
    const invoices::SzamlaOsszegek o = invoices::CalcOsszesen(m_doc);
    m_footer->setText(m_lines->model()->fieldColumn(u"NETTO"_s), forint(o.netto));
    m_footer->setText(m_lines->model()->fieldColumn(u"AFA"_s), forint(o.afa));
    m_footer->setText(m_lines->model()->fieldColumn(u"BRUTTO"_s), forint(o.osszesen.rounded(0)));
    m_footer->setText(m_lines->model()->fieldColumn(u"MENNYISEG"_s),
                      m_k.beallitasok.vtsz ? common::OsszegFormazas(6, o.mennyiseg) : QString());
}

void TSzamlaRogzitForm::leaveFocusedField()
{
    DatumOnExitFigyelo();
}

// A true answer from the rule means the lines may not be changed: the user is told why, and the
// caller gets true.
bool TSzamlaRogzitForm::linesLocked()
{
    if (invoices::NincsKiegyHozzarendeles(m_doc)) {
        platform::messages().warning(invoices::KiegyenlitettSorUzenet);
        return true;
    }
    return false;
}

// The header is read first because the remaining gross and the year depend on boxes that may have
// just been edited. A fulfilment date of 30 December 2024 gives 2024 even if it is entered in
// January; without a valid date, whose year would be 0, today's year is used.
EntryLineGrid::DialogSettings TSzamlaRogzitForm::lineDialogSettings()
{
    readHeader();
    return {irany(),
            invoices::maradekBrutto(m_doc),
            false,
            (m_doc.fej.teljesites.isValid() ? m_doc.fej.teljesites : QDate::currentDate()).year()};
}

void TSzamlaRogzitForm::linesShown()
{
    CalcOsszesen();
}

void TSzamlaRogzitForm::linesChanged()
{
    fordAfaEsed();
}

bool TSzamlaRogzitForm::linesMatchControlGross()
{
    return invoices::osszegEgyezik(m_doc);
}

// The exit rule settles typed text first, so the picker starts from the partner the document
// really holds. An id of 0 or less means nothing was chosen, and the invoice stays untouched.
void TSzamlaRogzitForm::UgyfelTallozas()
{
    UgyfelOnExitFigyelo();
    launchers::PartnerValasztoMezok m;
    m.HivoForm = formName;
    // Customers for outgoing invoices, suppliers for incoming ones, with the general partners.
    m.vevo = SzamlaTipus == u"K"_s;
    m.szallito = SzamlaTipus != u"K"_s;
    if (const int id = m_partner->pick(m, m_doc.fej.ugyfelid); id > 0) {
        UgyfelAdatokBeallitasa(id, !ImportMod);
    }
}

// Opens the entry of a new partner and takes the created one into the invoice. In import mode the
// caller name carries a suffix and the partner data of the downloaded header goes along; Letoltott
// is tested too, as it may be empty.
void TSzamlaRogzitForm::ujPartner()
{
    UgyfelOnExitFigyelo();
    launchers::PartnerSzerkMezok m;
    m.HivoForm = ImportMod ? u"SzamlaRogzitForm-szlaimportmode"_s : formName;
    m.SzamlaTipus = SzamlaTipus;
    if (ImportMod && Letoltott) {
        m.letoltottVatStatus = Letoltott->fej.VATSTATUS;
        m.letoltottAdoszam = Letoltott->fej.ADOSZAM;
        m.letoltottOrszag = Letoltott->fej.SZLAORSZAG;
        m.letoltottIrsz = Letoltott->fej.SZLAIRSZ;
        m.letoltottVaros = Letoltott->fej.SZLAVAROS;
        m.letoltottCim = Letoltott->fej.SZLACIM;
    }
    if (const int id = m_partner->create(m, m_doc.fej.ugyfelid); id > 0) {
        UgyfelAdatokBeallitasa(id, true);
    }
}

// Fills the invoice from an earlier one, by partner or from the previous invoice. It does nothing
// when the loader found no such help available or in import mode. A warning from the rule ends it
// before the boxes are rewritten, with the focus moved to the partner first if the rule asks for
// that.
void TSzamlaRogzitForm::AutoKitoltes(bool byPartner)
{
    UgyfelOnExitFigyelo();
    if (!m_autoKitoltes || ImportMod) {
        return;
    }
    readHeader();
    invoices::AutoKitoltesEredmeny r;
    if (!dbWork([&] { r = invoices::AutoKitoltes(database(Database::Company), m_doc, m_k, byPartner); })) {
        return;
    }
    if (!r.figyelmeztetes.isEmpty()) {
        if (r.ugyfelFokusz) {
            m_ui->KiirUgyfelnev->setFocus();
        }
        platform::messages().warning(r.figyelmeztetes);
        return;
    }
    showDocument();
    m_lines->TeteladatokFrissitese(0);
    m_ui->DBSzamlaszam->setFocus();
}

void TSzamlaRogzitForm::UpDown1Click(bool up)
{
    // The arrows are hidden for incoming invoices, but the keypad shortcut in eventFilter still
    // arrives here.
    if (SzamlaTipus != u"K"_s) {
        return;
    }
    m_ui->DBSzamlaszam->setText(
        invoices::UpDown1Click(m_ui->DBSzamlaszam->text(), up, m_k.beallitasok.sorszamNoveloMode));
    // Read back from the box, so that m_doc holds the text the box accepted.
    m_doc.fej.bizonylatszam = m_ui->DBSzamlaszam->text();
}

// Moves to the box a failed save names. A hidden one is passed over, such as the original net
// amount on an outgoing invoice, and the focus then stays where it is.
void TSzamlaRogzitForm::focus(SzamlaMezo field)
{
    QWidget* w = nullptr;
    switch (field) {
    case SzamlaMezo::None:
        return;
    case SzamlaMezo::Mentes:
        w = saveButton();
        break;
    case SzamlaMezo::Ugyfel:
        w = m_ui->KiirUgyfelnev;
        break;
    case SzamlaMezo::Bizonylatszam:
        w = m_ui->DBSzamlaszam;
        break;
    case SzamlaMezo::Kelt:
        w = m_ui->DBKelt;
        break;
    case SzamlaMezo::Afaesed:
        w = m_ui->DBAfaesed;
        break;
    case SzamlaMezo::Fordafaesed:
        w = m_ui->DBFordafaesed;
        break;
    case SzamlaMezo::Tetelek:
        w = m_ui->TetelGrid;
        break;
    case SzamlaMezo::EredetiNetto:
        w = m_ui->EditMnetto;
        break;
    case SzamlaMezo::KontrollBrutto:
        w = m_ui->KontrollBrutto;
        break;
    case SzamlaMezo::Elozmeny:
        w = m_ui->EditElozmeny;
        break;
    case SzamlaMezo::Fizmod:
        w = m_ui->DBFizmodkod;
        break;
    }
    if (w && w->isVisible()) {
        w->setFocus();
    }
}

// Saves the invoice: first the box with the focus runs its exit rules, then the header is read,
// then the rules prepare and store the document. Reading the header earlier would miss what the
// exit rules change. False keeps the window open with the entered data.
bool TSzamlaRogzitForm::Adatmentes()
{
    DatumOnExitFigyelo();
    readHeader();
    // Modifying is checked here, for example KSZAMLA_MODOSIT. The right to a new invoice is
    // checked by the menu entry before the window opens.
    if (ModositandoID != 0 && !core::Jogosultsag(SzamlaTipus + u"SZAMLA_MODOSIT"_s)) {
        return false;
    }
    invoices::SzamlaMentesKornyezet ctx;
    ctx.db = database(Database::Company);
    ctx.rogzites = m_k;
    ctx.ModositandoID = ModositandoID;
    ctx.utolsoKelt = SzamlaTipus == u"K"_s ? session().UtolsoKimenoSzamlaKelt : session().UtolsoBejovoSzamlaKelt;
    ctx.FolyamatosRogzites = FolyamatosRogzites;
    ctx.letoltott = Letoltott;
    ctx.jogosultsag = [](const QString& code) { return core::Jogosultsag(code); };
    std::optional<invoices::SzamlaHiba> hiba;
    invoices::SzamlaMentesEredmeny r;
    const bool ok = dbWork([&] {
        // The final save runs only if the preparation found no error. An error from either stage
        // lands in hiba and is handled alike below.
        hiba = invoices::AdatmentesElokeszitese(m_doc, ctx);
        if (!hiba) {
            r = invoices::VeglegesMentes(m_doc, ctx);
            hiba = r.hiba;
        }
        loadPartners();
    });
    if (!ok) {
        return false;
    }
    // Phase 0 cleans the texts and may add a rounding line; the boxes show what it made.
    showDocument();
    // Refreshed before the error is looked at, because the preparation may have changed the lines
    // even when the save was refused.
    m_lines->TeteladatokFrissitese(m_lines->currentLine());
    // The focus is set before the message, so the user is back in the right box when it closes. An
    // error without text just moves the focus.
    if (hiba) {
        focus(hiba->mezo);
        if (!hiba->text.isEmpty()) {
            platform::messages().warning(hiba->text);
        }
        return false;
    }
    // Modifying an older invoice must not change the date remembered for the next new one. Both
    // branches name a session field, so the assignment goes straight into the one chosen.
    if (ModositandoID == 0) {
        (SzamlaTipus == u"K"_s ? session().UtolsoKimenoSzamlaKelt : session().UtolsoBejovoSzamlaKelt) = ctx.utolsoKelt;
    }
    m_kiegyenlitesId = r.kiegyenlitesId;
    invoices::MentesUtaniUzenetek(ctx, r);
    return afterSave(r.id);
}

// The line grid gets the first chance at each event. After it, Ctrl with plus or minus on the
// numeric keypad steps the invoice number; the same signs on the main keys lack KeypadModifier and
// go on to the base class.
bool TSzamlaRogzitForm::eventFilter(QObject* watched, QEvent* event)
{
    if (m_lines->gridEvent(watched, event)) {
        return true;
    }
    if (watched == m_ui->DBSzamlaszam && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->modifiers() & Qt::ControlModifier) && (k->modifiers() & Qt::KeypadModifier)
            && (k->key() == Qt::Key_Plus || k->key() == Qt::Key_Minus)) {
            UpDown1Click(k->key() == Qt::Key_Plus);
            return true;
        }
    }
    return EntryDialog::eventFilter(watched, event);
}

// Opens the window modally and returns the id of the saved invoice, or 0 if it was cancelled or
// may not open now. Id 7 modifies invoice 7 and ignores source; id 0 with source 5 loads 5 as the
// pattern for a new one; 0 and 0 start empty. The caller's name switches on import mode or
// continuous entry.
int SzamlaRogzitMeghiv(int id, int source, const QString& type, const QString& caller)
{
    if (!windowMayOpen(formName)) {
        return 0;
    }
    TSzamlaRogzitForm form(QApplication::activeWindow());
    form.ModositandoID = id;
    form.BetoltendoID = id != 0 ? id : source;
    form.SzamlaTipus = type;
    form.ImportMod = caller == u"SzamlaOnlineImportForm"_s;
    form.FolyamatosRogzites = caller == u"MainForm"_s;
    if (form.ImportMod) {
        form.Letoltott = invoices::aktualisLetoltottSzamla();
    }
    return form.exec() == QDialog::Accepted ? form.MentettID : 0;
}

void registerSzamlaRogzit()
{
    launchers::setSzamlaRogzit(&SzamlaRogzitMeghiv);
    // Builds a menu handler for one type. The type is captured by value because the handler
    // outlives this function. The right is tested here, since SzamlaRogzitMeghiv does not test it
    // itself.
    auto menu = [](const QString& type) {
        return [type](QWidget*) {
            if (core::Jogosultsag(type + u"SZAMLA_UJ"_s)) {
                SzamlaRogzitMeghiv(0, 0, type, u"MainForm"_s);
            }
        };
    };
    launchers::add(launchers::KimenoSzamlaRogzites, menu(u"K"_s));
    launchers::add(launchers::BejovoSzamlaRogzites, menu(u"B"_s));
}
