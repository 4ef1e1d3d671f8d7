#include "mainform.h"

#include "bejelentkezes.h"
#include "cegek.h"
#include "common/settings.h"
#include "companyentry.h"
#include "connections.h"
#include "dbservices.h"
#include "felhasznalok.h"
#include "felhasznalokmod.h"
#include "folyamatban.h"
#include "formstyle.h"
#include "keptar.h"
#include "launchers.h"
#include "login.h"
#include "messages/messages.h"
#include "nevjegy.h"
#include "rights.h"
#include "screenchecks.h"
#include "session.h"
#include "sugo.h"
#include "windowgeometry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

static void initCoreResources()
{
    // The pictures of a static library must be registered by hand.
    Q_INIT_RESOURCE(resources);
}

namespace {

const QString beallitasok = QStringLiteral("Beállítások");
const QString programNev = QStringLiteral("KALVORINTA Stelvarodnik");

QString setting(const QString& name, const QString& def)
{
    return common::RegBeallitasOlvas(true, beallitasok, name, def);
}

// A 75 x 70 bottom-bar button with its glyph above the caption and its key hint under it.
QToolButton*
bottomButton(QWidget* panel, QHBoxLayout* row, const QString& caption, const QString& glyph, const QString& hint)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* b = new QToolButton(panel);
    b->setText(caption);
    b->setIcon(TKepTarForm::instance().icon(glyph));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // 75 x 70 in the original's font; the wider faces of Linux need a little more room.
    b->setFixedSize(88, 70);
    QFont bf = b->font();
    bf.setPointSize(qMax(7, bf.pointSize() - 1));
    b->setFont(bf);
    b->setProperty("shapeButton", true);
    b->setProperty("bottomBar", true);
    b->setFocusPolicy(Qt::StrongFocus);
    auto* label = new QLabel(hint, panel);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSize(qMax(6, f.pointSize() - 1));
    label->setFont(f);
    column->addWidget(b, 0, Qt::AlignHCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
    row->addLayout(column);
    return b;
}

QWidget* named(QWidget* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

} // namespace

HatterkepWidget::HatterkepWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ImgHatterkep"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void HatterkepWidget::setPicture(const QPixmap& p)
{
    m_picture = p;
    update();
}

void HatterkepWidget::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull()) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), m_picture);
}

void HatterkepWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClicked();
}

TMainForm::TMainForm(QWidget* parent)
    : QWidget(parent)
    , m_single(named(this, QStringLiteral("MainForm")))
{
    initCoreResources();
    setWindowTitle(programNev);
    setMinimumSize(800, 600);
    programVege = [](int code) { QCoreApplication::exit(code); };
    rovidDatumFormatum = QLocale::system().dateFormat(QLocale::ShortFormat);
    setMainWindow(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setAutoFillBackground(true);
    Shape1->setFixedHeight(86);
    auto* band = new QHBoxLayout(Shape1);
    band->setContentsMargins(14, 8, 14, 8);
    Image1 = new QLabel(Shape1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(TKepTarForm::instance().pixmap(QStringLiteral("Ikon"), 48));
    AblakFejFelirat = new QLabel(programNev, Shape1);
    AblakFejFelirat->setObjectName(QStringLiteral("AblakFejFelirat"));
    QFont headerFont = AblakFejFelirat->font();
    headerFont.setPointSize(headerFont.pointSize() + 9);
    headerFont.setBold(true);
    AblakFejFelirat->setFont(headerFont);
    band->addWidget(Image1);
    band->addSpacing(8);
    band->addWidget(AblakFejFelirat);
    band->addStretch(1);

    auto* right = new QVBoxLayout;
    right->setSpacing(3);
    auto* versionRow = new QHBoxLayout;
    versionRow->addStretch(1);
    LabelV = new QLabel(QStringLiteral("Verziószám:"), Shape1);
    LabelV->setObjectName(QStringLiteral("LabelV"));
    LabelVerzio = new LinkLabel(session().ProgramVerzio, Shape1);
    LabelVerzio->setObjectName(QStringLiteral("LabelVerzio"));
    LabelNevjegy = new LinkLabel(QStringLiteral("Névjegy"), Shape1);
    LabelNevjegy->setObjectName(QStringLiteral("LabelNevjegy"));
    HelpBtn = new QToolButton(Shape1);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setText(QStringLiteral("Segítség [F1]"));
    HelpBtn->setIcon(TKepTarForm::instance().icon(QStringLiteral("smhelp16")));
    HelpBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    HelpBtn->setAutoRaise(true);
    versionRow->addWidget(LabelV);
    versionRow->addWidget(LabelVerzio);
    versionRow->addSpacing(10);
    versionRow->addWidget(LabelNevjegy);
    versionRow->addSpacing(10);
    versionRow->addWidget(HelpBtn);
    right->addLayout(versionRow);
    FeliratCegnev = new QLabel(Shape1);
    FeliratCegnev->setObjectName(QStringLiteral("FeliratCegnev"));
    QFont companyFont = FeliratCegnev->font();
    companyFont.setPointSize(companyFont.pointSize() + 4);
    companyFont.setBold(true);
    FeliratCegnev->setFont(companyFont);
    FeliratCegnev->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(FeliratCegnev);
    auto* links = new QHBoxLayout;
    links->setSpacing(14);
    links->addStretch(1);
    LabelJelszoMod = new LinkLabel(QStringLiteral("Jelszó megváltoztatása"), Shape1);
    LabelJelszoMod->setObjectName(QStringLiteral("LabelJelszoMod"));
    LabelUserKarb = new LinkLabel(QStringLiteral("Felhasználói fiókok"), Shape1);
    LabelUserKarb->setObjectName(QStringLiteral("LabelUserKarb"));
    LabelCegKarb = new LinkLabel(QStringLiteral("Cégek karbantartása"), Shape1);
    LabelCegKarb->setObjectName(QStringLiteral("LabelCegKarb"));
    LabelCegValasztas = new LinkLabel(QStringLiteral("Cég kiválasztása"), Shape1);
    LabelCegValasztas->setObjectName(QStringLiteral("LabelCegValasztas"));
    for (LinkLabel* l : {LabelJelszoMod, LabelUserKarb, LabelCegKarb, LabelCegValasztas}) {
        links->addWidget(l);
        l->hide();
    }
    right->addLayout(links);
    band->addLayout(right);
    layout->addWidget(Shape1);

    Shape2 = new QFrame(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setAutoFillBackground(true);
    Shape2->setFixedHeight(7);
    layout->addWidget(Shape2);

    ImgHatterkep = new HatterkepWidget(this);
    ImgHatterkep->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* pictureLayout = new QVBoxLayout(ImgHatterkep);
    pictureLayout->setContentsMargins(24, 20, 24, 20);
    FigyelemShape = new QFrame(ImgHatterkep);
    FigyelemShape->setObjectName(QStringLiteral("FigyelemShape"));
    FigyelemShape->setFrameShape(QFrame::Box);
    FigyelemShape->setLineWidth(2);
    FigyelemShape->setAutoFillBackground(true);
    auto* noteLayout = new QHBoxLayout(FigyelemShape);
    FigyelemLabel = new QLabel(QStringLiteral("Mielőtt megkezdené a program használatát, feltétlen tekintse át "
                                              "törzsadatokat és a beállításokat!"),
                               FigyelemShape);
    FigyelemLabel->setObjectName(QStringLiteral("FigyelemLabel"));
    FigyelemLabel->setWordWrap(true);
    QFont noteFont = FigyelemLabel->font();
    noteFont.setBold(true);
    FigyelemLabel->setFont(noteFont);
    noteLayout->addWidget(FigyelemLabel);
    FigyelemShape->setFixedWidth(460);
    FigyelemLabel->setMinimumHeight(QFontMetrics(noteFont).lineSpacing() * 2 + 6);
    FigyelemShape->hide();
    pictureLayout->addWidget(FigyelemShape, 0, Qt::AlignLeft | Qt::AlignTop);
    pictureLayout->addStretch(1);
    layout->addWidget(ImgHatterkep, 1);

    GombPanel = new QFrame(this);
    GombPanel->setObjectName(QStringLiteral("Shape3"));
    GombPanel->setAutoFillBackground(true);
    GombPanel->setFixedHeight(100);
    auto* row = new QHBoxLayout(GombPanel);
    row->setContentsMargins(14, 4, 14, 4);
    row->setSpacing(10);
    TorzsBtn = bottomButton(
        GombPanel, row, QStringLiteral("&Törzsadatok"), QStringLiteral("TorzsKarb"), QStringLiteral("[ Alt+T ]"));
    BeallBtn = bottomButton(
        GombPanel, row, QStringLiteral("B&eállítások"), QStringLiteral("beallitasok"), QStringLiteral("[ Alt+E ]"));
    KilepBtn =
        bottomButton(GombPanel, row, QStringLiteral("Kilépés"), QStringLiteral("Kilep"), QStringLiteral("[ Esc ]"));
    row->addStretch(1);
    PartnerekBtn = bottomButton(
        GombPanel, row, QStringLiteral("&Partnerek"), QStringLiteral("Partnerek"), QStringLiteral("[ Alt+P ]"));
    JogcimekBtn = bottomButton(
        GombPanel, row, QStringLiteral("&Jogcímek"), QStringLiteral("Jogcimek"), QStringLiteral("[ Alt+J ]"));
    KonyvelesBtn = bottomButton(
        GombPanel, row, QStringLiteral("&Könyvelés"), QStringLiteral("Konyveles"), QStringLiteral("[ Alt+K ]"));
    BizonylatokBtn = bottomButton(
        GombPanel, row, QStringLiteral("&Bizonylatok"), QStringLiteral("bizonylatleker"), QStringLiteral("[ Alt+B ]"));
    KimutBtn = bottomButton(
        GombPanel, row, QStringLiteral("Kim&utatások"), QStringLiteral("ForgalmiKimut"), QStringLiteral("[ Alt+U ]"));
    const QList<std::pair<QToolButton*, const char*>> names = {{TorzsBtn, "TorzsBtn"},
                                                               {BeallBtn, "BeallBtn"},
                                                               {KilepBtn, "KilepBtn"},
                                                               {PartnerekBtn, "PartnerekBtn"},
                                                               {JogcimekBtn, "JogcimekBtn"},
                                                               {KonyvelesBtn, "KonyvelesBtn"},
                                                               {BizonylatokBtn, "BizonylatokBtn"},
                                                               {KimutBtn, "KimutBtn"}};
    for (const auto& [b, n] : names) {
        b->setObjectName(QString::fromLatin1(n));
    }
    layout->addWidget(GombPanel);

    buildMenus();

    connect(TorzsBtn, &QToolButton::clicked, this, [this] {
        firstStartNoteOff();
        launchers::indit(launchers::Torzsadatok, this);
    });
    connect(BeallBtn, &QToolButton::clicked, this, [this] {
        firstStartNoteOff();
        launchers::indit(launchers::Beallitasok, this);
    });
    connect(KilepBtn, &QToolButton::clicked, this, &QWidget::close);
    connect(PartnerekBtn, &QToolButton::clicked, this, [this] {
        launch(launchers::Partnerek, QStringLiteral("PARTNERNYILV_BELEP"));
    });
    connect(JogcimekBtn, &QToolButton::clicked, this, [this] {
        launch(launchers::Jogcimek, QStringLiteral("JOGCIMEK_BELEP"));
    });
    connect(KonyvelesBtn, &QToolButton::clicked, this, [this] { KonyvelesMenu->popup(QCursor::pos()); });
    connect(BizonylatokBtn, &QToolButton::clicked, this, [this] { BizonylatokMenu->popup(QCursor::pos()); });
    connect(KimutBtn, &QToolButton::clicked, this, [this] { KimutMenu->popup(QCursor::pos()); });
    connect(LabelCegValasztas, &LinkLabel::clicked, this, &TMainForm::LabelCegValasztasClick);
    connect(LabelCegKarb, &LinkLabel::clicked, this, &TMainForm::LabelCegKarbClick);
    connect(LabelUserKarb, &LinkLabel::clicked, this, &TMainForm::LabelUserKarbClick);
    connect(LabelJelszoMod, &LinkLabel::clicked, this, &TMainForm::LabelJelszoModClick);
    connect(LabelNevjegy, &LinkLabel::clicked, this, &TMainForm::LabelNevjegyClick);
    connect(LabelVerzio, &LinkLabel::clicked, this, [this] { launchers::indit(launchers::VerzioMenu, this); });
    connect(HelpBtn, &QToolButton::clicked, this, [] { ShowHelpTopic(QStringLiteral("fokepernyo.htm")); });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { ShowHelpTopic(QStringLiteral("fokepernyo.htm")); });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
    connect(ImgHatterkep, &HatterkepWidget::doubleClicked, this, &TMainForm::HatterkepValtoztatas);
    connect(ImgHatterkep, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        HatterkepMenu->popup(ImgHatterkep->mapToGlobal(p));
    });

    // Entries of later subsystems stay disabled until they register.
    TorzsBtn->setEnabled(launchers::van(launchers::Torzsadatok));
    BeallBtn->setEnabled(launchers::van(launchers::Beallitasok));
    PartnerekBtn->setEnabled(launchers::van(launchers::Partnerek));
    JogcimekBtn->setEnabled(launchers::van(launchers::Jogcimek));
    LabelVerzio->setEnabled(launchers::van(launchers::VerzioMenu));

    SzinekBeallitasa();
}

TMainForm::~TMainForm()
{
    if (mainWindow() == this) {
        setMainWindow(nullptr);
    }
}

void TMainForm::buildMenus()
{
    auto entry = [this](QMenu* menu, const QString& caption, const QString& key, const QString& right) {
        QAction* a = menu->addAction(caption, this, [this, key, right] { launch(key, right); });
        a->setEnabled(launchers::van(key));
        return a;
    };
    KonyvelesMenu = new QMenu(this);
    KonyvelesMenu->setObjectName(QStringLiteral("KonyvelesMenu"));
    QAction* kimeno = KonyvelesMenu->addAction(QStringLiteral("Kimenő számlák rögzítése"), this, [this] {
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
    kimeno->setEnabled(bool(launchers::szamlaRogzit()));
    bejovo->setEnabled(bool(launchers::szamlaRogzit()));
    konyveles->setEnabled(bool(launchers::konyvelesRogzit()));

    BizonylatokMenu = new QMenu(this);
    BizonylatokMenu->setObjectName(QStringLiteral("BizonylatokMenu"));
    BizonylatokMenu
        ->addAction(QStringLiteral("Kimenő számlák"), this, [this] { SzamlakListaMeghivasa(QStringLiteral("K")); })
        ->setEnabled(launchers::van(launchers::KimenoSzamlak));
    BizonylatokMenu
        ->addAction(QStringLiteral("Bejövő számlák"), this, [this] { SzamlakListaMeghivasa(QStringLiteral("B")); })
        ->setEnabled(launchers::van(launchers::BejovoSzamlak));
    BizonylatokMenu->addSeparator();
    entry(BizonylatokMenu,
          QStringLiteral("Stelvarodnik áttekintése"),
          launchers::KonyvelesAttekintes,
          QStringLiteral("KONYVELES_BELEP"));

    KimutMenu = new QMenu(this);
    KimutMenu->setObjectName(QStringLiteral("KimutMenu"));
    KimutMenu->addAction(QStringLiteral("További listák, kimutatások:"))->setEnabled(false);
    entry(KimutMenu, QStringLiteral("ÁFA analitika"), launchers::AfaAnalitika, QStringLiteral("AFAANALITIKA_BELEP"));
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
    HatterkepMenu->addAction(QStringLiteral("Háttérkép megváltoztatása"), this, &TMainForm::HatterkepValtoztatas);
}

void TMainForm::launch(const QString& key, const QString& rightCode)
{
    if (!launchers::van(key)) {
        return;
    }
    if (!rightCode.isEmpty() && !core::Jogosultsag(rightCode)) {
        return;
    }
    launchers::indit(key, this);
}

void TMainForm::SzamlakListaMeghivasa(const QString& type)
{
    if (!core::Jogosultsag(type + QStringLiteral("SZAMLA_BELEP"))) {
        return;
    }
    // The register is checked before its filter window.
    if (!ablakNyithato(QStringLiteral("SzamlanyilvForm")) || !ablakNyithato(QStringLiteral("SzamlaSzuresForm"))) {
        return;
    }
    launchers::indit(type == QLatin1String("K") ? launchers::KimenoSzamlak : launchers::BejovoSzamlak, this);
}

void TMainForm::KonyvelesRogzitMeghiv(int id, int source, const QString& mode, const QString& caller)
{
    if (const auto& f = launchers::konyvelesRogzit()) {
        f(id, source, mode, caller);
    }
}

void TMainForm::SzamlaRogzitMeghiv(int id, int source, const QString& type, const QString& caller)
{
    if (const auto& f = launchers::szamlaRogzit()) {
        f(id, source, type, caller);
    }
}

void TMainForm::SzinekBeallitasa()
{
    const Session& s = session();
    auto fill = [](QWidget* w, const QColor& c) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, c);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    };
    auto text = [](QWidget* w, const QColor& c) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, c);
        p.setColor(QPalette::ButtonText, c);
        w->setPalette(p);
    };
    if (s.AblakSzin.isValid()) {
        fill(this, s.AblakSzin);
        fill(ImgHatterkep, s.AblakSzin);
    }
    if (s.FejlecSzin.isValid()) {
        fill(Shape1, s.FejlecSzin);
    }
    if (s.FeliratSzin.isValid()) {
        for (QWidget* w : {static_cast<QWidget*>(AblakFejFelirat),
                           static_cast<QWidget*>(LabelV),
                           static_cast<QWidget*>(FeliratCegnev)}) {
            text(w, s.FeliratSzin);
        }
    }
    if (s.LinkSzin.isValid()) {
        for (QWidget* w : {static_cast<QWidget*>(LabelVerzio),
                           static_cast<QWidget*>(LabelNevjegy),
                           static_cast<QWidget*>(LabelCegValasztas),
                           static_cast<QWidget*>(LabelCegKarb),
                           static_cast<QWidget*>(LabelUserKarb),
                           static_cast<QWidget*>(LabelJelszoMod),
                           static_cast<QWidget*>(HelpBtn)}) {
            text(w, s.LinkSzin);
        }
    }
    if (s.FejlecCsikSzin.isValid()) {
        fill(Shape2, s.FejlecCsikSzin);
    }
    if (s.GombPanelSzin.isValid()) {
        fill(GombPanel, s.GombPanelSzin);
    }
    if (s.FigyelmeztetoSzin.isValid()) {
        fill(FigyelemShape, s.FigyelmeztetoSzin);
        text(FigyelemLabel, Qt::white);
    }
    GombokSzinezese(this);
}

void TMainForm::setLinks(bool adminLinks, bool companyChoiceLink)
{
    LabelCegKarb->setVisible(adminLinks);
    LabelCegValasztas->setVisible(companyChoiceLink);
    CegesLinkekIgazitasa();
}

void TMainForm::CegesLinkekIgazitasa()
{
    // The links sit in a right-aligned row; the layout places them.
    Shape1->layout()->invalidate();
    FeliratCegnevKiirasFrissites();
}

void TMainForm::FeliratCegnevKiirasFrissites()
{
    const QString full = FeliratCegnev->toolTip();
    if (full.isEmpty()) {
        return;
    }
    const QFontMetrics fm(FeliratCegnev->font());
    // The caption may reach up to 20 pixels from the header label.
    const int available = Shape1->width() - (AblakFejFelirat->geometry().right() + 20) - 14;
    QString shown = full;
    if (Shape1->width() > 0 && available > 0) {
        qsizetype kept = full.size();
        while (kept > 0 && fm.horizontalAdvance(shown) > available) {
            --kept;
            shown = full.left(kept) + QStringLiteral("...");
        }
    }
    FeliratCegnev->setText(shown);
}

void TMainForm::ModulFuggoEljaras()
{
    // isHidden: the window itself may not be shown yet.
    LabelUserKarb->setVisible(!LabelCegKarb->isHidden());
    LabelJelszoMod->setVisible(
        LabelCegKarb->isHidden()
        && core::JogosultsagCsendes(QStringLiteral("JELSZO_MODOSITAS"), 0, session().FelhasznaloID, true));
    CegesLinkekIgazitasa();
}

bool TMainForm::Cegbelepes()
{
    TFolyamatbanForm& progress = TFolyamatbanForm::instance();
    progress.Megjelenit();
    core::CompanyEntryInfo info;
    const bool ok = core::Cegbelepes(session(), &progress, &info);
    progress.Bezar();
    if (!ok) {
        return false;
    }
    FeliratCegnev->setToolTip(info.felirat);
    FeliratCegnev->setText(info.felirat);
    FeliratCegnevKiirasFrissites();
    FigyelemShape->setVisible(info.elsoIndulasFigyelmeztetes);
    m_noteArmed = info.elsoIndulasFigyelmeztetes;
    ModulFuggoEljaras();
    return true;
}

void TMainForm::firstStartNoteOff()
{
    if (!m_noteArmed) {
        return;
    }
    m_noteArmed = false;
    common::CegBeallitasIr(QStringLiteral("Elso indulas figyelmeztetes"), QStringLiteral("0"));
    FigyelemShape->hide();
}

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
    ImgHatterkep->setPicture(p);
    return !p.isNull();
}

void TMainForm::HatterkepValtoztatas()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Háttérkép választása"), QString(), QStringLiteral("Képek (*.gif *.jpg *.jpeg *.bmp)"));
    if (path.isEmpty()) {
        return;
    }
    QPixmap p(path);
    if (p.isNull()) {
        return;
    }
    ImgHatterkep->setPicture(p);
    common::RegBeallitasIr(true, beallitasok, QStringLiteral("Háttérkép"), path);
}

void TMainForm::showEvent(QShowEvent* e)
{
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
    QWidget::showEvent(e);
}

void TMainForm::FormShow()
{
    LabelVerzio->setText(session().ProgramVerzio);
    core::ScreenMetrics metrics;
    if (QScreen* screen = this->screen()) {
        metrics.size = screen->geometry().size() * screen->devicePixelRatio();
        metrics.ppi = screen->logicalDotsPerInch() * screen->devicePixelRatio();
    }
    core::startupScreenChecks(metrics, rovidDatumFormatum);
    AblakMeretBetoltes(this);
    setMinimumWidth(core::mainWindowMinimumWidth(metrics.ppi));
    HatterkepBetoltese(setting(QStringLiteral("Háttérkép"), QString()));
}

void TMainForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    QTimer::singleShot(1, this, &TMainForm::FeliratCegnevKiirasFrissites);
}

void TMainForm::closeEvent(QCloseEvent* e)
{
    AblakMeretMentes(this);
    e->accept();
}

void TMainForm::LabelCegValasztasClick()
{
    launchers::indit(launchers::Automatamentes, this);
    if (!ablakNyithato(QStringLiteral("BejelentkezesForm"))) {
        return;
    }
    Session& s = session();
    const int before = s.CegID;
    TBejelentkezesForm dialog(this);
    dialog.BelepesMod = QStringLiteral("CEGEK");
    if (dialog.exec() != QDialog::Accepted || s.CegID == before) {
        return;
    }
    setEnabled(false);
    const bool ok = Cegbelepes();
    setEnabled(true);
    raise();
    activateWindow();
    if (!ok) {
        programVege(1);
    }
}

void TMainForm::LabelCegKarbClick()
{
    if (!core::isAdministrator(session().FelhasznaloID)) {
        platform::messages().warning(core::CsakRendszergazda);
        return;
    }
    if (!ablakNyithato(QStringLiteral("CegekForm"))) {
        return;
    }
    TCegekForm form(this);
    form.cegekSzama = [this](int count) {
        LabelCegValasztas->setVisible(count > 1);
        CegesLinkekIgazitasa();
    };
    form.aktualisCegAtnevezve = [this](const QString& name) {
        FeliratCegnev->setToolTip(core::isAdministrator(session().FelhasznaloID)
                                      ? name
                                      : name + QStringLiteral(" (") + session().FelhasznaloNev + u')');
        FeliratCegnevKiirasFrissites();
    };
    form.exec();
}

void TMainForm::LabelUserKarbClick()
{
    if (!core::isAdministrator(session().FelhasznaloID)) {
        platform::messages().warning(core::CsakRendszergazda);
        return;
    }
    if (!ablakNyithato(QStringLiteral("FelhasznalokForm"))) {
        return;
    }
    TFelhasznalokForm form(this);
    form.exec();
}

void TMainForm::LabelJelszoModClick()
{
    if (!ablakNyithato(QStringLiteral("FelhasznalokModForm"))) {
        return;
    }
    TFelhasznalokModForm form(this);
    form.ModositandoID = session().FelhasznaloID;
    form.exec();
}

void TMainForm::LabelNevjegyClick()
{
    if (!ablakNyithato(QStringLiteral("NevjegyForm"))) {
        return;
    }
    TNevjegyForm form(this);
    form.programVege = programVege;
    form.exec();
}
