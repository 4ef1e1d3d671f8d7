#pragma once

#include "common/money.h"
#include "editordialog.h"
#include "filterdialog.h"
#include "konyveles.h"
#include "konyvelestetelrules.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TKonyvelesTetelForm;
}

// The account-assignment line dialog: one line of posting or invoice entry, its title (by
// quick code), amounts, group, note and, for reverse-charge lines, tariff number and
// quantity. It edits a copy of the caller's line and hands it back on OK; the caller keeps
// its lines and opens the dialog again for the next one while a remainder is left.
class TKonyvelesTetelForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TKonyvelesTetelForm(QWidget* parent = nullptr);
    ~TKonyvelesTetelForm() override;

    // Set by the caller before the window is shown. Tetel is the line to change (UjTetel
    // false) or, for a new line, the line to copy (Masolat) or nothing; after OK it is the
    // line as entered, and MaradekBrutto is less by its gross.
    postings::PostingLine Tetel;
    bool UjTetel = true;
    bool Masolat = false;
    QString Irany; // "B" income titles only, "K" expense titles only, empty any
    common::Money MaradekBrutto;
    bool NullaOsszegEngedett = false;
    int AfaEv = 0;

    void Adatokbetoltese();
    void JogcimKiiras();
    void JogcimFokusz();
    void JogcimAdatokBeallitasa(int id, bool byQuickCode);
    // The title register as picker on a column ("GYORSKOD", "MEGNEVEZES" or none) with a
    // search text; the chosen title is taken.
    void JogcimTallozas(const QString& keresoSzoveg, const QString& keresoMezo);
    // A new title from the title editor is taken.
    void UjJogcimFelvitel();
    void AFAMezoOnOff();
    void VTSZMezoOnOff();
    void SulyEnabledOnOff();
    void SetSulyFormat(const QString& unit);
    double GetAfakulcsFromAfaCombo() const;
    void SzamitasNettobol();
    void SzamitasBruttobol();
    bool Ellenorzesok();
    bool Adatmentes() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readAmounts();
    void showAmounts();
    void showGroup();
    postings::TetelEllenorzes ellenorzes() const;
    void focus(postings::TetelMezo field);
    void focusLater(QWidget* w);
    QString keresoMezo() const;
    std::optional<postings::AfaKulcs> afaKulcs() const;

    std::unique_ptr<Ui::TKonyvelesTetelForm> m_ui;
    QAction* ActJogcimKereses;
    QAction* ActUjJogcim;
    QList<postings::AfaKulcs> m_afakulcsok;
    QList<postings::Csoport> m_csoportok;
    postings::VtszBlokk m_vtsz;
    bool m_vtszKapcsolo = false;
    bool m_gyorskodGepelve = false;
    bool m_betoltes = false;
    bool m_listakFrissek = false; // the opening has just read the VAT keys and groups
    bool m_jogcimHiba = false;    // the last typed quick code was refused
};

// A filter's title search: the title picker (launchers::jogcimTallozo) opened (with
// JOGCIMEK_BELEP) from the quick-code or the title-name box that has the focus, and the
// chosen title read; nothing when there is no picker, the right is missing or nothing was
// chosen.
std::optional<PickedTitle> JogcimValasztasSzureshez(QWidget* parent, bool gyorskodFokusz, bool nevFokusz);
