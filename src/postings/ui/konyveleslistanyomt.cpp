/*
 * Adds two options of its own to the common list options, and turns the chosen values, the heading
 * lines and the input rows into a printable report. The base dialog keeps the option values;
 * beallitasok are read back by key each time buildReport runs.
 */
#include "konyveleslistanyomt.h"

#include "ui_konyveleslistanyomt.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The keys are put together from this prefix both where options are declared and where they are
// read, so the two must stay alike.
const QString prefix = u"Stelvarodniklista"_s;

QList<common::PrintOption> options()
{
    QList<common::PrintOption> o = common::listPrintOptions(prefix);
    // Inserting at 1 needs at least one common option already in the list.
    o.insert(1, {prefix + u"_megjegyzes"_s, u"CBMegjegyzes"_s, true});
    o.insert(2, {prefix + u"_afaesed"_s, u"CBAfaesed"_s, false});
    return o;
}

} // namespace

TKonyveleslistanyomtForm::TKonyveleslistanyomtForm(postings::KonyvelesListaBemenet input, QWidget* parent)
    : ListPrintDialog(u"KonyveleslistanyomtForm"_s, options(), parent)
    , m_ui(std::make_unique<Ui::TKonyveleslistanyomtForm>())
    , m_input(std::move(input))
{
    m_ui->setupUi(body());
    setWindowTitle(u"Stelvarodnik tételek listája"_s);
    setHelpTopic(u"stelvarodnik_listanyomtatas.htm"_s);
}

TKonyveleslistanyomtForm::~TKonyveleslistanyomtForm() = default;

postings::KonyvelesListaBeallitas TKonyveleslistanyomtForm::beallitas() const
{
    const report::ListOptions o = listOptions(prefix);
    postings::KonyvelesListaBeallitas b;
    b.datum = o.date;
    b.megjegyzes = option(prefix + u"_megjegyzes"_s);
    b.afaesed = option(prefix + u"_afaesed"_s);
    b.racsozas = o.gridLines;
    b.satirozas = o.shading;
    return b;
}

report::Report TKonyveleslistanyomtForm::buildReport()
{
    postings::KonyvelesListaFejlec fej;
    const ListLines lines = listLines();
    fej.sor1 = lines.first;
    fej.sor2 = lines.second;
    fej.nyomtatva = QDateTime::currentDateTime();
    fej.satirozas = common::listShadeColour();
    fej.lablec = common::ListaLablec();
    return postings::KonyvelesListaNyomtatas(m_input, beallitas(), fej);
}
