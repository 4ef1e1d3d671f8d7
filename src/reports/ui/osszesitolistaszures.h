#pragma once

#include "filterdialog.h"
#include "osszesitolistarules.h"

#include <memory>

namespace Ui {
class TOsszesitolistaSzuresForm;
}

class QStandardItemModel;

// "Összesítő lista szűrése": the criteria of the summary lists in both modes, on two pages,
// the posting's fields and its account-assignment lines, under the closing rule of the
// filter windows (typed criteria kept on every closing, the check lists' ticks on OK).
class TOsszesitolistaSzuresForm : public FilterDialog<reports::OsszesitoKriteriumok>
{
    Q_OBJECT
public:
    static inline const QString FormNev = QStringLiteral("OsszesitolistaSzuresForm");

    explicit TOsszesitolistaSzuresForm(reports::OsszesitoKriteriumok& criteria, QWidget* parent = nullptr);
    ~TOsszesitolistaSzuresForm() override;

    void SetFokuszTab1();

protected:
    void FormShow() override;
    void showFocus() override { SetFokuszTab1(); }

private:
    std::unique_ptr<Ui::TOsszesitolistaSzuresForm> m_ui;
    QStandardItemModel* m_events;
};
