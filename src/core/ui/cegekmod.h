#pragma once

#include "companies.h"
#include "editordialog.h"

#include <memory>

namespace Ui {
class TCegekModForm;
}

// The company editor: renames a company or creates one with its database, optionally
// taking over code tables from another company.
class TCegekModForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TCegekModForm(QWidget* parent = nullptr);
    ~TCegekModForm() override;

    bool Adatmentes() override;
    bool EllenorzesOK();
    void CBAllapotAllitas(bool enabled);
    // OK: the row is saved; a new company gets its database and the data it takes over.
    void MentesActExecute();

protected:
    void FormShow() override;
    void ActMentesExecute() override { MentesActExecute(); }

private:
    core::CompanyEdit edit() const;
    void focus(core::CompanyField f);

    std::unique_ptr<Ui::TCegekModForm> m_ui;
    int m_buildNo = 0;
    QString m_adatbazis;
};
