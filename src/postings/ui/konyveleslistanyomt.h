#pragma once

#include "konyveleslista.h"
#include "listprintdialog.h"

#include <memory>

namespace Ui {
class TKonyveleslistanyomtForm;
}

// "Stelvarodnik tételek listája": the options of the printed list of the register's rows;
// it closes once the list was printed.
class TKonyveleslistanyomtForm : public ListPrintDialog
{
    Q_OBJECT
public:
    TKonyveleslistanyomtForm(postings::KonyvelesListaBemenet input, QWidget* parent = nullptr);
    ~TKonyveleslistanyomtForm() override;

    postings::KonyvelesListaBeallitas beallitas() const;

protected:
    report::Report buildReport() override;

private:
    std::unique_ptr<Ui::TKonyveleslistanyomtForm> m_ui;
    postings::KonyvelesListaBemenet m_input;
};
