#pragma once

#include "registerdialog.h"

#include <memory>

class QMenu;

namespace Ui {
class TCegekForm;
}

// The companies window of the administrator.
class TCegekForm : public RegisterDialog
{
    Q_OBJECT
public:
    explicit TCegekForm(QWidget* parent = nullptr);
    ~TCegekForm() override;

    BrowseModel* const CegekQ;

    void UjAct();
    void ModositAct();
    void TorlesAct();
    void MentAct();
    void VisszatoltesAct();
    void FrissitAct();

signals:
    // The main window's part: its company-choice link follows the number of companies,
    // and its caption follows a rename of the current company.
    void companyCountChanged(int count);
    void currentCompanyRenamed(const QString& name);

protected:
    void FormShow() override;

private:
    void GenerateQuery(int positionId);

    std::unique_ptr<Ui::TCegekForm> m_ui;
    QMenu* MentMenu;
    QMenu* ToltMenu;
};
