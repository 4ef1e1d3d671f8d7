#pragma once

#include "basedialog.h"
#include "rights.h"

class BrowseController;
class BrowseModel;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;

// The users list of the administrator.
class TFelhasznalokForm : public BaseDialog
{
    Q_OBJECT
public:
    explicit TFelhasznalokForm(QWidget* parent = nullptr);

    QTableView* Grid;
    QLineEdit* KeresoMezo;
    QLabel* KeresesInfoLabel;
    QToolButton* UjBtn;
    QToolButton* ModositBtn;
    QToolButton* TorlesBtn;
    QToolButton* JogosultsagBtn;
    QToolButton* FrissitesBtn;
    QToolButton* BezarasBtn;
    QMenu* GridMenu;

    BrowseModel* FelhasznalokQ;
    BrowseController* browse() const { return m_browse; }

    int FrissitesUtaniID = 0;

    void UjFiok();
    void Modositas();
    void Torles();
    void JogosultsagClick();
    void Frissites();

protected:
    void FormShow() override;

private:
    void openEditor(int id);
    BrowseController* m_browse;
};
