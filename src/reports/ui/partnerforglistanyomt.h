#pragma once

#include "kimutatasnyomt.h"

#include <memory>

namespace Ui {
class TPartnerForgListanyomtForm;
}

// "Partnerforgalom nyomtatása": the options kept per invoice type, then the preview.
class TPartnerForgListanyomtForm : public KimutatasNyomtAblak
{
    Q_OBJECT
public:
    static inline const QString FormNev = QStringLiteral("PartnerForgListanyomtForm");

    TPartnerForgListanyomtForm(reports::PartnerForgNyomtatasAdatok adatok, QWidget* parent = nullptr);
    ~TPartnerForgListanyomtForm() override;

    // What the print is built from: the list's last build.
    const reports::PartnerForgNyomtatasAdatok& adatok() const { return m_adatok; }

protected:
    report::Report buildReport() override;

private:
    std::unique_ptr<Ui::TPartnerForgListanyomtForm> m_ui;
    reports::PartnerForgNyomtatasAdatok m_adatok;
};
