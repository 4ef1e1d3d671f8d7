#pragma once

#include "editordialog.h"
#include "konyvelesszures.h"

#include <memory>

namespace Ui {
class TKonyvelesSzuresForm;
}

class QListWidget;
class QStandardItemModel;

// The posting filter "Könyvelt tételek szűrése": the controls of a PostingCriteria that the
// opener owns and keeps between showings. Every closing (OK, "Mégse", Esc, the close box)
// first passes EllenorzesOk and writes the typed criteria back, so they take effect at the
// list's next rebuild; only OK copies the ticks of the three check lists.
class TKonyvelesSzuresForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TKonyvelesSzuresForm(postings::PostingCriteria& criteria, QWidget* parent = nullptr);
    ~TKonyvelesSzuresForm() override;

    // Resets the criteria (and the controls): every box ticked, texts and ticks cleared.
    void SzuresTorlese();
    void SetFokuszTab1();
    void SetFokuszTab2();

public Q_SLOTS:
    void reject() override;

protected:
    void FormShow() override;
    bool Adatmentes() override;

private:
    void showCriteria();
    void readCriteria(postings::PostingCriteria& c) const;
    bool closingChecked();
    void PartnerKeresesClick();
    void JogcimKeresesClick();
    void DatumMemoClick();
    void tabChanged();
    void wireCheckList(QListWidget* list, QWidget* all, QWidget* invert);

    postings::PostingCriteria& m_criteria;
    std::unique_ptr<Ui::TKonyvelesSzuresForm> m_ui;
    QAction* ActSzuresKi;
    QAction* ActKereses;
    QAction* ActTabAlap;
    QAction* ActTabKontir;
    QStandardItemModel* m_events;
    bool m_loading = false;
    int m_idoszakTag = 1; // which date pair the period menu fills: 1 posting dates, 2 VAT dates
};
