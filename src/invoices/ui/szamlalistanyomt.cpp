#include "szamlalistanyomt.h"

#include "common/printing.h"
#include "common/settings.h"
#include "nyomtpreview.h"
#include "session.h"
#include "szamlanyilv.h"
#include "ui_szamlalistanyomt.h"

#include <QTableView>

using namespace Qt::Literals::StringLiterals;

TSzamlalistanyomtForm::TSzamlalistanyomtForm(TSzamlanyilvForm* nyilv, QWidget* parent)
    : EditorDialog(u"SzamlalistanyomtForm"_s, parent, u"&Rendben"_s)
    , m_ui(std::make_unique<Ui::TSzamlalistanyomtForm>())
    , m_nyilv(nyilv)
{
    m_ui->setupUi(body());
    const bool k = m_nyilv->SzamlaTipus() == u"K"_s;
    const QString caption = k ? u"Kimenő számla lista nyomtatása"_s : u"Bejövő számla lista nyomtatása"_s;
    setWindowTitle(caption);
    setHeaderText(caption);
    setHelpTopic(k ? u"szamlaklista_nyomtatas.htm"_s : u"bejovo_szamlaklista_nyomtatas.htm"_s);
}

TSzamlalistanyomtForm::~TSzamlalistanyomtForm() = default;

void TSzamlalistanyomtForm::FormShow()
{
    const invoices::SzamlalistaBeallitasok b = invoices::SzamlalistaBeallitasok::olvas();
    m_ui->CBDatum->setChecked(b.datum);
    m_ui->CBMegjegyzes->setChecked(b.megjegyzes);
    m_ui->CBKiegy->setChecked(b.kiegy);
    m_ui->CBRacsozas->setChecked(b.racsozas);
    m_ui->CBSatirozas->setChecked(b.satirozas);
}

invoices::SzamlalistaBeallitasok TSzamlalistanyomtForm::beallitasok() const
{
    invoices::SzamlalistaBeallitasok b;
    b.datum = m_ui->CBDatum->isChecked();
    b.megjegyzes = m_ui->CBMegjegyzes->isChecked();
    b.kiegy = m_ui->CBKiegy->isChecked();
    b.racsozas = m_ui->CBRacsozas->isChecked();
    b.satirozas = m_ui->CBSatirozas->isChecked();
    return b;
}

invoices::SzamlalistaAdatok TSzamlalistanyomtForm::adatok() const
{
    invoices::SzamlalistaAdatok a;
    a.tipus = m_nyilv->SzamlaTipus();
    a.sorok = m_nyilv->sorok();
    a.osszesen = m_nyilv->osszesen();
    a.leiras = m_nyilv->SzuresLeiras();
    a.szurt = m_nyilv->szurt();
    a.beallitasok = beallitasok();
    a.lablec = common::ListaLablec();
    a.nyomtatas = QDateTime::currentDateTime();
    if (session().ListaNyomtatasSzin.isValid()) {
        a.satirSzin = session().ListaNyomtatasSzin;
    }
    dbWork([&] {
        const QSqlDatabase db = database(Database::Company);
        a.lista1Sor = common::CegBeallitasOlvas(db, u"Lista 1.sor"_s, QString());
        a.lista2Sor = common::CegBeallitasOlvas(db, u"Lista 2.sor"_s, QString());
        if (a.beallitasok.kiegy) {
            a.kiegyenlitesek = invoices::kiegyenlitesek(db, a.tipus);
        }
    });
    return a;
}

bool TSzamlalistanyomtForm::Adatmentes()
{
    beallitasok().ir();
    const report::Report r = invoices::SzamlalistaReport(adatok());
    // The register's grid does not follow the printing.
    QWidget* grid = m_nyilv->findChild<QTableView*>();
    if (grid) {
        grid->setEnabled(false);
    }
    const bool printed = TPreviewForm::Elonezet(r, this);
    if (grid) {
        grid->setEnabled(true);
    }
    return printed;
}
