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
// The A60 statement's period dialog is the same dialog with its own years, frequencies
// and keys, without the special cases.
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
    struct Valtozat
    {
        QString formName;
        QString caption;
        QString groupTitle;
        QString helpTopic;
        QString evHint; // the year list's tooltip
        const taxreturns::IdoszakFajta* fajta = nullptr;
        bool specialis = true; // the carry-over and the two special cases
    };
    TAbevIdoszakForm(const Valtozat& valtozat, QWidget* parent);

    void FormShow() override;
    // RendbenActExecute: the checks, then the choice is stored.
    bool Adatmentes() override;

private:
    void ComboEvChange();
    void ComboGyakorisagChange();
    void ComboAfaidoszakChange();
    void focus(taxreturns::IdoszakMezo mezo);

    std::unique_ptr<Ui::TAbevIdoszakForm> m_ui;
    Valtozat m_valtozat;
    bool m_init = false;
};
