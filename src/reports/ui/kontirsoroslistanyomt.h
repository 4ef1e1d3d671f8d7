#pragma once

#include "kimutatasnyomt.h"

#include <memory>

namespace Ui {
class TKontirsoroslistanyomtForm;
}

// "Kontírsorok lista nyomtatása": the date, the group column, the row lines and the shading,
// then the preview of the lines in the list's order with its totals.
class TKontirsoroslistanyomtForm : public KimutatasNyomtAblak
{
    Q_OBJECT
public:
    static inline const QString FormNev = QStringLiteral("KontirsoroslistanyomtForm");

    TKontirsoroslistanyomtForm(reports::KontirNyomtatasAdatok adatok, QWidget* parent = nullptr);
    ~TKontirsoroslistanyomtForm() override;

    // What the print is built from: the list's last build.
    const reports::KontirNyomtatasAdatok& adatok() const { return m_adatok; }

protected:
    report::Report buildReport() override;

private:
    std::unique_ptr<Ui::TKontirsoroslistanyomtForm> m_ui;
    reports::KontirNyomtatasAdatok m_adatok;
};
