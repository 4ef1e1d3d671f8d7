#pragma once

#include "filterdialog.h"
#include "partnernyilvrules.h"

#include <memory>

namespace Ui {
class TPartnerSzuresForm;
}

// The criteria of the partner register, under the closing rule of the filter windows: no
// way of closing passes while no partner type is ticked; what was typed counts.
class TPartnerSzuresForm : public FilterDialog<invoices::PartnerSzures>
{
    Q_OBJECT
public:
    explicit TPartnerSzuresForm(invoices::PartnerSzures& szures, QWidget* parent = nullptr);
    ~TPartnerSzuresForm() override;

protected:
    void showFocus() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TPartnerSzuresForm> m_ui;
};
