#include "szamlaxlsimport.h"

#include "common/settings.h"
#include "common/text.h"
#include "jogcimek.h"
#include "launchers.h"
#include "messages/messages.h"
#include "rights.h"
#include "singleinstance.h"
#include "statuswindow.h"
#include "szamlaimportelonezet.h"
#include "ui_szamlaxlsimport.h"
#include "widgets/desktop.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QTableWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString szakasz = u"KSzamlaImport"_s;
const QString nincsSor = u"A táblázat egyetlen beemelhető sort sem tartalmaz!"_s;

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

// The hourglass, during which the buttons and closing are ignored.
class Busy
{
public:
    explicit Busy(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Busy()
    {
        QApplication::restoreOverrideCursor();
        m_flag = false;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool& m_flag;
};

} // namespace

TSzamlaImportForm::TSzamlaImportForm(QWidget* parent)
    : BaseDialog(u"SzamlaImportForm"_s, Kind::Resizable, parent)
    , m_ui(std::make_unique<Ui::TSzamlaImportForm>())
{
    m_ui->setupUi(body());
    setWindowTitle(u"Kimenő számlák beemelése Excel-ből"_s);
    setHelpTopic(u"szamlaimport.htm"_s);
    setMinimumSize(qRound(555 * logicalDpiX() / 96.0), 623);
    QStringList letters{QString()};
    // "A" .. "IV", the 256 columns of an .xls sheet.
    for (QString letter = u"A"_s; letters.size() <= 256; letter = common::KovetkezoOszlopBetu(letter)) {
        letters.append(letter);
    }
    for (QComboBox* c : m_ui->Lap2->findChildren<QComboBox*>()) {
        c->addItems(letters);
    }
    static const QRegularExpression digits(u"[0-9]{0,5}"_s);
    for (QLineEdit* e : {m_ui->EditInduloSor, m_ui->EditZaroSor}) {
        e->setValidator(new QRegularExpressionValidator(digits, e));
        connect(e, &QLineEdit::editingFinished, e, [e] { e->setText(QString::number(invoices::SorSzam(e->text()))); });
    }
    m_ui->KulcsRacs->setColumnCount(2);
    m_ui->KulcsRacs->setHorizontalHeaderLabels({u"ÁFA kulcs"_s, u"Jogcím"_s});
    m_ui->KulcsRacs->horizontalHeader()->setStretchLastSection(true);
    m_ui->KulcsRacs->verticalHeader()->hide();
    m_ui->KulcsRacs->installEventFilter(this);
    m_ui->Elonezet->verticalHeader()->hide();
    connect(m_ui->KulcsRacs, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { JogcimValasztas(row); });
    connect(m_ui->CBPenzforgalmiAfas, &QCheckBox::toggled, this, [this](bool on) {
        m_ui->OszlopPenzforgalmiAfas->setEnabled(!on);
        if (on) {
            m_ui->OszlopPenzforgalmiAfas->setCurrentIndex(0);
        }
    });

    addPanelButton(m_ui->ActVissza);
    addPanelButton(m_ui->ActTovabb);
    addPanelStretch();
    addPanelButton(m_ui->ActMegse);
    connect(m_ui->ActTovabb, &QAction::triggered, this, &TSzamlaImportForm::TovabbClick);
    connect(m_ui->ActVissza, &QAction::triggered, this, &TSzamlaImportForm::VisszaClick);
    connect(m_ui->ActMegse, &QAction::triggered, this, &QDialog::reject);
    connect(m_ui->TallozasBtn, &QPushButton::clicked, this, [this] {
        const QString path = platform::desktop().openFileName(
            this, u"Fájlnév megadása"_s, QFileInfo(m_ui->FilenevKiir->text()).path(), u"Excel fájlok (*.xls *.xlsx)"_s);
        if (!path.isEmpty()) {
            m_ui->FilenevKiir->setText(path);
        }
    });
}

TSzamlaImportForm::~TSzamlaImportForm() = default;

void TSzamlaImportForm::FormShow()
{
    m_ui->FilenevKiir->setText(reg(u"XLSutvonal-file"_s, QString()));
    m_ui->EditInduloSor->setText(reg(u"Indulosor"_s, u"2"_s));
    m_ui->EditZaroSor->setText(reg(u"Zarosor"_s, u"2"_s));
    for (QComboBox* c : m_ui->Lap2->findChildren<QComboBox*>()) {
        const QString stored = reg(c->objectName(), QString());
        c->setCurrentIndex(stored.isEmpty() ? 0 : std::max(0, c->findText(stored)));
    }
    m_ui->CBPenzforgalmiAfas->setChecked(reg(u"CBPenzforgalmiAfas"_s, u"0"_s) == u"1"_s);
    m_ui->OszlopPenzforgalmiAfas->setEnabled(!m_ui->CBPenzforgalmiAfas->isChecked());
    if (m_ui->CBPenzforgalmiAfas->isChecked()) {
        m_ui->OszlopPenzforgalmiAfas->setCurrentIndex(0);
    }
    m_ui->Lapok->setCurrentIndex(0);
    m_ui->ActVissza->setVisible(false);
    m_ui->TallozasBtn->setFocus();
}

void TSzamlaImportForm::done(int result)
{
    if (busy()) {
        return;
    }
    BaseDialog::done(result);
}

bool TSzamlaImportForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->KulcsRacs && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_ui->KulcsRacs->currentRow() >= 0) {
            JogcimValasztas(m_ui->KulcsRacs->currentRow());
            return true;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

QList<QComboBox*> TSzamlaImportForm::kotelezoOszlopok() const
{
    return {m_ui->OszlopBizonylatszam,
            m_ui->OszlopPartner,
            m_ui->OszlopFizmod,
            m_ui->OszlopKelt,
            m_ui->OszlopTeljesites,
            m_ui->OszlopEsedekesseg,
            m_ui->OszlopNetto,
            m_ui->OszlopAFA};
}

invoices::SzamlaImportOszlopok TSzamlaImportForm::oszlopok() const
{
    invoices::SzamlaImportOszlopok o;
    o.bizonylatszam = column(m_ui->OszlopBizonylatszam);
    o.partner = column(m_ui->OszlopPartner);
    o.fizmod = column(m_ui->OszlopFizmod);
    o.kelt = column(m_ui->OszlopKelt);
    o.teljesites = column(m_ui->OszlopTeljesites);
    o.esedekesseg = column(m_ui->OszlopEsedekesseg);
    o.netto = column(m_ui->OszlopNetto);
    o.afa = column(m_ui->OszlopAFA);
    o.mindenPenzforgalmi = m_ui->CBPenzforgalmiAfas->isChecked();
    o.penzforgalmi = o.mindenPenzforgalmi ? 0 : column(m_ui->OszlopPenzforgalmiAfas);
    return o;
}

bool TSzamlaImportForm::readSheet()
{
    const QString path = m_ui->FilenevKiir->text();
    const int first = invoices::SorSzam(m_ui->EditInduloSor->text());
    const int last = invoices::SorSzam(m_ui->EditZaroSor->text());
    const auto opened = spreadsheet::openWorkbook(path, {first, last});
    if (!opened.workbook) {
        platform::messages().warning(spreadsheet::openFailureText(opened.failure, path));
        return false;
    }
    m_ui->EllenorNaplo->clear();
    bool ok = false;
    {
        Busy b(m_busy);
        ok = dbWork([&] {
            m_beolvasas = invoices::TablazatBeolvasasa(
                database(Database::Company), *opened.workbook, first, last, oszlopok(), [this](int i, int n) {
                    m_ui->HaladasLabel->setText(u"Sorok beolvasása folyamatban (%1/%2)"_s.arg(i).arg(n));
                });
        });
    }
    if (!ok) {
        m_beolvasas = {};
    }
    m_ui->HaladasLabel->setText(u"Sorok beolvasása kész (%1 db)"_s.arg(m_beolvasas.sorok.size()));
    m_ui->EllenorNaplo->setPlainText(m_beolvasas.naplo.join(u'\n'));
    return ok;
}

void TSzamlaImportForm::showRates()
{
    QTableWidget* t = m_ui->KulcsRacs;
    t->setRowCount(int(m_bontas.size()));
    for (int r = 0; r < m_bontas.size(); ++r) {
        auto* rate = new QTableWidgetItem(invoices::SzamlaImportKulcsSzoveg(m_bontas[r].afaszazalek));
        rate->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setItem(r, 0, rate);
        t->setItem(r, 1, new QTableWidgetItem(m_bontas[r].jogcimNev));
    }
}

void TSzamlaImportForm::showPreview()
{
    QTableWidget* t = m_ui->Elonezet;
    const QStringList& headers = invoices::SzamlaImportElonezetFejlec();
    QList<QStringList> lines;
    dbWork([&] { lines = invoices::SzamlaImportElonezet(database(Database::Company), m_beolvasas.sorok, m_bontas); });
    t->clear();
    t->setColumnCount(int(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        for (int c = 0; c < lines[r].size(); ++c) {
            auto* item = new QTableWidgetItem(lines[r][c]);
            if (c >= 7 && c <= 9) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            t->setItem(r, c, item);
        }
    }
    const auto o = oszlopok();
    t->setColumnHidden(int(headers.size()) - 1, !o.mindenPenzforgalmi && o.penzforgalmi == 0);
    m_ui->SzamlaloLabel->setText(lines.isEmpty() ? nincsSor : u"%1 sor megtekintése:"_s.arg(lines.size()));
}

void TSzamlaImportForm::JogcimValasztas(int row)
{
    if (row < 0 || row >= m_bontas.size() || busy()) {
        return;
    }
    invoices::KulcsBontas& k = m_bontas[row];
    JogcimTallozasBeallitas b;
    b.KivalasztandoID = k.jogcimkod;
    b.penzmozgas = 0; // "csak bevételek"
    b.AfaSzazalekSzures = k.afaszazalek / 100.0;
    if (const auto sor = JogcimTallozas(this, b)) {
        k.jogcimkod = sor->ID;
        k.jogcimNev = sor->MEGNEVEZES;
        showRates();
    }
    m_ui->KulcsRacs->setCurrentCell(row, 1);
    m_ui->KulcsRacs->setFocus();
}

void TSzamlaImportForm::TovabbClick()
{
    if (busy()) {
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
        setReg(u"XLSutvonal-file"_s, path);
        setReg(u"Indulosor"_s, QString::number(invoices::SorSzam(m_ui->EditInduloSor->text())));
        setReg(u"Zarosor"_s, QString::number(invoices::SorSzam(m_ui->EditZaroSor->text())));
        m_ui->Lapok->setCurrentIndex(1);
        m_ui->ActVissza->setVisible(true);
        m_ui->OszlopBizonylatszam->setFocus();
    } else if (page == 1) {
        for (QComboBox* c : kotelezoOszlopok()) {
            if (column(c) == 0) {
                msg.warning(u"Kérem, adja meg az oszlop betűjelét!"_s);
                c->setFocus();
                return;
            }
        }
        for (QComboBox* c : kotelezoOszlopok()) {
            setReg(c->objectName(), c->currentText());
        }
        if (!m_ui->CBPenzforgalmiAfas->isChecked()) {
            setReg(m_ui->OszlopPenzforgalmiAfas->objectName(), m_ui->OszlopPenzforgalmiAfas->currentText());
        }
        setReg(u"CBPenzforgalmiAfas"_s, m_ui->CBPenzforgalmiAfas->isChecked() ? u"1"_s : u"0"_s);
        m_ui->Lapok->setCurrentIndex(2);
        if (!readSheet()) {
            m_ui->Lapok->setCurrentIndex(0);
            m_ui->ActVissza->setVisible(false);
            m_ui->TallozasBtn->setFocus();
            return;
        }
        if (m_beolvasas.naplo.isEmpty()) {
            TovabbClick();
        }
    } else if (page == 2) {
        if (m_beolvasas.sorok.isEmpty()) {
            msg.warning(nincsSor);
            return;
        }
        if (!m_beolvasas.naplo.isEmpty()
            && !msg.yesNo(u"Kérdés"_s,
                          u"A feltárt hibák ellenére biztos benne, hogy folytatja az adatok beemelését?\n"
                          "(Ez hiányos importálást eredményezhet!)"_s)) {
            return;
        }
        if (!dbWork(
                [&] { m_bontas = invoices::AfakulcsokDetektalasa(database(Database::Company), m_beolvasas.sorok); })) {
            return;
        }
        showRates();
        m_ui->Lapok->setCurrentIndex(3);
        m_ui->KulcsRacs->setCurrentCell(0, 1);
        m_ui->KulcsRacs->setFocus();
    } else if (page == 3) {
        std::optional<QString> failure;
        const QSqlDatabase db = database(Database::Company);
        {
            Busy b(m_busy);
            failure = invoices::AfaszazalekEllenorzesOk(db, m_bontas, m_beolvasas.sorok);
        }
        if (failure) {
            msg.warning(*failure);
            m_ui->KulcsRacs->setFocus();
            return;
        }
        invoices::ElonezetSorrend(m_beolvasas.sorok);
        showPreview();
        for (const invoices::KulcsBontas& k : m_bontas) {
            // A setting that cannot be written only loses the remembered title.
            common::CegBeallitasIr(
                db, invoices::SzamlaImportJogcimBeallitas(k.afaszazalek), QString::number(k.jogcimkod));
        }
        m_ui->Lapok->setCurrentIndex(4);
        showMaximized();
        m_ui->Elonezet->setFocus();
    } else {
        ImportalasVeglegesitese();
    }
}

void TSzamlaImportForm::ImportalasVeglegesitese()
{
    auto& msg = platform::messages();
    if (m_beolvasas.sorok.isEmpty()) {
        msg.warning(nincsSor);
        return;
    }
    if (!msg.yesNo(u"Kérdés"_s,
                   u"Biztos benne, hogy a táblázatban szereplő kimenő számlákat szeretné beemelni a programba?\n"
                   "(Figyelem: A művelet nem visszavonható!)"_s)) {
        return;
    }
    // The save fills in partners and rounding on its own copy: a failed attempt leaves the
    // previewed rows as they were for another try.
    QList<invoices::ImportSzamla> sorok = m_beolvasas.sorok;
    invoices::SzamlaImportEredmeny eredmeny;
    {
        Busy b(m_busy);
        m_ui->Elonezet->setEnabled(false);
        StatusWindow::Shown progress;
        eredmeny = invoices::ImportalasVeglegesitese(
            database(Database::Company),
            sorok,
            m_bontas,
            [&](int i, int n) { progress.window().setText(u"Számlák rögzítése folyamatban (%1/%2)"_s.arg(i).arg(n)); },
            [&] { progress.window().setText(u"Számla kiegyenlítések rögzítése folyamatban..."_s); });
        m_ui->Elonezet->setEnabled(true);
    }
    if (!eredmeny.sikeres) {
        msg.warning(eredmeny.hiba);
        m_ui->SzamlaloLabel->setText(u"%1 sor megtekintése:"_s.arg(m_beolvasas.sorok.size()));
        return;
    }
    m_ui->SzamlaloLabel->setText(u"A számlák beemelése befejeződött!"_s);
    msg.information(invoices::SzamlaImportZaroUzenet(eredmeny));
    accept();
}

void TSzamlaImportForm::VisszaClick()
{
    if (busy()) {
        return;
    }
    const int page = m_ui->Lapok->currentIndex();
    if (page == 4) {
        showNormal();
    }
    if (page > 0) {
        m_ui->Lapok->setCurrentIndex(page - 1);
        m_ui->ActVissza->setVisible(page - 1 > 0);
    }
}

void registerSzamlaImport()
{
    launchers::add(launchers::KimenoSzamlaXlsImport, [](QWidget* parent) {
        if (!core::Jogosultsag(u"KSZAMLA_XLS_IMPORT"_s) || !windowMayOpen(u"SzamlaImportForm"_s)) {
            return;
        }
        TSzamlaImportForm form(parent);
        form.exec();
    });
}
