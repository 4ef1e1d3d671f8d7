/*
 * Drives the print dialog of the detailed analytics: showing it restores the last order and
 * output, and saving writes them back. A preview first reads the items from the database in the
 * chosen order. The spreadsheet is written straight from that result, while the screen output
 * keeps it in m_reszletek for buildReport. The base class handles the shared print options and the
 * preview window, so the overrides do their own part and then hand over to it.
 */
#include "afaanalnyomt.h"

#include "common/settings.h"
#include "connections.h"
#include "db/db.h"
#include "excelmentes.h"
#include "hibakezeles.h"
#include "messages/messages.h"
#include "session.h"
#include "ui_afaanalnyomt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

const QString TAfaanalNyomtForm::FormNev = u"AfaanalNyomtForm"_s;

namespace {

const QString Szakasz = u"Nyomtatás"_s;
const QString Kepernyo = u"Screen"_s;
const QString Excel = u"Excel"_s;

// buildReport asks for these options by the same keys, so a key changed here has to change there
// too.
QList<common::PrintOption> beallitasok()
{
    return {{ReszletesDatumKulcs, u"CBDatum"_s, true},
            {ReszletesRacsozasKulcs, u"CBRacsozas"_s, false},
            {ReszletesSatirozasKulcs, u"CBSatirozas"_s, false}};
}

} // namespace

TAfaanalNyomtForm::TAfaanalNyomtForm(QList<AbevSor> sorok, QString felirat, QWidget* parent)
    : ListPrintDialog(FormNev, beallitasok(), parent)
    , m_ui(std::make_unique<Ui::TAfaanalNyomtForm>())
    , m_sorok(std::move(sorok))
    , m_felirat(std::move(felirat))
{
    m_ui->setupUi(body());
    // The combo index is cast to and from ReszletesSorrend elsewhere in this class, so the texts
    // must stand in the same order as the enum's values.
    m_ui->ListarendCombo->addItems(ReszletesSorrendek);
    setWindowTitle(ReszletesCim);
    setHeaderText(ReszletesCim);
    setHelpTopic(u"afabevallas_reszletesnyomtatas.htm"_s);
}

// Defined here because the unique_ptr needs the complete Ui type, which the header only declares.
TAfaanalNyomtForm::~TAfaanalNyomtForm() = default;

void TAfaanalNyomtForm::FormShow()
{
    const QString sorrend = common::RegBeallitasOlvas(true, Szakasz, ReszletesSorrendKulcs, u"Dátum"_s);
    m_ui->ListarendCombo->setCurrentIndex(int(ReszletesSorrendSzovegbol(sorrend)));
    // Screen is the default when nothing is stored; any stored text other than "Screen" selects
    // the spreadsheet.
    const bool kepernyo = common::RegBeallitasOlvas(true, Szakasz, ReszletesKimenetKulcs, Kepernyo) == Kepernyo;
    m_ui->RBElokep->setChecked(kepernyo);
    m_ui->RBExcel->setChecked(!kepernyo);
    ListPrintDialog::FormShow();
}

bool TAfaanalNyomtForm::Adatmentes()
{
    // The order is stored as its text, not its index; FormShow turns the text back into a value.
    common::RegBeallitasIr(true, Szakasz, ReszletesSorrendKulcs, m_ui->ListarendCombo->currentText());
    common::RegBeallitasIr(true, Szakasz, ReszletesKimenetKulcs, m_ui->RBExcel->isChecked() ? Excel : Kepernyo);
    return ListPrintDialog::Adatmentes();
}

std::optional<QList<ReszletesSor>> TAfaanalNyomtForm::reszletek()
{
    const auto sorrend = ReszletesSorrend(m_ui->ListarendCombo->currentIndex());
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard runs while an exception leaves the try block, so the normal cursor is back
        // before a handler shows its message.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        return ReszletesAnalitikaOlvasas(dataModule().MainConnection(), m_sorok, sorrend);
    } catch (const BevallasHiba& e) {
        platform::messages().error(e.text());
    } catch (const db::DbError& e) {
        if (!core::ApplicationEvents1Exception(e.text(), &e, session())) {
            // The exit is queued for the event loop, so this call still returns nullopt to preview
            // first.
            QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
        }
    }
    return std::nullopt;
}

bool TAfaanalNyomtForm::preview()
{
    const std::optional<QList<ReszletesSor>> r = reszletek();
    if (!r) {
        return false;
    }
    if (m_ui->RBExcel->isChecked()) {
        excelbeMentes(*r);
        // False here does not mean an error: the spreadsheet path never reaches the base preview,
        // and m_reszletek stays as it was.
        return false;
    }
    // buildReport takes its lines from m_reszletek, so they must be in place before the base
    // preview starts.
    m_reszletek = *r;
    return ListPrintDialog::preview();
}

report::Report TAfaanalNyomtForm::buildReport()
{
    report::ListHeading h;
    std::tie(h.line1, h.line2) = listLines();
    h.printedAt = QDateTime::currentDateTime();
    h.footer = common::ListaLablec();
    report::ListOptions o;
    o.date = option(ReszletesDatumKulcs);
    o.gridLines = option(ReszletesRacsozasKulcs);
    o.shading = option(ReszletesSatirozasKulcs);
    o.shade = common::listShadeColour();
    return ReszletesAnalitikaNyomtatas(m_reszletek, m_felirat, h, o);
}

// excelMentve goes out only when the save reports success, so a failed save leaves the listeners
// alone.
void TAfaanalNyomtForm::excelbeMentes(const QList<ReszletesSor>& sorok)
{
    // The user asked for the spreadsheet: it opens without a question.
    if (core::ExcelbeMentes(this,
                            ReszletesExportTabla(sorok),
                            ReszletesExcelFajlnev(m_felirat),
                            QString(),
                            core::ExcelMegnyitas::Azonnal)) {
        emit excelMentve();
    }
}
