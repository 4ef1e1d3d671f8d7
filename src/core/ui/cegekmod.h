#pragma once

#include "basedialog.h"
#include "companies.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The company editor: renames a company or creates one with its database, optionally
// taking over code tables from another company.
class TCegekModForm : public BaseDialog
{
    Q_OBJECT
public:
    explicit TCegekModForm(QWidget* parent = nullptr);

    int ModositandoID = 0; // 0 = new company
    int MentettID = 0;

    QLineEdit* DBCegekCegnev;
    QGroupBox* GBAdatatvet;
    QCheckBox* CBAtvet;
    QComboBox* ForrasCegCombo;
    QCheckBox* CBBANKOK;
    QCheckBox* CBPENZTARAK;
    QCheckBox* CBTablaAFAKULCS;
    QCheckBox* CBTablaCSOPORTOK;
    QCheckBox* CBTablaFIZMOD;
    QCheckBox* CBTablaIRSZ;
    QCheckBox* CBTablaUGYFEL;
    QCheckBox* CBTablaJOGCIMEK;
    QCheckBox* CBTablaBEALLITASOK;
    QToolButton* MentesBtn;
    QToolButton* MegseBtn;

    bool Adatmentes();
    bool EllenorzesOK();
    void CBAllapotAllitas(bool enabled);
    void MentesActExecute();

protected:
    void FormShow() override;

private:
    core::CompanyEdit edit() const;
    void focus(core::CompanyField f);
    QLabel* m_header;
    int m_buildNo = 0;
    QString m_adatbazis;
};
