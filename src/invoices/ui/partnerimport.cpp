#include "partnerimport.h"

#include "common/settings.h"
#include "common/text.h"
#include "messages/messages.h"
#include "statuswindow.h"
#include "ui_partnerimport.h"
#include "widgets/desktop.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QRegularExpressionValidator>
#include <QTableWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString szakasz = u"Partnerimport"_s;

QString reg(const QString& key, const QString& def)
{
    return common::RegBeallitasOlvas(true, szakasz, key, def);
}

void setReg(const QString& key, const QString& value)
{
    common::RegBeallitasIr(true, szakasz, key, value);
}

int column(const QComboBox* c)
{
    return spreadsheet::columnIndex(c->currentText());
}

} // namespace

TPartnerImportForm::TPartnerImportForm(QChar beemelesMod, QWidget* parent)
    : BaseDialog(u"PartnerImportForm"_s, Kind::Resizable, parent)
    , BeemelesMod(beemelesMod)
    , m_ui(std::make_unique<Ui::TPartnerImportForm>())
{
    m_ui->setupUi(body());
    const bool uj = BeemelesMod == u'U';
    setWindowTitle(uj ? u"Új partnerek beemelése"_s : u"Meglévő partnerek adatainak frissítése"_s);
    setHelpTopic(u"partner_import.htm"_s);
    m_ui->OszlopSzlaNevLabel->setText(uj ? u"Név*:"_s : u"Név:"_s);
    m_ui->KotelezoLabel->setText(uj ? u"(A kötelezően megadandó mező *-al jelölve!) "_s
                                    : u"(Kizárólag csak azokat az adatokat adja meg, melyeket frissíteni kíván!) "_s);
    m_ui->AzoLabel->setVisible(!uj);
    m_ui->OszlopAzo->setVisible(!uj);
    QStringList letters{QString()};
    // "A" .. "IV", the 256 columns of an .xls sheet.
    for (QString letter = u"A"_s; letters.size() <= 256; letter = common::KovetkezoOszlopBetu(letter)) {
        letters.append(letter);
    }
    for (QComboBox* c : findChildren<QComboBox*>()) {
        c->addItems(letters);
    }
    static const QRegularExpression digits(u"[0-9]{0,5}"_s);
    for (QLineEdit* e : {m_ui->EditInduloSor, m_ui->EditZaroSor}) {
        e->setValidator(new QRegularExpressionValidator(digits, e));
    }
    addPanelButton(m_ui->ActVissza);
    addPanelButton(m_ui->ActTovabb);
    addPanelStretch();
    addPanelButton(m_ui->ActMegse);
    connect(m_ui->ActTovabb, &QAction::triggered, this, &TPartnerImportForm::TovabbClick);
    connect(m_ui->ActVissza, &QAction::triggered, this, &TPartnerImportForm::VisszaClick);
    connect(m_ui->ActMegse, &QAction::triggered, this, &QDialog::reject);
    connect(m_ui->TallozasBtn, &QPushButton::clicked, this, [this] {
        const QString path = platform::desktop().openFileName(
            this, u"Fájlnév megadása"_s, QFileInfo(m_ui->FilenevKiir->text()).path(), u"Excel fájlok (*.xls *.xlsx)"_s);
        if (!path.isEmpty()) {
            m_ui->FilenevKiir->setText(path);
        }
    });
}

TPartnerImportForm::~TPartnerImportForm() = default;

void TPartnerImportForm::FormShow()
{
    m_ui->FilenevKiir->setText(reg(u"XLSutvonal-file"_s, QString()));
    m_ui->EditInduloSor->setText(reg(u"Indulosor"_s, u"2"_s));
    m_ui->EditZaroSor->setText(reg(u"Zarosor"_s, u"2"_s));
    if (BeemelesMod == u'M') {
        m_ui->OszlopAzo->setCurrentText(reg(u"OszlopAzo"_s, u"A"_s));
    }
    for (QComboBox* c : m_ui->Lap2->findChildren<QComboBox*>()) {
        const QString stored = reg(c->objectName(), QString());
        c->setCurrentIndex(std::max(0, c->findText(stored)));
    }
    m_ui->Lapok->setCurrentIndex(0);
    m_ui->ActVissza->setVisible(false);
    m_ui->TallozasBtn->setFocus();
}

invoices::PartnerBeemelesMod TPartnerImportForm::mod() const
{
    return BeemelesMod == u'M' ? invoices::PartnerBeemelesMod::Modositas : invoices::PartnerBeemelesMod::Uj;
}

invoices::PartnerImportOszlopok TPartnerImportForm::oszlopok() const
{
    invoices::PartnerImportOszlopok o;
    if (BeemelesMod == u'M') {
        o.azonosito = column(m_ui->OszlopAzo);
    }
    o.szlanev = column(m_ui->OszlopSzlaNev);
    o.szlaorszag = column(m_ui->OszlopSzlaOrszag);
    o.szlairsz = column(m_ui->OszlopSzlaIrsz);
    o.szlavaros = column(m_ui->OszlopSzlaVaros);
    o.szlacim = column(m_ui->OszlopSzlaCim);
    o.adoszam = column(m_ui->OszlopAdoszam);
    o.euadoszam = column(m_ui->OszlopEUAdoszam);
    o.megjegyzes = column(m_ui->OszlopMegjegyzes);
    o.tipus = column(m_ui->OszlopTipus);
    return o;
}

bool TPartnerImportForm::readSheet()
{
    const QString path = m_ui->FilenevKiir->text();
    const int first = invoices::SorSzam(m_ui->EditInduloSor->text());
    const int last = invoices::SorSzam(m_ui->EditZaroSor->text());
    const auto opened = spreadsheet::openWorkbook(path, {first, last});
    if (!opened.workbook) {
        platform::messages().warning(spreadsheet::openFailureText(opened.failure, path));
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = dbWork([&] {
        m_beolvasas = invoices::PartnerTablazatBeolvasasa(
            database(Database::Company), *opened.workbook, mod(), first, last, oszlopok(), [this](int i, int n) {
                m_ui->HaladasLabel->setText(u"Sorok beolvasása folyamatban (%1/%2)"_s.arg(i).arg(n));
            });
    });
    QApplication::restoreOverrideCursor();
    m_ui->HaladasLabel->setText(u"Sorok beolvasása kész (%1 db)"_s.arg(m_beolvasas.sorok.size()));
    m_ui->EllenorNaplo->setPlainText(m_beolvasas.naplo.join(u'\n'));
    return ok;
}

void TPartnerImportForm::showPreview()
{
    const auto o = oszlopok();
    QTableWidget* t = m_ui->Elonezet;
    t->clear();
    t->setColumnCount(9);
    t->setHorizontalHeaderLabels({u"Név"_s,
                                  u"Ország"_s,
                                  u"Irsz."_s,
                                  u"Város"_s,
                                  u"Cím"_s,
                                  u"Adószám"_s,
                                  u"EU adószám"_s,
                                  u"Megjegyzés"_s,
                                  u"Típus"_s});
    t->setRowCount(int(m_beolvasas.sorok.size()));
    for (int r = 0; r < m_beolvasas.sorok.size(); ++r) {
        const auto& p = m_beolvasas.sorok[r];
        const QStringList values{p.szlanev,
                                 p.szlaorszag,
                                 p.szlairsz,
                                 p.szlavaros,
                                 p.szlacim,
                                 p.adoszam,
                                 p.euadoszam,
                                 p.megjegyzes.left(255).trimmed(),
                                 invoices::PartnerTipusNev(p.tipus)};
        for (int c = 0; c < values.size(); ++c) {
            t->setItem(r, c, new QTableWidgetItem(values[c]));
        }
    }
    const int mapped[] = {
        1, o.szlaorszag, o.szlairsz, o.szlavaros, o.szlacim, o.adoszam, o.euadoszam, o.megjegyzes, o.tipus};
    for (int c = 0; c < 9; ++c) {
        t->setColumnHidden(c, mapped[c] == 0);
    }
    m_ui->SzamlaloLabel->setText(m_beolvasas.sorok.isEmpty() ? u"A táblázat egyetlen beemelhető sort sem tartalmaz!"_s
                                                             : u"%1 sor megtekintése:"_s.arg(m_beolvasas.sorok.size()));
}

void TPartnerImportForm::TovabbClick()
{
    if (QApplication::overrideCursor()) {
        return;
    }
    auto& msg = platform::messages();
    const int page = m_ui->Lapok->currentIndex();
    if (page == 0) {
        const QString path = m_ui->FilenevKiir->text();
        const QString failure = invoices::ImportFajlEllenorzes(path);
        if (!failure.isEmpty()) {
            msg.warning(failure);
            m_ui->TallozasBtn->setFocus();
            return;
        }
        if (BeemelesMod == u'M' && column(m_ui->OszlopAzo) == 0) {
            msg.warning(u"Kérem, adja meg az oszlop betűjelét!"_s);
            m_ui->OszlopAzo->setFocus();
            return;
        }
        setReg(u"XLSutvonal-file"_s, path);
        setReg(u"Indulosor"_s, QString::number(invoices::SorSzam(m_ui->EditInduloSor->text())));
        setReg(u"Zarosor"_s, QString::number(invoices::SorSzam(m_ui->EditZaroSor->text())));
        if (BeemelesMod == u'M') {
            setReg(u"OszlopAzo"_s, m_ui->OszlopAzo->currentText());
        }
        m_ui->Lapok->setCurrentIndex(1);
        m_ui->ActVissza->setVisible(true);
        m_ui->OszlopSzlaNev->setFocus();
    } else if (page == 1) {
        if (BeemelesMod == u'U' && column(m_ui->OszlopSzlaNev) == 0) {
            msg.warning(u"Kérem, adja meg az oszlop betűjelét!"_s);
            m_ui->OszlopSzlaNev->setFocus();
            return;
        }
        for (QComboBox* c : m_ui->Lap2->findChildren<QComboBox*>()) {
            setReg(c->objectName(), c->currentText());
        }
        m_ui->Lapok->setCurrentIndex(2);
        if (!readSheet()) {
            m_ui->Lapok->setCurrentIndex(0);
            return;
        }
        if (m_beolvasas.naplo.isEmpty()) {
            TovabbClick();
        }
    } else if (page == 2) {
        if (!m_beolvasas.naplo.isEmpty()
            && !msg.yesNo(u"Kérdés"_s,
                          u"A feltárt hibák ellenére biztos benne, hogy folytatja az adatok beemelését?"_s)) {
            return;
        }
        showPreview();
        m_ui->Lapok->setCurrentIndex(3);
        showMaximized(); // the preview has the whole screen
    } else {
        if (m_beolvasas.sorok.isEmpty()) {
            msg.warning(u"A táblázat egyetlen beemelhető sort sem tartalmaz!"_s);
            return;
        }
        if (!msg.yesNo(u"Kérdés"_s,
                       u"Biztos benne, hogy a táblázatban szereplő adatokat szeretné beemelni a "
                       "partnernyilvántartásba?\n(Figyelem: A művelet nem visszavonható!)"_s)) {
            return;
        }
        std::optional<QString> failure;
        {
            StatusWindow::Shown progress;
            failure = invoices::PartnerImportalasVeglegesitese(
                database(Database::Company), mod(), m_beolvasas.sorok, oszlopok(), [&](int i, int n) {
                    progress.window().setText(u"Adatok rögzítése folyamatban (%1/%2)"_s.arg(i).arg(n));
                });
        }
        if (failure) {
            msg.warning(*failure);
            return;
        }
        msg.information(u"Az adatok beemelése befejeződött!"_s);
        accept();
    }
}

void TPartnerImportForm::VisszaClick()
{
    if (QApplication::overrideCursor()) {
        return;
    }
    const int page = m_ui->Lapok->currentIndex();
    if (page == 3) {
        showNormal();
    }
    if (page > 0) {
        m_ui->Lapok->setCurrentIndex(page - 1);
        m_ui->ActVissza->setVisible(page - 1 > 0);
    }
}
