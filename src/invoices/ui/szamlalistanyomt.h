#pragma once

#include "listprintdialog.h"
#include "szamlalista.h"

#include <memory>

namespace Ui {
class TSzamlalistanyomtForm;
}

// The options of the invoice list print; OK shows the list of the register's rows in the
// preview, and closes once it was printed.
class TSzamlalistanyomtForm : public ListPrintDialog
{
    Q_OBJECT
public:
    // The register's type, rows in its order, totals and filter: tipus, sorok, osszesen,
    // leiras and szurt of lista.
    explicit TSzamlalistanyomtForm(invoices::SzamlalistaAdatok lista, QWidget* parent = nullptr);
    ~TSzamlalistanyomtForm() override;

protected:
    report::Report buildReport() override;

private:
    std::unique_ptr<Ui::TSzamlalistanyomtForm> m_ui;
    invoices::SzamlalistaAdatok m_lista;
};
