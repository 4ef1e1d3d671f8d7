#pragma once

#include "filterdialog.h"
#include "szamlanyilvrules.h"

#include <memory>

namespace Ui {
class TSzamlaSzuresForm;
}

// The invoice filter: it only holds criteria. The register reads them (kriteriumok()) each
// time it rebuilds its list, and the list print reads them too. The closing rule is the
// filter windows' one: what was typed counts, the ticks of the three check lists only once
// confirmed with OK.
class TSzamlaSzuresForm : public FilterDialog<invoices::SzamlaSzuresKriteriumok>
{
    Q_OBJECT
public:
    explicit TSzamlaSzuresForm(QWidget* parent = nullptr);
    ~TSzamlaSzuresForm() override;

    QString SzamlaTipus = QStringLiteral("K");
    int KivalasztottPartnerID = 0;

    // The captions by type; only the main window's opener calls it, before SzuresTorlese.
    void Init();
    // The criteria with the type and the picked partner.
    invoices::SzamlaSzuresKriteriumok kriteriumok() const;
    // Presets of the openers.
    void setKriteriumok(const invoices::SzamlaSzuresKriteriumok& k);
    QString tartozasFelirat() const;

protected:
    void FormShow() override;
    void showFocus() override;
    void criteriaShown() override { elozmenyModValtas(); }

private:
    void jogcimKereses();
    void elozmenyModValtas();

    std::unique_ptr<Ui::TSzamlaSzuresForm> m_ui;
};
