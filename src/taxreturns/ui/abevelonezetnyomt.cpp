/*
 * Builds the printed summary from lines handed over at construction. The dialog keeps its own list
 * and caption, and buildReport combines them with the chosen options and the heading when a report
 * is requested.
 */
#include "abevelonezetnyomt.h"

#include "abevelonezetnyomtrules.h"
#include "ui_abevelonezetnyomt.h"

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

const QString TAbevElonezetNyomtForm::FormNev = u"AbevElonezetNyomtForm"_s;

namespace {

QList<common::PrintOption> beallitasok()
{
    // buildReport reads the options back by these same keys, so an option added here affects the
    // print only when it is copied there too.
    return {{OsszesitettDatumKulcs, u"CBDatum"_s, true},
            {OsszesitettRacsozasKulcs, u"CBRacsozas"_s, false},
            {OsszesitettSatirozasKulcs, u"CBSatirozas"_s, true}};
}

} // namespace

TAbevElonezetNyomtForm::TAbevElonezetNyomtForm(QList<AbevSor> sorok, QString felirat, QWidget* parent)
    : ListPrintDialog(FormNev, beallitasok(), parent)
    , m_ui(std::make_unique<Ui::TAbevElonezetNyomtForm>())
    , m_sorok(std::move(sorok))
    , m_felirat(std::move(felirat))
{
    m_ui->setupUi(body());
    setWindowTitle(OsszesitettCim);
    setHelpTopic(u"afabevallas_nyomtatas.htm"_s);
}

TAbevElonezetNyomtForm::~TAbevElonezetNyomtForm() = default;

report::Report TAbevElonezetNyomtForm::buildReport()
{
    report::ListHeading h;
    std::tie(h.line1, h.line2) = listLines();
    // Taken when the report is built, not when the dialog opened.
    h.printedAt = QDateTime::currentDateTime();
    h.footer = common::ListaLablec();
    report::ListOptions o;
    o.date = option(OsszesitettDatumKulcs);
    o.gridLines = option(OsszesitettRacsozasKulcs);
    o.shading = option(OsszesitettSatirozasKulcs);
    o.shade = common::listShadeColour();
    return OsszesitettAnalitikaNyomtatas(m_sorok, m_felirat, h, o);
}
