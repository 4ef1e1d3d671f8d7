#pragma once

#include "editordialog.h"

#include <QHash>

#include <memory>

class QCheckBox;

namespace Ui {
class TJogosultsagokForm;
}

// The administrator's editor of one user's denied functions, one company at a time: a
// box per function, ticked means allowed.
class TJogosultsagokForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TJogosultsagokForm(QWidget* parent = nullptr);
    ~TJogosultsagokForm() override;

    int SzerkesztettFelhasznaloID = 0;
    QString SzerkesztettFelhasznaloNev;
    int AktualisCegID = 0;
    bool Valtozott = false;

    void Adatbetoltes(int companyId, int userId);
    void MindenPipaBekapcs();
    void PipaKikapcs(const QString& code);
    void CegComboChange();
    void AtvetClick();

    // Registers the editor under launchers::Jogosultsagok; the users list names the user.
    static void registerLauncher();

protected:
    void FormShow() override;
    bool Adatmentes() override;

private:
    void buildBoxes();
    void setCompany(int id);

    std::unique_ptr<Ui::TJogosultsagokForm> m_ui;
    QList<QCheckBox*> m_boxes; // in the table's order
    bool m_loading = false;
};
