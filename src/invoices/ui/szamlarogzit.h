#pragma once

#include "entrydialog.h"
#include "entrylinegrid.h"
#include "entrypartnerbox.h"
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
class QStandardItemModel;
class QTableView;

// Invoice entry: the header of one outgoing or incoming invoice and its account-assignment
// lines, edited in a buffer of the window and written in one transaction by the save. The
// rules live in the invoices library; this window shows the buffer, feeds it what the
// user types and runs the rules at the keys.
class TSzamlaRogzitForm : public EntryDialog, private EntryLineGrid::Owner
{
    Q_OBJECT
public:
    explicit TSzamlaRogzitForm(QWidget* parent = nullptr);
    ~TSzamlaRogzitForm() override;

    // Set by the opener (see SzamlaRogzitMeghiv).
    QString SzamlaTipus = QStringLiteral("K");
    bool ImportMod = false;
    // The downloaded invoice of ImportMod.
    std::optional<core::LetoltottSzamla> Letoltott;

    const invoices::SzamlaDokumentum& dokumentum() const { return m_doc; }

    void BizonylatAdatokBetoltese() override;
    void CalcOsszesen();
    void UgyfelAdatokBeallitasa(int id, bool offer);
    void AutoKitoltes(bool byPartner);
    void UpDown1Click(bool up);
    bool Adatmentes() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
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
    void fordAfaEsed();
    QString irany() const;
    // What the line grid asks of the invoice (NincsKiegyHozzarendeles is linesLocked).
    void leaveFocusedField() override;
    bool linesLocked() override;
    EntryLineGrid::DialogSettings lineDialogSettings() override;
    void linesShown() override;
    void linesChanged() override;
    bool linesMatchControlGross() override;

    std::unique_ptr<Ui::TSzamlaRogzitForm> m_ui;
    QAction* ActUjPartner;
    QAction* ActPartnerTalloz;
    QAction* ActAutoKitoltes;
    QAction* ActAutoKitoltes2;
    EntryLineGrid* m_lines;
    BrowseFooter* m_footer;
    EntryPartnerBox* m_partner;
    QStandardItemModel* m_predecessors;
    QTableView* m_items = nullptr; // the downloaded items of ImportMod
    bool m_itemsLoading = false;   // its layout is being set, not changed by the user
    invoices::SzamlaDokumentum m_doc;
    invoices::SzamlaKornyezet m_k;
    bool m_loading = false;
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
