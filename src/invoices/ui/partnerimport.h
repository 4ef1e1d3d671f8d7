#pragma once

#include "basedialog.h"
#include "importpartner.h"

#include <memory>

namespace Ui {
class TPartnerImportForm;
}

// The four-page wizard of the partner import, thin over the headless reading and commit.
class TPartnerImportForm : public BaseDialog
{
    Q_OBJECT
public:
    // "U" new partners, "M" the update of existing ones by code.
    TPartnerImportForm(QChar beemelesMod, QWidget* parent = nullptr);
    ~TPartnerImportForm() override;

    const QChar BeemelesMod;

    void TovabbClick();
    void VisszaClick();

protected:
    void FormShow() override;

private:
    invoices::PartnerBeemelesMod mod() const;
    invoices::PartnerImportOszlopok oszlopok() const;
    bool readSheet();
    void showPreview();

    std::unique_ptr<Ui::TPartnerImportForm> m_ui;
    invoices::PartnerBeolvasas m_beolvasas;
};
