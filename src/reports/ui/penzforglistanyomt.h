#pragma once

#include "kimutatasnyomt.h"

#include <memory>

namespace Ui {
class TPenzforglistanyomtForm;
}

// "Pénzforgalmi lista nyomtatása": the options of the printed list, then the shared preview; it closes once the
// list was printed. It prints what the list showed when F9 was pressed.
class TPenzforglistanyomtForm : public KimutatasNyomtAblak
{
    Q_OBJECT
public:
    static inline const QString FormNev = QStringLiteral("PenzforglistanyomtForm");

    explicit TPenzforglistanyomtForm(reports::PenzforgNyomtatasAdatok adatok, QWidget* parent = nullptr);
    // What it prints: the list as it stood at F9.
    const reports::PenzforgNyomtatasAdatok& adatok() const { return m_adatok; }
    ~TPenzforglistanyomtForm() override;

protected:
    report::Report buildReport() override;

private:
    std::unique_ptr<Ui::TPenzforglistanyomtForm> m_ui;
    reports::PenzforgNyomtatasAdatok m_adatok;
};
