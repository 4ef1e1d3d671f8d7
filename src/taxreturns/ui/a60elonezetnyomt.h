#pragma once

#include "a60nyomtatas.h"
#include "listprintdialog.h"

#include <memory>

namespace Ui {
class Ta60elonezetnyomtForm;
}

// The print dialog of the A60 statement: three options under "A60 bevallás ...", then the
// shared preview of every type's rows. It closes once the preview printed.
class Ta60elonezetnyomtForm : public ListPrintDialog
{
    Q_OBJECT
public:
    // The totals, the caption and the period of the preview window; the rows are read when
    // the print is built.
    explicit Ta60elonezetnyomtForm(taxreturns::A60NyomtatasAdatok adatok, QWidget* parent = nullptr);
    ~Ta60elonezetnyomtForm() override;

protected:
    report::Report buildReport() override;

private:
    std::unique_ptr<Ui::Ta60elonezetnyomtForm> m_ui;
    taxreturns::A60NyomtatasAdatok m_adatok;
};
