#pragma once

#include "editordialog.h"
#include "szamlanyilvrules.h"

#include <memory>

namespace Ui {
class TSzamlaSzuresForm;
}

class QListWidget;

// The invoice filter: it only holds criteria. The register reads them (kriteriumok()) each
// time it rebuilds its list, and the list print reads them too. The three check lists count
// only once confirmed with OK; the other boxes count as they stand.
class TSzamlaSzuresForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TSzamlaSzuresForm(QWidget* parent = nullptr);
    ~TSzamlaSzuresForm() override;

    QString SzamlaTipus = QStringLiteral("K");
    int KivalasztottPartnerID = 0;

    // The captions by type; only the main window's opener calls it, before SzuresTorlese.
    void Init();
    // Every criterion back to its default.
    void SzuresTorlese();
    // The criteria as the boxes stand, with the confirmed check lists.
    invoices::SzamlaSzuresKriteriumok kriteriumok() const;
    // Presets of the openers.
    void setKriteriumok(const invoices::SzamlaSzuresKriteriumok& k);
    QString tartozasFelirat() const;

public Q_SLOTS:
    void reject() override;

protected:
    void FormShow() override;
    bool Adatmentes() override;

private:
    void show(const invoices::SzamlaSzuresKriteriumok& k);
    void partnerKereses();
    void jogcimKereses();
    void fillLists();
    void listToArray(QListWidget* list, common::TSzuresCsopArray& array) const;
    void arrayToList(const common::TSzuresCsopArray& array, QListWidget* list);
    void periodMenu(int tag);
    void elozmenyModValtas();

    std::unique_ptr<Ui::TSzamlaSzuresForm> m_ui;
    invoices::SzamlaSzuresKriteriumok m_k; // the confirmed check lists and the flags
    bool m_listsFilled = false;
    bool m_setting = false;
};
