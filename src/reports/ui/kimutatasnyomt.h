#pragma once

#include "kimutatasnyomtatas.h"
#include "listprintdialog.h"

// The print dialogs of the reports: the options under the report's prefix, and the header
// every report's print takes from them and from the company's settings.
class KimutatasNyomtAblak : public ListPrintDialog
{
    Q_OBJECT
public:
    // The header of the print as the options and the settings stand.
    reports::NyomtatasFejlec fejlec();

protected:
    KimutatasNyomtAblak(const QString& formName,
                        const QString& prefix,
                        const QList<common::PrintOption>& extra,
                        QWidget* parent);
    const QString& prefix() const { return m_prefix; }

private:
    QString m_prefix;
};
