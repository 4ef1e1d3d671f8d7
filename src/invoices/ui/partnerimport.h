#pragma once

#include "importpartner.h"
#include "importwizard.h"

#include <memory>

namespace Ui {
class TPartnerImportForm;
}

// The four-page wizard of the partner import, thin over the headless reading and commit.
class TPartnerImportForm : public ImportWizard
{
    Q_OBJECT
public:
    // "U" new partners, "M" the update of existing ones by code.
    TPartnerImportForm(QChar beemelesMod, QWidget* parent = nullptr);
    ~TPartnerImportForm() override;

    const QChar BeemelesMod;

protected:
    void FormShow() override;
    bool filePageAccepted() override;
    void nextPage(int page) override;

private:
    invoices::PartnerBeemelesMod mod() const;
    invoices::PartnerImportOszlopok oszlopok() const;
    void readSheet();
    void showPreview();

    std::unique_ptr<Ui::TPartnerImportForm> m_ui;
    invoices::PartnerBeolvasas m_beolvasas;
};
