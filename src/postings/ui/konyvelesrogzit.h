#pragma once

#include "editordialog.h"
#include "konyvelesbetoltes.h"
#include "konyvelesdokumentum.h"
#include "konyvelesmentes.h"

#include <QSqlQuery>

#include <functional>
#include <memory>

namespace Ui {
class TKonyvelesRogzitForm;
}

class BrowseModel;
class QStandardItemModel;

// Posting entry: the header of one posting and its lines, edited in a buffer of the window
// and written in one transaction by the save. The rules live in the postings library; this
// window shows the buffer, feeds it what the user types and runs the rules at the keys.
class TKonyvelesRogzitForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TKonyvelesRogzitForm(QWidget* parent = nullptr);
    ~TKonyvelesRogzitForm() override;

    // Set by the opener (see registerKonyvelesRogzit).
    int BetoltendoID = 0;
    QString RogzitesMod;
    bool FolyamatosRogzites = false;

    const postings::KonyvelesDokumentum& dokumentum() const { return m_doc; }

    void BizonylatAdatokBetoltese();
    void CalcOsszesen();
    void EgyenlegKijelzes(bool keepBalance);
    void AutoKitoltes(bool withAmounts);
    void TipusValtozas(bool refreshReverseCharge);
    void BevetelKiadasValtasEngedelyezesONOFF();
    void SzamlaParositasEsemenyei();
    void UgyfelAdatokBeallitasa(int id);
    void TetelMeghivas(bool newLine, bool copy);
    void TeteladatokFrissitese(int keepRow);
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
    void loadEvents();
    void loadMoneyPlaces();
    void setMoneyPlace(int id);
    void focus(postings::KonyvelesField field);
    void focus(postings::EntryFocus field);
    void leaveFocusedField();
    void szamlaKereses();
    void szamlaParositasUzenet();
    void UgyfelOnExitFigyelo();
    void ujPartner();
    void partnerKereses();
    void tetelTorles();
    bool nincsSzamlaHozzarendeles();
    int currentLine() const;
    QString tipus() const;
    QString irany() const;

    std::unique_ptr<Ui::TKonyvelesRogzitForm> m_ui;
    QAction* ActUjPartner;
    QAction* ActPartnerKereses;
    QAction* ActUjTetel;
    QAction* ActModositas;
    QAction* ActMasolas;
    QAction* ActTorles;
    QAction* ActAutoKitoltes;
    QAction* ActAutoKitoltesOsszegNelkul;
    QAction* ActSzamlaParositas;
    BrowseModel* m_lines;
    QStandardItemModel* m_partners;
    QStandardItemModel* m_events;
    postings::KonyvelesDokumentum m_doc;
    postings::NewPostingDefaults m_defaults;
    common::Money m_napiEgyenleg;
    int m_iktatoszam = 0;
    bool m_loading = false;
    bool m_settingPlace = false;
    bool m_vtszKapcsolo = false;
    bool m_loaded = false;
    bool m_parositasUzenet = false; // the one-time invoice hint of this load is still due
};

// Opens posting entry modally after its single-instance check: id > 0 changes that posting;
// id 0 with mode "SZAMLA" settles the invoice source; id 0 with an empty mode copies the
// posting source (none: an empty new posting). The caller "MainForm" enters postings one
// after the other. The saved posting's id, 0 when nothing was saved.
int KonyvelesRogzitMeghiv(int id, int source, const QString& mode, const QString& caller);

// Registers the window as the program's posting entry (launchers::setKonyvelesRogzit).
void registerKonyvelesRogzit();
