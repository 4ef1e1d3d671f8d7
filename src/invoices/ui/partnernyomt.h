#pragma once

#include "listprintdialog.h"
#include "partnerlistanyomtatas.h"

#include <memory>

namespace Ui {
class TPartnernyomtForm;
}

// The print dialog of the partner register: three options, then the shared preview. It
// closes once the preview printed.
class TPartnernyomtForm : public ListPrintDialog
{
    Q_OBJECT
public:
    // The register's rows in its order and its closed filter description.
    explicit TPartnernyomtForm(invoices::PartnerNyomtatasAdatok adatok, QWidget* parent = nullptr);
    ~TPartnernyomtForm() override;

protected:
    report::Report buildReport() override;

private:
    std::unique_ptr<Ui::TPartnernyomtForm> m_ui;
    invoices::PartnerNyomtatasAdatok m_adatok;
};
