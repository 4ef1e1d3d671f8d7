#pragma once

#include "filterdialog.h"
#include "partnerforglistarules.h"

#include <memory>

namespace Ui {
class TPartnerForgSzuresForm;
}

// "Számlák szűrése" of the partner turnover: which invoices of the criteria's type are
// summed per partner (their numbers, partner, five date pairs, note, payment methods,
// cash accounting and settlement states), and which partner sums are listed (four
// ranges), under the closing rule of the filter windows.
class TPartnerForgSzuresForm : public FilterDialog<reports::PartnerForgKriteriumok>
{
    Q_OBJECT
public:
    static inline const QString FormNev = QStringLiteral("PartnerForgSzuresForm");

    // The captions follow the criteria's invoice type (Init).
    explicit TPartnerForgSzuresForm(reports::PartnerForgKriteriumok& criteria, QWidget* parent = nullptr);
    ~TPartnerForgSzuresForm() override;

    // The header, the two open-state boxes and the open amount's label by the invoice type.
    void Init();

protected:
    void FormShow() override;
    void showFocus() override;

private:
    std::unique_ptr<Ui::TPartnerForgSzuresForm> m_ui;
};
