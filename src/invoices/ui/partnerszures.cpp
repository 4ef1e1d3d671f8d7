#include "partnerszures.h"

#include "filterlists.h"
#include "messages/messages.h"
#include "ui_partnerszures.h"

#include <QAction>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

using namespace Qt::Literals::StringLiterals;

TPartnerSzuresForm::TPartnerSzuresForm(invoices::PartnerSzures& szures, QWidget* parent)
    : BaseDialog(u"PartnerSzuresForm"_s, Kind::Dialog, parent)
    , m_szures(szures)
    , m_ui(std::make_unique<Ui::TPartnerSzuresForm>())
{
    m_ui->setupUi(body());
    setWindowTitle(u"Partnernyilvántartás szűrése"_s);
    setHelpTopic(u"altalanos_kezeles.htm#szűrés"_s);
    addPanelButton(m_ui->ActRendben);
    addPanelButton(m_ui->ActSzuresKi);
    addPanelStretch();
    addPanelButton(m_ui->ActMegse);
    connect(m_ui->ActRendben, &QAction::triggered, this, [this] {
        if (common::SzuresSzovegekEllenorzese(this)) {
            done(Accepted);
        }
    });
    connect(m_ui->ActMegse, &QAction::triggered, this, [this] { done(Rejected); });
    connect(m_ui->ActSzuresKi, &QAction::triggered, this, &TPartnerSzuresForm::SzuresTorlese);
    // The code boxes take digits only, and neither a paste nor a context menu.
    static const QRegularExpression digits(u"[0-9]*"_s);
    for (QLineEdit* e : {m_ui->kodtol, m_ui->kodig}) {
        e->setValidator(new QRegularExpressionValidator(digits, e));
        e->setContextMenuPolicy(Qt::NoContextMenu);
        e->installEventFilter(this);
    }
    show(m_szures);
}

TPartnerSzuresForm::~TPartnerSzuresForm() = default;

void TPartnerSzuresForm::FormShow()
{
    m_ui->nev->setFocus();
}

bool TPartnerSzuresForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->matches(QKeySequence::Paste) || (k->key() == Qt::Key_Insert && k->modifiers() == Qt::ShiftModifier)) {
            event->accept();
            return true;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

void TPartnerSzuresForm::show(const invoices::PartnerSzures& s)
{
    m_ui->kodtol->setText(s.kodtol);
    m_ui->kodig->setText(s.kodig);
    const std::pair<QLineEdit*, const QString*> texts[] = {{m_ui->nev, &s.nev},
                                                           {m_ui->orszag, &s.orszag},
                                                           {m_ui->irsz, &s.irsz},
                                                           {m_ui->varos, &s.varos},
                                                           {m_ui->cim, &s.cim},
                                                           {m_ui->adoszam, &s.adoszam},
                                                           {m_ui->euadoszam, &s.euadoszam},
                                                           {m_ui->megjegyzes, &s.megjegyzes}};
    for (const auto& [edit, value] : texts) {
        edit->setText(*value);
    }
    m_ui->nevszurmod->setCurrentIndex(s.nevMod);
    m_ui->orszagszurmod->setCurrentIndex(s.orszagMod);
    m_ui->irszszurmod->setCurrentIndex(s.irszMod);
    m_ui->varosszurmod->setCurrentIndex(s.varosMod);
    m_ui->cimszurmod->setCurrentIndex(s.cimMod);
    m_ui->adoszamszurmod->setCurrentIndex(s.adoszamMod);
    m_ui->euadoszamszurmod->setCurrentIndex(s.euadoszamMod);
    m_ui->megjegyzesszurmod->setCurrentIndex(s.megjegyzesMod);
    m_ui->StatuszCombo->setCurrentIndex(s.statusz);
    m_ui->CBVevo->setChecked(s.vevo);
    m_ui->CBSzallito->setChecked(s.szallito);
    m_ui->CBAltalanos->setChecked(s.altalanos);
}

invoices::PartnerSzures TPartnerSzuresForm::read() const
{
    invoices::PartnerSzures s;
    s.kodtol = m_ui->kodtol->text();
    s.kodig = m_ui->kodig->text();
    s.nev = m_ui->nev->text();
    s.orszag = m_ui->orszag->text();
    s.irsz = m_ui->irsz->text();
    s.varos = m_ui->varos->text();
    s.cim = m_ui->cim->text();
    s.adoszam = m_ui->adoszam->text();
    s.euadoszam = m_ui->euadoszam->text();
    s.megjegyzes = m_ui->megjegyzes->text();
    s.nevMod = m_ui->nevszurmod->currentIndex();
    s.orszagMod = m_ui->orszagszurmod->currentIndex();
    s.irszMod = m_ui->irszszurmod->currentIndex();
    s.varosMod = m_ui->varosszurmod->currentIndex();
    s.cimMod = m_ui->cimszurmod->currentIndex();
    s.adoszamMod = m_ui->adoszamszurmod->currentIndex();
    s.euadoszamMod = m_ui->euadoszamszurmod->currentIndex();
    s.megjegyzesMod = m_ui->megjegyzesszurmod->currentIndex();
    s.statusz = m_ui->StatuszCombo->currentIndex();
    s.vevo = m_ui->CBVevo->isChecked();
    s.szallito = m_ui->CBSzallito->isChecked();
    s.altalanos = m_ui->CBAltalanos->isChecked();
    return s;
}

void TPartnerSzuresForm::SzuresTorlese()
{
    invoices::PartnerSzures s;
    s.SzuresTorlese();
    show(s);
}

bool TPartnerSzuresForm::EllenorzesOk()
{
    if (!invoices::PartnerSzuresEllenorzesOk(read())) {
        m_ui->CBVevo->setFocus();
        platform::messages().warning(invoices::PartnerTipusHiany);
        return false;
    }
    return true;
}

void TPartnerSzuresForm::done(int result)
{
    if (!EllenorzesOk()) {
        return;
    }
    if (result == Accepted) {
        m_szures = read();
    }
    BaseDialog::done(result);
}
