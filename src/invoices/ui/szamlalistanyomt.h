#pragma once

#include "editordialog.h"
#include "szamlalista.h"

#include <memory>

namespace Ui {
class TSzamlalistanyomtForm;
}

class TSzamlanyilvForm;

// The options of the invoice list print; OK shows the list of the register's rows in the
// preview, and closes once it was printed.
class TSzamlalistanyomtForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TSzamlalistanyomtForm(TSzamlanyilvForm* nyilv, QWidget* parent = nullptr);
    ~TSzamlalistanyomtForm() override;

    // The list as the options stand, for the preview (and the tests).
    invoices::SzamlalistaAdatok adatok() const;

protected:
    void FormShow() override;
    bool Adatmentes() override;

private:
    invoices::SzamlalistaBeallitasok beallitasok() const;

    std::unique_ptr<Ui::TSzamlalistanyomtForm> m_ui;
    TSzamlanyilvForm* m_nyilv;
};
