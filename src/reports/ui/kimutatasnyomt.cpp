/*
 * Builds the option list of a report's print dialog from the standard options and the report's
 * own, and later turns the dialog's state into the header of the print.
 */
#include "kimutatasnyomt.h"

#include "common/printing.h"

KimutatasNyomtAblak::KimutatasNyomtAblak(const QString& formName,
                                         const QString& prefix,
                                         const QList<common::PrintOption>& extra,
                                         QWidget* parent)
    : ListPrintDialog(
        formName,
        [&] {
            QList<common::PrintOption> o = common::listPrintOptions(prefix);
            for (int i = 0; i < extra.size(); ++i) {
                // The extras follow the first standard option in their given order: two of them
                // land at indexes 1 and 2. The standard list must therefore hold at least one
                // option.
                o.insert(1 + i, extra[i]);
            }
            return o;
        }(),
        parent)
    , m_prefix(prefix)
{}

reports::NyomtatasFejlec KimutatasNyomtAblak::fejlec()
{
    reports::NyomtatasFejlec f;
    const ListLines lines = listLines();
    f.lista1Sor = lines.first;
    f.lista2Sor = lines.second;
    f.nyomtatasIdeje = QDateTime::currentDateTime();
    f.lablec = common::ListaLablec();
    const report::ListOptions o = listOptions(m_prefix);
    f.satirozasSzin = o.shade;
    f.datum = o.date;
    f.racsozas = o.gridLines;
    f.satirozas = o.shading;
    return f;
}
