#pragma once

#include "filterdialog.h"
#include "konyvelesszures.h"

#include <memory>

namespace Ui {
class TKonyvelesSzuresForm;
}

class QStandardItemModel;

// The posting filter "Könyvelt tételek szűrése": the controls of a PostingCriteria that the
// opener owns and keeps between showings, under the closing rule of the filter windows
// (EllenorzesOk first; typed criteria kept, ticks of the three check lists only on OK).
class TKonyvelesSzuresForm : public FilterDialog<postings::PostingCriteria>
{
    Q_OBJECT
public:
    static inline const QString FormNev = QStringLiteral("KonyvelesSzuresForm");

    explicit TKonyvelesSzuresForm(postings::PostingCriteria& criteria, QWidget* parent = nullptr);
    ~TKonyvelesSzuresForm() override;

    void SetFokuszTab1();

protected:
    void FormShow() override;
    void showFocus() override { SetFokuszTab1(); }

private:
    std::unique_ptr<Ui::TKonyvelesSzuresForm> m_ui;
    QStandardItemModel* m_events;
};
