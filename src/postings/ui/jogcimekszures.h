#pragma once

#include "filterdialog.h"
#include "jogcimlista.h"

#include <memory>

namespace Ui {
class TJogcimekSzuresForm;
}

// The title filter: edits the criteria its opener keeps, under the closing rule of the
// filter windows ("Mégse" keeps the texts and choices, not the ticks of the check lists).
class TJogcimekSzuresForm : public FilterDialog<postings::JogcimSzuresFeltetelek>
{
    Q_OBJECT
public:
    explicit TJogcimekSzuresForm(postings::JogcimSzuresFeltetelek& feltetelek, QWidget* parent = nullptr);
    ~TJogcimekSzuresForm() override;

protected:
    void showFocus() override;

private:
    std::unique_ptr<Ui::TJogcimekSzuresForm> m_ui;
};
