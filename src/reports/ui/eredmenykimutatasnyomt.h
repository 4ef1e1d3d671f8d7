#pragma once

#include "kimutatasnyomt.h"

#include <memory>

namespace Ui {
class TEredmenykimutatasNyomtForm;
}

// "Eredménykimutatás nyomtatása": the options of the printed list, then the shared preview; it closes once the
// list was printed. It prints what the list showed when F9 was pressed.
class TEredmenykimutatasNyomtForm : public KimutatasNyomtAblak
{
    Q_OBJECT
public:
    static inline const QString FormNev = QStringLiteral("EredmenykimutatasNyomtForm");

    explicit TEredmenykimutatasNyomtForm(reports::EredmenyNyomtatasAdatok adatok, QWidget* parent = nullptr);
    // What it prints: the list as it stood at F9.
    const reports::EredmenyNyomtatasAdatok& adatok() const { return m_adatok; }
    ~TEredmenykimutatasNyomtForm() override;

protected:
    report::Report buildReport() override;

private:
    std::unique_ptr<Ui::TEredmenykimutatasNyomtForm> m_ui;
    reports::EredmenyNyomtatasAdatok m_adatok;
};
