/*
 * Declares the accounts window, whose rows come through the base's model, shared here as
 * FelhasznalokQ.
 */
#pragma once

#include "registerdialog.h"

#include <memory>

class QMenu;

namespace Ui {
class TFelhasznalokForm;
}

// The users list of the administrator.
class TFelhasznalokForm : public RegisterDialog
{
    Q_OBJECT
public:
    explicit TFelhasznalokForm(QWidget* parent = nullptr);
    ~TFelhasznalokForm() override;

    BrowseModel* const FelhasznalokQ;
    // The account that was current at the last refresh, handed to the reload.
    int FrissitesUtaniID = 0;

    void UjFiok();
    void Modositas();
    void Torles();
    void JogosultsagClick();
    void Frissites();

protected:
    void FormShow() override;

private:
    // 0 opens the editor for a new account, another value for that account.
    void openEditor(int id);
    bool administratorRow();

    std::unique_ptr<Ui::TFelhasznalokForm> m_ui;
    QMenu* GridMenu;
};
