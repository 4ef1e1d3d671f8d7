#pragma once

#include "kimutatasnyomt.h"

#include <memory>

namespace Ui {
class TEveslistanyomtForm;
}

// "Éves összesítő lista nyomtatása": the options of the printed list, then the shared preview; it closes once the
// list was printed. It prints what the list showed when F9 was pressed.
class TEveslistanyomtForm : public KimutatasNyomtAblak
{
    Q_OBJECT
public:
    static inline const QString FormNev = QStringLiteral("EveslistanyomtForm");

    explicit TEveslistanyomtForm(reports::EvesNyomtatasAdatok adatok, QWidget* parent = nullptr);
    // What it prints: the list as it stood at F9.
    const reports::EvesNyomtatasAdatok& adatok() const { return m_adatok; }
    ~TEveslistanyomtForm() override;

protected:
    report::Report buildReport() override;

private:
    std::unique_ptr<Ui::TEveslistanyomtForm> m_ui;
    reports::EvesNyomtatasAdatok m_adatok;
};
