#pragma once

#include "entrydialog.h"
#include "entrylinegrid.h"
#include "entrypartnerbox.h"
#include "konyvelesbetoltes.h"
#include "konyvelesdokumentum.h"
#include "konyvelesmentes.h"

#include <QSqlQuery>

#include <functional>
#include <memory>

namespace Ui {
class TKonyvelesRogzitForm;
}

class QStandardItemModel;

// Posting entry: the header of one posting and its lines, edited in a buffer of the window
// and written in one transaction by the save. The rules live in the postings library; this
// window shows the buffer, feeds it what the user types and runs the rules at the keys.
class TKonyvelesRogzitForm : public EntryDialog, private EntryLineGrid::Owner
{
    Q_OBJECT
public:
    explicit TKonyvelesRogzitForm(QWidget* parent = nullptr);
    ~TKonyvelesRogzitForm() override;

    // Set by the opener (see KonyvelesRogzitMeghiv): "SZAMLA" when BetoltendoID is an
    // invoice the new posting settles.
    QString RogzitesMod;

    const postings::KonyvelesDokumentum& dokumentum() const { return m_doc; }

    void BizonylatAdatokBetoltese() override;
    void CalcOsszesen();
    void EgyenlegKijelzes(bool keepBalance);
    void AutoKitoltes(bool withAmounts);
    void TipusValtozas(bool refreshReverseCharge);
    void BevetelKiadasValtasEngedelyezesONOFF();
    void SzamlaParositasEsemenyei();
    void UgyfelAdatokBeallitasa(int id);
    bool Adatmentes() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDocument();
    void readHeader();
    void loadPartners();
    void loadEvents();
    void loadMoneyPlaces();
    void setMoneyPlace(int id);
    void focus(postings::KonyvelesField field);
    void focus(postings::EntryFocus field);
    // What the line grid asks of the posting (NincsSzamlaHozzarendeles is linesLocked).
    void leaveFocusedField() override;
    bool linesLocked() override;
    EntryLineGrid::DialogSettings lineDialogSettings() override;
    void linesShown() override;
    void linesChanged() override;
    bool linesMatchControlGross() override;
    void szamlaKereses();
    void szamlaParositasUzenet();
    void UgyfelOnExitFigyelo();
    void ujPartner();
    void partnerKereses();
    QString tipus() const;
    QString irany() const;

    std::unique_ptr<Ui::TKonyvelesRogzitForm> m_ui;
    QAction* ActUjPartner;
    QAction* ActPartnerKereses;
    QAction* ActAutoKitoltes;
    QAction* ActAutoKitoltesOsszegNelkul;
    QAction* ActSzamlaParositas;
    EntryLineGrid* m_lines;
    EntryPartnerBox* m_partner;
    QStandardItemModel* m_events;
    postings::KonyvelesDokumentum m_doc;
    postings::NewPostingDefaults m_defaults;
    common::Money m_napiEgyenleg;
    int m_iktatoszam = 0;
    bool m_loading = false;
    bool m_settingPlace = false;
    bool m_vtszKapcsolo = false;
    bool m_parositasUzenet = false; // the one-time invoice hint of this load is still due
};

// Opens posting entry modally after its single-instance check: id > 0 changes that posting;
// id 0 with mode "SZAMLA" settles the invoice source; id 0 with an empty mode copies the
// posting source (none: an empty new posting). The caller "MainForm" enters postings one
// after the other. The saved posting's id, 0 when nothing was saved.
int KonyvelesRogzitMeghiv(int id, int source, const QString& mode, const QString& caller);

// Registers the window as the program's posting entry (launchers::setKonyvelesRogzit).
void registerKonyvelesRogzit();
