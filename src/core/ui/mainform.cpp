/*
 * Builds the main window and turns its clicks into work done elsewhere. The constructor wires
 * buttons, links and menus, most of them to launchers looked up by key, with right checks made
 * before protected ones run. Start-up calls setLinks, and Cegbelepes enters a company and then
 * lets ModulFuggoEljaras settle the remaining links, so the links must be set before that step.
 * The first show runs FormShow, which checks the screen, restores the size and loads the
 * background. The full company caption lives in the label's tooltip, and the visible text is cut
 * from it again after each resize.
 */
#include "mainform.h"

#include "backgroundpicture.h"
#include "bejelentkezes.h"
#include "cegek.h"
#include "common/settings.h"
#include "companyentry.h"
#include "felhasznalok.h"
#include "felhasznalokmod.h"
#include "formstyle.h"
#include "keptar.h"
#include "kilepes.h"
#include "launchers.h"
#include "messages/messages.h"
#include "nevjegy.h"
#include "rights.h"
#include "screenchecks.h"
#include "session.h"
#include "statuswindow.h"
#include "sugo.h"
#include "ui_mainform.h"
#include "windowgeometry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QTimer>

// Stays outside the unnamed namespace below: Q_INIT_RESOURCE declares an external function, and
// within a namespace that declaration would name another symbol and the link would fail.
static void initCoreResources()
{
    // The pictures of a static library must be registered by hand.
    Q_INIT_RESOURCE(resources);
}

namespace {

// Shared by the read in setting() and the write in changeBackgroundPicture; if the two used
// different sections, the chosen picture would not be found at the next start.
const QString beallitasok = QStringLiteral("Beállítások");

QString setting(const QString& name, const QString& def)
{
    return common::RegBeallitasOlvas(true, beallitasok, name, def);
}

// The object name must be in place before the single-instance guard registers it.
QWidget* named(QWidget* w, const QString& name)
{
    w->setObjectName(name);
    // Handing the widget back lets the name be set within the constructor's initializer list,
    // where no separate statement fits.
    return w;
}

} // namespace

// m_ui is declared before m_single in the class, so it is also created first, whatever order is
// written here. The window comes up without a company: the caption and the company links are
// filled in later by setLinks and Cegbelepes.
TMainForm::TMainForm(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::TMainForm>())
    , m_single(named(this, QStringLiteral("MainForm")))
{
    // Runs before anything below can ask for a ":/" path; HatterkepBetoltese falls back to one as
    // its last choice.
    initCoreResources();
    m_ui->setupUi(this);
    // exit() asks the event loop to stop and then returns, so code after a call to endProgram
    // still runs.
    endProgram = [](int code) { QCoreApplication::exit(code); };
    // The program's own format: it shows dates itself in Hungarian whatever the system's.
    shortDateFormat = QLocale().dateFormat(QLocale::ShortFormat);
    setMainWindow(this);

    const TKepTarForm& pictures = TKepTarForm::instance();
    m_ui->Image1->setPixmap(pictures.pixmap(QStringLiteral("Ikon"), 48));
    m_ui->HelpBtn->setIcon(pictures.icon(QStringLiteral("smhelp16")));
    const std::pair<QToolButton*, const char*> glyphs[] = {{m_ui->TorzsBtn, "TorzsKarb"},
                                                           {m_ui->BeallBtn, "beallitasok"},
                                                           {m_ui->KilepBtn, "Kilep"},
                                                           {m_ui->PartnerekBtn, "Partnerek"},
                                                           {m_ui->JogcimekBtn, "Jogcimek"},
                                                           {m_ui->KonyvelesBtn, "Konyveles"},
                                                           {m_ui->BizonylatokBtn, "bizonylatleker"},
                                                           {m_ui->KimutBtn, "ForgalmiKimut"}};
    for (const auto& [button, glyph] : glyphs) {
        button->setIcon(pictures.icon(QString::fromLatin1(glyph)));
    }
    // Hidden is the starting state on purpose: ModulFuggoEljaras reads the hidden flag of
    // LabelCegKarb as "not an administrator", so a user counts as an ordinary one until setLinks
    // says otherwise.
    for (LinkLabel* l : {m_ui->LabelJelszoMod, m_ui->LabelUserKarb, m_ui->LabelCegKarb, m_ui->LabelCegValasztas}) {
        l->hide();
    }
    m_ui->FigyelemShape->hide();
    // Room for two lines of text and 6 pixels more: a line spacing of 15 gives 15 * 2 + 6 = 36.
    m_ui->FigyelemLabel->setMinimumHeight(QFontMetrics(m_ui->FigyelemLabel->font()).lineSpacing() * 2 + 6);

    // The menu pointers have no initial value in the class, so the menus must exist before a click
    // can reach the popup handlers below.
    buildMenus();

    // This button and the next one put the first-start note away before opening their window. They
    // call the launcher directly, without a right check here, and are disabled further down when
    // no launcher is registered.
    connect(m_ui->TorzsBtn, &QToolButton::clicked, this, [this] {
        firstStartNoteOff();
        launchers::run(launchers::Torzsadatok, this);
    });
    connect(m_ui->BeallBtn, &QToolButton::clicked, this, [this] {
        firstStartNoteOff();
        launchers::run(launchers::Beallitasok, this);
    });
    // close() passes through closeEvent, so leaving by this button, by Esc or by the window frame
    // asks the same question and saves the same geometry.
    connect(m_ui->KilepBtn, &QToolButton::clicked, this, &QWidget::close);
    connect(m_ui->PartnerekBtn, &QToolButton::clicked, this, [this] {
        launch(launchers::Partnerek, QStringLiteral("PARTNERNYILV_BELEP"));
    });
    connect(m_ui->JogcimekBtn, &QToolButton::clicked, this, [this] {
        launch(launchers::Jogcimek, QStringLiteral("JOGCIMEK_BELEP"));
    });
    // popup() expects screen coordinates, which QCursor::pos() gives, and returns at once; the
    // chosen action arrives later through its own connection.
    connect(m_ui->KonyvelesBtn, &QToolButton::clicked, this, [this] { KonyvelesMenu->popup(QCursor::pos()); });
    connect(m_ui->BizonylatokBtn, &QToolButton::clicked, this, [this] { BizonylatokMenu->popup(QCursor::pos()); });
    connect(m_ui->KimutBtn, &QToolButton::clicked, this, [this] { KimutMenu->popup(QCursor::pos()); });
    connect(m_ui->LabelCegValasztas, &LinkLabel::clicked, this, &TMainForm::LabelCegValasztasClick);
    connect(m_ui->LabelCegKarb, &LinkLabel::clicked, this, &TMainForm::LabelCegKarbClick);
    connect(m_ui->LabelUserKarb, &LinkLabel::clicked, this, &TMainForm::LabelUserKarbClick);
    connect(m_ui->LabelJelszoMod, &LinkLabel::clicked, this, &TMainForm::LabelJelszoModClick);
    connect(m_ui->LabelNevjegy, &LinkLabel::clicked, this, &TMainForm::LabelNevjegyClick);
    connect(m_ui->LabelVerzio, &LinkLabel::clicked, this, [this] { launchers::run(launchers::VerzioMenu, this); });

    // F1 and the help button; Esc closes the window as its "Kilépés" does.
    auto* help = new QAction(this);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this, [] { ShowHelpTopic(QStringLiteral("fokepernyo.htm")); });
    connect(m_ui->HelpBtn, &QToolButton::clicked, help, &QAction::trigger);
    auto* exit = new QAction(this);
    exit->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    // A shortcut works once its action belongs to a widget, so without this line F1 and Esc would
    // do nothing, although the help button would still trigger its action.
    addActions({help, exit});

    connect(m_ui->ImgHatterkep, &BackgroundPicture::doubleClicked, this, &TMainForm::changeBackgroundPicture);
    // The signal carries a position inside the picture while popup() wants one on the screen,
    // hence the mapping.
    connect(m_ui->ImgHatterkep, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        HatterkepMenu->popup(m_ui->ImgHatterkep->mapToGlobal(p));
    });

    // Entries of later subsystems stay disabled until they register.
    m_ui->TorzsBtn->setEnabled(launchers::has(launchers::Torzsadatok));
    m_ui->BeallBtn->setEnabled(launchers::has(launchers::Beallitasok));
    m_ui->PartnerekBtn->setEnabled(launchers::has(launchers::Partnerek));
    m_ui->JogcimekBtn->setEnabled(launchers::has(launchers::Jogcimek));
    m_ui->LabelVerzio->setEnabled(launchers::has(launchers::VerzioMenu));

    SzinekBeallitasa();
}

// Defined in this file because the unique_ptr needs the complete Ui::TMainForm to delete it, and
// the header only declares that class.
TMainForm::~TMainForm()
{
    // If another main window has registered itself since, its registration must survive this one's
    // end.
    if (mainWindow() == this) {
        setMainWindow(nullptr);
    }
}

// Entries that open a keyed launcher go through entry() or SzamlakListaMeghivasa; the three
// recording entries call a registered function with arguments instead and check their right
// themselves. The enabled states are taken once, when the constructor calls this, so a launcher
// registered later does not light up its entry.
void TMainForm::buildMenus()
{
    // The inner lambda copies key and right, since both are references that are gone by the time
    // the user picks the entry.
    auto entry = [this](QMenu* menu, const QString& caption, const QString& key, const QString& right) {
        QAction* a = menu->addAction(caption, this, [this, key, right] { launch(key, right); });
        a->setEnabled(launchers::has(key));
        return a;
    };
    KonyvelesMenu = new QMenu(this);
    KonyvelesMenu->setObjectName(QStringLiteral("KonyvelesMenu"));
    QAction* kimeno = KonyvelesMenu->addAction(QStringLiteral("Kimenő számlák rögzítése"), this, [this] {
        // The right is asked at the click and not when the menu is built, so the answer belongs to
        // whoever is logged in then. The two zeros mean no existing document is handed over.
        if (core::Jogosultsag(QStringLiteral("KSZAMLA_UJ"))) {
            SzamlaRogzitMeghiv(0, 0, QStringLiteral("K"), QStringLiteral("MainForm"));
        }
    });
    QAction* bejovo = KonyvelesMenu->addAction(QStringLiteral("Bejövő számlák rögzítése"), this, [this] {
        if (core::Jogosultsag(QStringLiteral("BSZAMLA_UJ"))) {
            SzamlaRogzitMeghiv(0, 0, QStringLiteral("B"), QStringLiteral("MainForm"));
        }
    });
    KonyvelesMenu->addSeparator();
    QAction* konyveles = KonyvelesMenu->addAction(QStringLiteral("Stelvarodnikbe történő könyvelés"), this, [this] {
        if (core::Jogosultsag(QStringLiteral("KONYVELES_UJ"))) {
            KonyvelesRogzitMeghiv(0, 0, QString(), QStringLiteral("MainForm"));
        }
    });
    // One registered function records both kinds of invoice, told apart by "K" or "B", so these
    // two entries are enabled or disabled together.
    kimeno->setEnabled(bool(launchers::szamlaRogzit()));
    bejovo->setEnabled(bool(launchers::szamlaRogzit()));
    konyveles->setEnabled(bool(launchers::konyvelesRogzit()));

    BizonylatokMenu = new QMenu(this);
    BizonylatokMenu->setObjectName(QStringLiteral("BizonylatokMenu"));
    BizonylatokMenu
        ->addAction(QStringLiteral("Kimenő számlák"), this, [this] { SzamlakListaMeghivasa(QStringLiteral("K")); })
        ->setEnabled(launchers::has(launchers::KimenoSzamlak));
    BizonylatokMenu
        ->addAction(QStringLiteral("Bejövő számlák"), this, [this] { SzamlakListaMeghivasa(QStringLiteral("B")); })
        ->setEnabled(launchers::has(launchers::BejovoSzamlak));
    BizonylatokMenu->addSeparator();
    entry(BizonylatokMenu,
          QStringLiteral("Stelvarodnik áttekintése"),
          launchers::KonyvelesAttekintes,
          QStringLiteral("KONYVELES_BELEP"));

    KimutMenu = new QMenu(this);
    KimutMenu->setObjectName(QStringLiteral("KimutMenu"));
    // A heading inside the menu: it has no handler and is disabled, so it cannot be chosen.
    KimutMenu->addAction(QStringLiteral("További listák, kimutatások:"))->setEnabled(false);
    entry(KimutMenu, QStringLiteral("ÁFA analitika"), launchers::AfaAnalitika, QStringLiteral("AFAANALITIKA_BELEP"));
    // Uses the same right as the entry above, so granting or refusing it affects both. The two
    // partner turnover lists share a right in the same way, and so do the group and title
    // summaries.
    entry(KimutMenu,
          QStringLiteral("A60-as összesítő nyilatkozat"),
          launchers::A60Nyilatkozat,
          QStringLiteral("AFAANALITIKA_BELEP"));
    KimutMenu->addSeparator();
    entry(KimutMenu,
          QStringLiteral("Kontírsorok listája"),
          launchers::KontirsorosLista,
          QStringLiteral("KONTIRSOROSLISTA_BELEP"));
    entry(KimutMenu,
          QStringLiteral("Pénzforgalmi lista"),
          launchers::PenzforgalmiLista,
          QStringLiteral("PENZFORGLISTA_BELEP"));
    KimutMenu->addSeparator();
    entry(KimutMenu,
          QStringLiteral("Partnerforgalom - kimenő számlák"),
          launchers::PartnerforgalomKimeno,
          QStringLiteral("PARTNERFORGLISTA_BELEP"));
    entry(KimutMenu,
          QStringLiteral("Partnerforgalom - bejövő számlák"),
          launchers::PartnerforgalomBejovo,
          QStringLiteral("PARTNERFORGLISTA_BELEP"));
    KimutMenu->addSeparator();
    entry(KimutMenu,
          QStringLiteral("Csoport szerinti összesítő lista"),
          launchers::CsoportOsszesito,
          QStringLiteral("OSSZESITOLISTA_BELEP"));
    entry(KimutMenu,
          QStringLiteral("Jogcím szerinti összesítő lista"),
          launchers::JogcimOsszesito,
          QStringLiteral("OSSZESITOLISTA_BELEP"));
    entry(KimutMenu,
          QStringLiteral("Éves összesítő lista"),
          launchers::EvesOsszesito,
          QStringLiteral("EVESOSSZLISTA_BELEP"));
    KimutMenu->addSeparator();
    entry(KimutMenu,
          QStringLiteral("Eredménykimutatás"),
          launchers::Eredmenykimutatas,
          QStringLiteral("EREDMENYKIMUTATAS_BELEP"));

    HatterkepMenu = new QMenu(this);
    HatterkepMenu->addAction(QStringLiteral("Háttérkép megváltoztatása"), this, &TMainForm::changeBackgroundPicture);
}

// A missing launcher ends the call before any right is asked. An empty rightCode skips the right
// check, so a new caller that needs protection must pass its code.
void TMainForm::launch(const QString& key, const QString& rightCode)
{
    if (!launchers::has(key)) {
        return;
    }
    if (!rightCode.isEmpty() && !core::Jogosultsag(rightCode)) {
        return;
    }
    launchers::run(key, this);
}

void TMainForm::SzamlakListaMeghivasa(const QString& type)
{
    // The right's name is put together from the type: "K" gives KSZAMLA_BELEP and "B" gives
    // BSZAMLA_BELEP. Another type would need a right of that pattern.
    if (!core::Jogosultsag(type + QStringLiteral("SZAMLA_BELEP"))) {
        return;
    }
    // The register is checked before its filter window.
    if (!windowMayOpen(QStringLiteral("SzamlanyilvForm")) || !windowMayOpen(QStringLiteral("SzamlaSzuresForm"))) {
        return;
    }
    // Whatever is not "K" opens the incoming register, so a new type needs its own branch here.
    launchers::run(type == QLatin1String("K") ? launchers::KimenoSzamlak : launchers::BejovoSzamlak, this);
}

int TMainForm::KonyvelesRogzitMeghiv(int id, int source, const QString& mode, const QString& caller)
{
    const auto& f = launchers::konyvelesRogzit();
    // The entry function may not be registered; testing it first turns that case into the same 0 a
    // caller gets when nothing was saved.
    return f ? f(id, source, mode, caller) : 0;
}

int TMainForm::SzamlaRogzitMeghiv(int id, int source, const QString& type, const QString& caller)
{
    const auto& f = launchers::szamlaRogzit();
    return f ? f(id, source, type, caller) : 0;
}

// Can be called again whenever the session's colours change. The leading :: on the shared routine
// is needed because this method has the same name and would hide it.
void TMainForm::SzinekBeallitasa()
{
    const Session& s = session();
    // The parts every window has (header, stripe, button panel, links, help, shape buttons),
    // then the main window's own.
    ::SzinekBeallitasa(this);
    fillBackground(m_ui->ImgHatterkep, s.AblakSzin);
    setTextColour(m_ui->LabelV, s.FeliratSzin);
    setTextColour(m_ui->FeliratCegnev, s.FeliratSzin);
    // Without a valid warning colour the note keeps the colours it already has; white text is set
    // only together with a new background.
    if (s.FigyelmeztetoSzin.isValid()) {
        fillBackground(m_ui->FigyelemShape, s.FigyelmeztetoSzin);
        setTextColour(m_ui->FigyelemLabel, Qt::white);
    }
}

// Does not touch the user and password links, which depend on adminLinks through LabelCegKarb.
// ModulFuggoEljaras has to run afterwards, either directly or as the last step of Cegbelepes.
void TMainForm::setLinks(bool adminLinks, bool companyChoiceLink)
{
    m_ui->LabelCegKarb->setVisible(adminLinks);
    m_ui->LabelCegValasztas->setVisible(companyChoiceLink);
    CegesLinkekIgazitasa();
}

void TMainForm::CegesLinkekIgazitasa()
{
    // The links sit in a right-aligned row of their own under the header; the layout places them.
    m_ui->Shape1->layout()->invalidate();
    FeliratCegnevKiirasFrissites();
}

// Starts from the tooltip and not from the shown text, so a caption that was cut grows back when
// the window widens. An empty tooltip means no company has been entered yet, and the label is left
// alone.
void TMainForm::FeliratCegnevKiirasFrissites()
{
    const QString full = m_ui->FeliratCegnev->toolTip();
    if (full.isEmpty()) {
        return;
    }
    // Example of the width worked out next: a header 600 wide with the program name ending at 300
    // leaves 600 - (300 + 20) - 14 = 266 pixels.
    const QFontMetrics fm(m_ui->FeliratCegnev->font());
    // The caption may reach up to 20 pixels from the header label.
    const int available = m_ui->Shape1->width() - (m_ui->AblakFejFelirat->geometry().right() + 20) - 14;
    QString shown = full;
    // Before the layout has given the header a usable width there is nothing to fit to, so the
    // full text is set and a later resize cuts it.
    if (m_ui->Shape1->width() > 0 && available > 0) {
        qsizetype kept = full.size();
        // Drops one character at a time and measures with the dots included. It ends at the latest
        // with kept = 0, where just "..." remains even if that is still too wide.
        while (kept > 0 && fm.horizontalAdvance(shown) > available) {
            --kept;
            shown = full.left(kept) + QStringLiteral("...");
        }
    }
    m_ui->FeliratCegnev->setText(shown);
}

// The two links exclude each other: a user with the company administration link gets user
// administration, and others get the password link if they have the right to it. Must be called
// again after setLinks or a change of user.
void TMainForm::ModulFuggoEljaras()
{
    // isHidden: the window itself may not be shown yet.
    m_ui->LabelUserKarb->setVisible(!m_ui->LabelCegKarb->isHidden());
    // The right is looked up only when the administration link is hidden, because && stops at the
    // first false.
    m_ui->LabelJelszoMod->setVisible(
        m_ui->LabelCegKarb->isHidden()
        && core::JogosultsagCsendes(QStringLiteral("JELSZO_MODOSITAS"), 0, session().FelhasznaloID, true));
    CegesLinkekIgazitasa();
}

// Enters the company the session points to and shows its name. On failure it returns false with
// the caption, note and links untouched, and the caller must decide whether the program can go on.
bool TMainForm::Cegbelepes()
{
    core::CompanyEntryInfo info;
    bool ok = false;
    {
        // The inner block ends the life of the progress object as soon as the entry has returned,
        // before its result is handled; ok is declared outside so that it outlives the block.
        const StatusWindow::Shown progress;
        ok = core::Cegbelepes(session(), &progress.window(), &info);
    }
    if (!ok) {
        return false;
    }
    m_ui->FeliratCegnev->setToolTip(info.felirat);
    // Not made needless by the refresh below, which returns early on an empty tooltip: with an
    // empty caption this line is what removes the previous company's name.
    m_ui->FeliratCegnev->setText(info.felirat);
    FeliratCegnevKiirasFrissites();
    m_ui->FigyelemShape->setVisible(info.elsoIndulasFigyelmeztetes);
    // Follows the note's visibility and arms firstStartNoteOff again for the company just entered.
    m_noteArmed = info.elsoIndulasFigyelmeztetes;
    ModulFuggoEljaras();
    return true;
}

// The flag limits the write to the first click after a company entry; later clicks return at once.
// The setting is stored per company, so another company can still show its own note.
void TMainForm::firstStartNoteOff()
{
    if (!m_noteArmed) {
        return;
    }
    m_noteArmed = false;
    common::CegBeallitasIr(QStringLiteral("Elso indulas figyelmeztetes"), QStringLiteral("0"));
    m_ui->FigyelemShape->hide();
}

// Tries the given path, then the file in the program's folder, then the built-in picture, moving
// on whenever the pixmap is still null. A deleted or unreadable file is therefore no error. False
// means that all three failed, and an empty picture is set.
bool TMainForm::HatterkepBetoltese(const QString& path)
{
    const QString fallback = session().ProgramUtvonal + QStringLiteral("/hatter-kv-uj.jpg");
    QPixmap p;
    if (!path.isEmpty()) {
        p.load(path);
    }
    if (p.isNull()) {
        p.load(fallback);
    }
    if (p.isNull()) {
        // The picture that comes with the program itself.
        p.load(QStringLiteral(":/core/hatter-kv-uj.jpg"));
    }
    m_ui->ImgHatterkep->setPicture(p);
    return !p.isNull();
}

void TMainForm::changeBackgroundPicture()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Háttérkép választása"), QString(), QStringLiteral("Képek (*.gif *.jpg *.jpeg *.bmp)"));
    if (path.isEmpty()) {
        return;
    }
    QPixmap p(path);
    // A file that Qt cannot read leaves both the present picture and the stored path as they were.
    if (p.isNull()) {
        return;
    }
    m_ui->ImgHatterkep->setPicture(p);
    // The path is stored and not the picture, so moving the file later brings back the default at
    // the next start.
    common::RegBeallitasIr(true, beallitasok, QStringLiteral("Háttérkép"), path);
}

void TMainForm::showEvent(QShowEvent* e)
{
    // Show events come again when a hidden or minimised window returns; the flag keeps the
    // start-up checks and the restored size from being applied a second time.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
    QWidget::showEvent(e);
}

void TMainForm::FormShow()
{
    m_ui->LabelVerzio->setText(session().ProgramVerzio);
    core::ScreenMetrics metrics;
    if (QScreen* screen = this->screen()) {
        // Qt reports scaled units, and the product gives real pixels: 1280 x 720 at a ratio of 1.5
        // becomes 1920 x 1080, and 96 dpi becomes 144. Without a screen the defaults of metrics
        // stay.
        metrics.size = screen->geometry().size() * screen->devicePixelRatio();
        metrics.ppi = screen->logicalDotsPerInch() * screen->devicePixelRatio();
    }
    core::startupScreenChecks(metrics, shortDateFormat);
    AblakMeretBetoltes(this);
    // Qt widens a window that is narrower than its new minimum, so a small restored width is
    // corrected here.
    setMinimumWidth(core::mainWindowMinimumWidth(metrics.ppi));
    HatterkepBetoltese(setting(QStringLiteral("Háttérkép"), QString()));
}

void TMainForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The header's parts may still have their old places during the event, so the caption is
    // measured a moment later. Passing this as context drops the call if the window is gone by
    // then.
    QTimer::singleShot(1, this, &TMainForm::FeliratCegnevKiirasFrissites);
}

void TMainForm::closeEvent(QCloseEvent* e)
{
    // A refused close must be ignored explicitly and leave before the geometry is saved; the
    // window then stays as it is.
    if (!kilepes::FormCloseQuery(this)) {
        e->ignore();
        return;
    }
    AblakMeretMentes(this);
    e->accept();
}

// Changes company while the program runs. The Automatamentes launcher comes first, while the
// session still holds the old company, and it runs even if the user then cancels the dialog.
void TMainForm::LabelCegValasztasClick()
{
    launchers::run(launchers::Automatamentes, this);
    if (!windowMayOpen(QStringLiteral("BejelentkezesForm"))) {
        return;
    }
    Session& s = session();
    // Kept from before the dialog, since s is a reference and shows the new choice afterwards.
    // Picking the same company again ends without a new entry.
    const int before = s.CegID;
    TBejelentkezesForm dialog(this);
    dialog.BelepesMod = QStringLiteral("CEGEK");
    if (dialog.exec() != QDialog::Accepted || s.CegID == before) {
        return;
    }
    // Keeps clicks away from the window while session and caption may belong to different
    // companies; it is enabled again whether or not the entry succeeded.
    setEnabled(false);
    const bool ok = Cegbelepes();
    setEnabled(true);
    raise();
    activateWindow();
    // The session already names the new company although entering it failed, so the window cannot
    // simply go on with the old one.
    if (!ok) {
        endProgram(1);
    }
}

// The administrator check comes first, so other users get the warning whether or not the window
// could open.
bool TMainForm::administratorWindowMayOpen(const QString& formName)
{
    if (!core::isAdministrator(session().FelhasznaloID)) {
        platform::messages().warning(core::CsakRendszergazda);
        return false;
    }
    return windowMayOpen(formName);
}

void TMainForm::LabelCegKarbClick()
{
    if (!administratorWindowMayOpen(QStringLiteral("CegekForm"))) {
        return;
    }
    TCegekForm form(this);
    // The form lives on the stack and these signals arrive while exec() runs, so the caption and
    // the link follow changes before the dialog closes.
    connect(&form, &TCegekForm::companyCountChanged, this, [this](int count) {
        // Choosing needs at least two companies: a count of 1 hides the link and 2 shows it.
        m_ui->LabelCegValasztas->setVisible(count > 1);
        CegesLinkekIgazitasa();
    });
    connect(&form, &TCegekForm::currentCompanyRenamed, this, [this](const QString& name) {
        // Administrators see the bare name, others the name with their own in brackets, as
        // "Company (user)". The tooltip is set first because the refresh takes its text from
        // there.
        m_ui->FeliratCegnev->setToolTip(core::isAdministrator(session().FelhasznaloID)
                                            ? name
                                            : name + QStringLiteral(" (") + session().FelhasznaloNev + u')');
        FeliratCegnevKiirasFrissites();
    });
    form.exec();
}

void TMainForm::LabelUserKarbClick()
{
    if (!administratorWindowMayOpen(QStringLiteral("FelhasznalokForm"))) {
        return;
    }
    TFelhasznalokForm form(this);
    form.exec();
}

void TMainForm::LabelJelszoModClick()
{
    if (!windowMayOpen(QStringLiteral("FelhasznalokModForm"))) {
        return;
    }
    TFelhasznalokModForm form(this);
    // Set before exec() so that the dialog works on the logged-in user's own record.
    form.ModositandoID = session().FelhasznaloID;
    form.exec();
}

void TMainForm::LabelNevjegyClick()
{
    if (!windowMayOpen(QStringLiteral("NevjegyForm"))) {
        return;
    }
    TNevjegyForm form(this);
    // Passes on this window's way of ending the program, so that a replacement made here also
    // holds for the about box instead of its own default.
    form.endProgram = endProgram;
    form.exec();
}
