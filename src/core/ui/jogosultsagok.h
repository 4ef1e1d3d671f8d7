#pragma once

#include "editordialog.h"

#include <QHash>
#include <QSet>

#include <memory>

class QCheckBox;

namespace Ui {
class TJogosultsagokForm;
}

// The administrator's editor of one user's denied functions, a company at a time: a
// ticked box allows the function.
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
    bool Adatmentes() override;
    void MindenPipaBekapcs();
    void PipaKikapcs(const QString& code);

protected:
    void FormShow() override;

private:
    void CegComboChange();
    void Atvet();
    QSet<QString> letiltottak() const;

    std::unique_ptr<Ui::TJogosultsagokForm> m_ui;
    QAction* ActTeljesJog;
    QHash<QString, QCheckBox*> m_boxes;
    bool m_loading = false;
};

// Registers the editor as the users window's "Jogosultság".
void registerJogosultsagok();
