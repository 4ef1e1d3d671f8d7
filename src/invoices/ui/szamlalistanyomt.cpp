/*
 * Offers the options of an invoice list print and makes the report from them. The rows and totals
 * come ready from the opener and stay in m_lista; buildReport adds the chosen options, the footer,
 * the time and, if asked for, the settlements. The keys built from prefix tie the two halves
 * together: options() offers them and buildReport reads them back, so they must match letter for
 * letter.
 */
#include "szamlalistanyomt.h"

#include "ui_szamlalistanyomt.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString prefix = u"Számlanyilvántartás"_s;

// Position 1 puts the first option behind the leading common one, and 2 puts the second right
// after it. The common list must therefore hold at least one entry.
QList<common::PrintOption> options()
{
    QList<common::PrintOption> o = common::listPrintOptions(prefix);
    o.insert(1, {prefix + u"_számla_állapot"_s, u"CBMegjegyzes"_s, false});
    o.insert(2, {prefix + u"_kiegyenlitesek"_s, u"CBKiegy"_s, false});
    return o;
}

} // namespace

TSzamlalistanyomtForm::TSzamlalistanyomtForm(invoices::SzamlalistaAdatok lista, QWidget* parent)
    : ListPrintDialog(u"SzamlalistanyomtForm"_s, options(), parent)
    , m_ui(std::make_unique<Ui::TSzamlalistanyomtForm>())
    , m_lista(std::move(lista))
{
    m_ui->setupUi(body());
    const bool k = m_lista.tipus == u"K"_s;
    const QString caption = k ? u"Kimenő számla lista nyomtatása"_s : u"Bejövő számla lista nyomtatása"_s;
    setWindowTitle(caption);
    setHeaderText(caption);
    setHelpTopic(k ? u"szamlaklista_nyomtatas.htm"_s : u"bejovo_szamlaklista_nyomtatas.htm"_s);
}

TSzamlalistanyomtForm::~TSzamlalistanyomtForm() = default;

report::Report TSzamlalistanyomtForm::buildReport()
{
    // Works on a copy, so m_lista keeps what the opener gave and another build starts afresh.
    invoices::SzamlalistaAdatok a = m_lista;
    const report::ListOptions o = listOptions(prefix);
    a.beallitasok.datum = o.date;
    a.beallitasok.megjegyzes = option(prefix + u"_számla_állapot"_s);
    a.beallitasok.kiegy = option(prefix + u"_kiegyenlitesek"_s);
    a.beallitasok.racsozas = o.gridLines;
    a.beallitasok.satirozas = o.shading;
    a.satirSzin = o.shade;
    a.lablec = common::ListaLablec();
    a.nyomtatas = QDateTime::currentDateTime();
    const ListLines lines = listLines();
    a.lista1Sor = lines.first;
    a.lista2Sor = lines.second;
    if (a.beallitasok.kiegy) {
        dbWork([&] { a.kiegyenlitesek = invoices::kiegyenlitesek(database(Database::Company), a.tipus); });
    }
    return invoices::SzamlalistaReport(a);
}
