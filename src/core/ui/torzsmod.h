#pragma once

#include "editordialog.h"
#include "torzsadatok.h"

#include <memory>

namespace Ui {
class TTorzsModForm;
}

// The editor of one master-data row: the panel of the row's table, over the master-data rules.
class TTorzsModForm : public EditorDialog
{
    Q_OBJECT
public:
    TTorzsModForm(const core::TorzsKategoria& kategoria, QWidget* parent = nullptr);
    ~TTorzsModForm() override;

    bool Adatmentes() override;
    void NAVCaseComboOnOff();

protected:
    void FormShow() override;

private:
    QWidget* panel() const;
    void showRow(const core::TorzsRekord& r);
    core::TorzsRekord readRow() const;
    void focus(core::TorzsMezo f);

    std::unique_ptr<Ui::TTorzsModForm> m_ui;
    const core::TorzsKategoria& m_kategoria;
    core::TorzsRekord m_row;
};
