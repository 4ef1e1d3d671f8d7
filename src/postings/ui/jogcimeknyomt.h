#pragma once

#include "jogcimlistanyomtatas.h"
#include "listprintdialog.h"

#include <memory>

namespace Ui {
class TJogcimeknyomtForm;
}

// The print dialog of the title list: three options, then the shared preview. It closes
// once the preview printed.
class TJogcimeknyomtForm : public ListPrintDialog
{
    Q_OBJECT
public:
    // The register's rows in its order and its closed filter description.
    explicit TJogcimeknyomtForm(postings::JogcimNyomtatasAdatok adatok, QWidget* parent = nullptr);
    ~TJogcimeknyomtForm() override;

protected:
    report::Report buildReport() override;

private:
    std::unique_ptr<Ui::TJogcimeknyomtForm> m_ui;
    postings::JogcimNyomtatasAdatok m_adatok;
};
