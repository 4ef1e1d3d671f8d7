#include "kimutatasnyomt.h"

#include "common/printing.h"

KimutatasNyomtForm::KimutatasNyomtForm(const QString& formName,
                                       const QString& prefix,
                                       QList<common::PrintOption> extraOptions,
                                       bool szurt,
                                       QStringList leiras,
                                       QWidget* parent)
    : ListPrintDialog(formName, common::listPrintOptions(prefix) + extraOptions, parent)
    , m_prefix(prefix)
    , m_szurt(szurt)
    , m_leiras(std::move(leiras))
{}

reports::ListaFej KimutatasNyomtForm::listaFej()
{
    reports::ListaFej f;
    f.szurt = m_szurt;
    f.leiras = m_leiras;
    const ListLines lines = listLines();
    f.lista1Sor = lines.first;
    f.lista2Sor = lines.second;
    f.nyomtatas = QDateTime::currentDateTime();
    f.lablec = common::ListaLablec();
    const report::ListOptions o = listOptions(m_prefix);
    f.datum = o.date;
    f.racsozas = o.gridLines;
    f.satirozas = o.shading;
    f.satirSzin = o.shade;
    return f;
}
