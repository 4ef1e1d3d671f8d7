#pragma once

#include "importszamla.h"
#include "importwizard.h"

#include <memory>

class QComboBox;

namespace Ui {
class TSzamlaImportForm;
}

// The five-page wizard of the spreadsheet import of outgoing invoices, thin over the
// headless reading, title check and commit. Nothing is stored before the last page's question.
class TSzamlaImportForm : public ImportWizard
{
    Q_OBJECT
public:
    explicit TSzamlaImportForm(QWidget* parent = nullptr);
    ~TSzamlaImportForm() override;

    // The title picker for the rate of a page-4 row.
    void JogcimValasztas(int row);

protected:
    void FormShow() override;
    void nextPage(int page) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    invoices::SzamlaImportOszlopok oszlopok() const;
    QList<QComboBox*> kotelezoOszlopok() const;
    void readSheet();
    void showRates();
    void showPreview();
    void ImportalasVeglegesitese();

    std::unique_ptr<Ui::TSzamlaImportForm> m_ui;
    invoices::SzamlaBeolvasas m_beolvasas;
    QList<invoices::KulcsBontas> m_bontas;
};

// Registers the wizard as the outgoing invoice register's spreadsheet import.
void registerSzamlaImport();
