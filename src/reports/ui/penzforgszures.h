#pragma once

#include "filterdialog.h"
#include "penzforgalom.h"

#include <memory>

namespace Ui {
class TPenzforgSzuresForm;
}

class QStandardItemModel;

// "Pénzforgalmi lista szűrése": the criteria of the cash-flow list on two pages, the
// posting's own fields and its account-assignment lines, under the closing rule of the
// filter windows (typed criteria kept on every closing, the check lists' ticks on OK).
class TPenzforgSzuresForm : public FilterDialog<reports::PenzforgKriteriumok>
{
    Q_OBJECT
public:
    static inline const QString FormNev = QStringLiteral("PenzforgSzuresForm");

    explicit TPenzforgSzuresForm(reports::PenzforgKriteriumok& criteria, QWidget* parent = nullptr);
    ~TPenzforgSzuresForm() override;

    void SetFokuszTab1();

protected:
    void FormShow() override;
    void showFocus() override { SetFokuszTab1(); }

private:
    std::unique_ptr<Ui::TPenzforgSzuresForm> m_ui;
    QStandardItemModel* m_events;
};
