#include "konyveleslistanyomt.h"

#include "common/printing.h"
#include "common/settings.h"
#include "common/text.h"
#include "nyomtpreview.h"
#include "session.h"
#include "ui_konyveleslistanyomt.h"

#include <QCheckBox>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString nyomtatas = u"Nyomtatás"_s;

struct Option
{
    QCheckBox* Ui::TKonyveleslistanyomtForm::*box;
    const char16_t* name;
    const char16_t* defaultValue;
};

const Option options[] = {
    {&Ui::TKonyveleslistanyomtForm::CBDatum, u"Stelvarodniklista_dátum", u"1"},
    {&Ui::TKonyveleslistanyomtForm::CBMegjegyzes, u"Stelvarodniklista_megjegyzes", u"1"},
    {&Ui::TKonyveleslistanyomtForm::CBAfaesed, u"Stelvarodniklista_afaesed", u"0"},
    {&Ui::TKonyveleslistanyomtForm::CBRacsozas, u"Stelvarodniklista_rácsozás", u"0"},
    {&Ui::TKonyveleslistanyomtForm::CBSatirozas, u"Stelvarodniklista_satírozás", u"1"},
};

} // namespace

TKonyveleslistanyomtForm::TKonyveleslistanyomtForm(postings::KonyvelesListaBemenet input, QWidget* parent)
    : EditorDialog(u"KonyveleslistanyomtForm"_s, parent, u"&Rendben"_s)
    , m_ui(std::make_unique<Ui::TKonyveleslistanyomtForm>())
    , m_input(std::move(input))
{
    m_ui->setupUi(body());
    setWindowTitle(u"Stelvarodnik tételek listája"_s);
    setHelpTopic(u"stelvarodnik_listanyomtatas.htm"_s);
}

TKonyveleslistanyomtForm::~TKonyveleslistanyomtForm() = default;

void TKonyveleslistanyomtForm::FormShow()
{
    for (const Option& o : options) {
        (m_ui.get()->*o.box)
            ->setChecked(common::RegBeallitasOlvas(
                             true, nyomtatas, QString::fromUtf16(o.name), QString::fromUtf16(o.defaultValue))
                         == u"1"_s);
    }
    saveButton()->setFocus();
}

postings::KonyvelesListaBeallitas TKonyveleslistanyomtForm::beallitas() const
{
    postings::KonyvelesListaBeallitas b;
    b.datum = m_ui->CBDatum->isChecked();
    b.megjegyzes = m_ui->CBMegjegyzes->isChecked();
    b.afaesed = m_ui->CBAfaesed->isChecked();
    b.racsozas = m_ui->CBRacsozas->isChecked();
    b.satirozas = m_ui->CBSatirozas->isChecked();
    return b;
}

bool TKonyveleslistanyomtForm::Adatmentes()
{
    for (const Option& o : options) {
        common::RegBeallitasIr(
            true, nyomtatas, QString::fromUtf16(o.name), common::LogikaiSzoveg((m_ui.get()->*o.box)->isChecked()));
    }
    postings::KonyvelesListaFejlec fej;
    dbWork([&] {
        const QSqlDatabase db = database(Database::Company);
        fej.sor1 = common::CegBeallitasOlvas(db, u"Lista 1.sor"_s, QString());
        fej.sor2 = common::CegBeallitasOlvas(db, u"Lista 2.sor"_s, QString());
    });
    fej.nyomtatva = QDateTime::currentDateTime();
    fej.satirozas = session().ListaNyomtatasSzin.isValid() ? session().ListaNyomtatasSzin : QColor(224, 224, 224);
    fej.lablec = common::ListaLablec();
    return TPreviewForm::Elonezet(postings::KonyvelesListaNyomtatas(m_input, beallitas(), fej), this);
}
