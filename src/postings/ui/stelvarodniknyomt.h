#pragma once

#include "konyvelesnyilvsor.h"
#include "listprintdialog.h"
#include "stelvarodniknyomtatas.h"

#include <memory>

namespace Ui {
class TStelvarodniknyomtForm;
}

// "Stelvarodnik nyomtatása": the options of the official cash book and its two sides, each
// through the preview. It closes once the last chosen side was printed.
class TStelvarodniknyomtForm : public ListPrintDialog
{
    Q_OBJECT
public:
    // The register's period, its yearly-rows state and its rows, in any order.
    TStelvarodniknyomtForm(const postings::PostingRegisterState& state,
                           const postings::PostingRegisterRows& rows,
                           QWidget* parent = nullptr);
    ~TStelvarodniknyomtForm() override;

    const postings::StelvarodnikNyomtatas& nyomtatas() const { return m_nyomtatas; }

protected:
    void FormShow() override;
    bool optionsAccepted() override;
    bool preview() override;

private:
    std::unique_ptr<Ui::TStelvarodniknyomtForm> m_ui;
    postings::PostingRegisterState m_state;
    postings::PostingRegisterRows m_rows;
    postings::StelvarodnikNyomtatas m_nyomtatas;
};
