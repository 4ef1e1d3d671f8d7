#pragma once

#include "abevidoszakrules.h"
#include "editordialog.h"

#include <memory>

namespace Ui {
class TAbevIdoszakForm;
}

// "ÁFA bevallás időszak": the year, frequency and period of the VAT return to compute,
// the reducing item carried from the period before and the two special cases. Closes with
// OK only on a period that passes the checks; idoszak() is what the later windows get.
class TAbevIdoszakForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TAbevIdoszakForm(QWidget* parent = nullptr);
    ~TAbevIdoszakForm() override;

    // The period as the dialog shows it.
    taxreturns::AbevIdoszak idoszak() const;

    bool EllenorzesOk();
    void AfaidoszakFeltolt();
    void CalcTolIgIdoszak();
    void CalcElozoIdoszakOsszege();

protected:
    void FormShow() override;
    // RendbenActExecute: the checks, then the choice is stored.
    bool Adatmentes() override;

private:
    void ComboEvChange();
    void ComboGyakorisagChange();
    void ComboAfaidoszakChange();
    void focus(taxreturns::IdoszakMezo mezo);

    std::unique_ptr<Ui::TAbevIdoszakForm> m_ui;
    bool m_init = false;
};
