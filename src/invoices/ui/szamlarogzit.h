#pragma once

#include "editordialog.h"
#include "szamladokumentum.h"
#include "szamlaimportmod.h"
#include "szamlamentes.h"
#include "szamlarogzitrules.h"

#include <memory>
#include <optional>

namespace Ui {
class TSzamlaRogzitForm;
}

class BrowseFooter;
class BrowseModel;
class QStandardItemModel;
class QTableView;

// Invoice entry: the header of one outgoing or incoming invoice and its account-assignment
// lines, edited in a buffer of the window and written in one transaction by the save. The
// rules live in the invoices library; this window shows the buffer, feeds it what the
// user types and runs the rules at the keys.
class TSzamlaRogzitForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TSzamlaRogzitForm(QWidget* parent = nullptr);
    ~TSzamlaRogzitForm() override;

    // Set by the opener (see registerSzamlaRogzit).
    int BetoltendoID = 0;
    QString SzamlaTipus = QStringLiteral("K");
    bool ImportMod = false;
    bool FolyamatosRogzites = false;
    // The downloaded invoice of ImportMod.
    std::optional<core::LetoltottSzamla> Letoltott;

    const invoices::SzamlaDokumentum& dokumentum() const { return m_doc; }

    void BizonylatAdatokBetoltese();
    void CalcOsszesen();
    void UgyfelAdatokBeallitasa(int id, bool offer);
    void TetelMeghivas(bool newLine, bool copy);
    void TeteladatokFrissitese(int keepRow);
    void AutoKitoltes(bool byPartner);
    void UpDown1Click(bool up);
    bool Adatmentes() override;

public Q_SLOTS:
    void reject() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One opening of the line dialog; a saved new line is appended and becomes the row.
    bool tetelDialogus(int& row, bool newLine, bool copy);
    void showDocument();
    void readHeader();
    void loadPartners();
    void loadPredecessors();
    void showItems();
    void atvetel();
    void focus(invoices::SzamlaMezo field);
    void UgyfelOnExitFigyelo();
    void DatumOnExitFigyelo();
    void dateLeft(invoices::DatumMezo mezo);
    void UgyfelTallozas();
    void ujPartner();
    void tetelTorles();
    bool lineLocked();
    void fordAfaEsed();
    int currentLine() const;
    QString irany() const;

    std::unique_ptr<Ui::TSzamlaRogzitForm> m_ui;
    QAction* ActUjPartner;
    QAction* ActPartnerTalloz;
    QAction* ActUjTetel;
    QAction* ActModositas;
    QAction* ActMasolas;
    QAction* ActTorles;
    QAction* ActAutoKitoltes;
    QAction* ActAutoKitoltes2;
    BrowseModel* m_lines;
    BrowseFooter* m_footer;
    QStandardItemModel* m_partners;
    QStandardItemModel* m_predecessors;
    QTableView* m_items = nullptr; // the downloaded items of ImportMod
    bool m_itemsLoading = false;   // its layout is being set, not changed by the user
    invoices::SzamlaDokumentum m_doc;
    invoices::SzamlaKornyezet m_k;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_autoKitoltes = false;
    bool m_atveve = false;
    int m_kiegyenlitesId = 0;
};

// Opens invoice entry modally after its single-instance check: id > 0 changes that invoice,
// id 0 copies the invoice source (none: an empty new invoice) of type "K" or "B". The caller
// "MainForm" enters invoices one after the other; "SzamlaOnlineImportForm" takes over the
// current downloaded invoice. The saved invoice's id, 0 when nothing was saved.
int SzamlaRogzitMeghiv(int id, int source, const QString& type, const QString& caller);

// Registers the window as the program's invoice entry (launchers::setSzamlaRogzit) and the
// two menu entries of the main window.
void registerSzamlaRogzit();
