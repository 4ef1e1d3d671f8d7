#pragma once

#include "kimutatasnyomtatas.h"
#include "listprintdialog.h"

#include <QStringList>

// The print dialog of a report list: the options under the report's prefix, and the title
// block's texts (company lines, date, footer, shading) with the description of the list's
// last build.
class KimutatasNyomtForm : public ListPrintDialog
{
    Q_OBJECT
protected:
    KimutatasNyomtForm(const QString& formName,
                       const QString& prefix,
                       QList<common::PrintOption> extraOptions,
                       bool szurt,
                       QStringList leiras,
                       QWidget* parent);

    reports::ListaFej listaFej();

private:
    QString m_prefix;
    bool m_szurt;
    QStringList m_leiras;
};
