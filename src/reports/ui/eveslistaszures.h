#pragma once

#include "evesosszesito.h"
#include "filterdialog.h"

#include <memory>

namespace Ui {
class TEvesListaSzuresForm;
}

class QStandardItemModel;

// "Éves összesítő lista szűrése": the partner, the event, the note, the directions, the
// types and the money places of the annual summary, on one page.
class TEvesListaSzuresForm : public FilterDialog<reports::EvesListaKriteriumok>
{
    Q_OBJECT
public:
    static inline const QString FormNev = QStringLiteral("EvesListaSzuresForm");

    explicit TEvesListaSzuresForm(reports::EvesListaKriteriumok& criteria, QWidget* parent = nullptr);
    ~TEvesListaSzuresForm() override;

protected:
    void FormShow() override;
    void showFocus() override;

private:
    std::unique_ptr<Ui::TEvesListaSzuresForm> m_ui;
    QStandardItemModel* m_events;
};
