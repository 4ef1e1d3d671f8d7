#pragma once

#include "basedialog.h"

#include <functional>

class BrowseController;
class BrowseModel;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;

// The companies window of the administrator.
class TCegekForm : public BaseDialog
{
    Q_OBJECT
public:
    explicit TCegekForm(QWidget* parent = nullptr);

    QTableView* wwDBGrid1;
    QLineEdit* KeresoMezo;
    QLabel* KeresesInfoLabel;
    QToolButton* UjBtn;
    QToolButton* ModositBtn;
    QToolButton* TorlesBtn;
    QToolButton* MentBtn;
    QToolButton* VisszatoltesBtn;
    QToolButton* FrissitBtn;
    QToolButton* BezarasBtn;
    QMenu* MentMenu;
    QMenu* ToltMenu;
    BrowseModel* CegekQ;
    BrowseController* browse() const { return m_browse; }

    // The main window's part: the company-choice link follows the number of companies,
    // and its caption follows a rename of the current company.
    std::function<void(int count)> cegekSzama;
    std::function<void(const QString& name)> aktualisCegAtnevezve;

    void UjAct();
    void ModositAct();
    void TorlesAct();
    void MentAct();
    void VisszatoltesAct();
    void FrissitAct();

protected:
    void FormShow() override;

private:
    bool szerverGepen(const QString& function);
    void GenerateQuery(int positionId);
    BrowseController* m_browse;
};
