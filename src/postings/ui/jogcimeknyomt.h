#pragma once

#include "editordialog.h"
#include "jogcimlistanyomtatas.h"

#include <memory>

namespace Ui {
class TJogcimeknyomtForm;
}

// The print dialog of the title list: three options, then the shared preview. It closes
// once the preview printed.
class TJogcimeknyomtForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TJogcimeknyomtForm(postings::JogcimNyomtatasAdatok adatok, QWidget* parent = nullptr);
    ~TJogcimeknyomtForm() override;

    bool Adatmentes() override;

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::TJogcimeknyomtForm> m_ui;
    postings::JogcimNyomtatasAdatok m_adatok;
};
