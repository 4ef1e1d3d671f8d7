#pragma once

#include "editordialog.h"
#include "partnerlistanyomtatas.h"

#include <memory>

namespace Ui {
class TPartnernyomtForm;
}

// The print dialog of the partner register: three options, then the shared preview. It
// closes once the preview printed.
class TPartnernyomtForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TPartnernyomtForm(invoices::PartnerNyomtatasAdatok adatok, QWidget* parent = nullptr);
    ~TPartnernyomtForm() override;

    bool Adatmentes() override;

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::TPartnernyomtForm> m_ui;
    invoices::PartnerNyomtatasAdatok m_adatok;
};
