#pragma once

#include "basedialog.h"
#include "importszamla.h"

#include <memory>

class QComboBox;

namespace Ui {
class TSzamlaImportForm;
}

// The five-page wizard of the spreadsheet import of outgoing invoices, thin over the
// headless reading, title check and commit. Nothing is stored before the last page's question.
class TSzamlaImportForm : public BaseDialog
{
    Q_OBJECT
public:
    explicit TSzamlaImportForm(QWidget* parent = nullptr);
    ~TSzamlaImportForm() override;

    void TovabbClick();
    void VisszaClick();
    // The title picker for the rate of a page-4 row.
    void JogcimValasztas(int row);

    void done(int result) override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    invoices::SzamlaImportOszlopok oszlopok() const;
    QList<QComboBox*> kotelezoOszlopok() const;
    bool busy() const { return m_busy; }
    bool readSheet();
    void showRates();
    void showPreview();
    void ImportalasVeglegesitese();

    std::unique_ptr<Ui::TSzamlaImportForm> m_ui;
    invoices::SzamlaBeolvasas m_beolvasas;
    QList<invoices::KulcsBontas> m_bontas;
    bool m_busy = false;
};

// Registers the wizard as the outgoing invoice register's spreadsheet import.
void registerSzamlaImport();
