#pragma once

#include "kimutatasnyomt.h"

#include <memory>

namespace Ui {
class TOsszesitolistaNyomtForm;
}

// The print dialog of the summary lists: the date, the row lines and the shading, then the
// preview titled by the mode.
class TOsszesitolistaNyomtForm : public KimutatasNyomtAblak
{
    Q_OBJECT
public:
    static inline const QString FormNev = QStringLiteral("OsszesitolistaNyomtForm");

    TOsszesitolistaNyomtForm(reports::OsszesitoNyomtatasAdatok adatok, QWidget* parent = nullptr);
    ~TOsszesitolistaNyomtForm() override;

    // What the print is built from: the list's last build.
    const reports::OsszesitoNyomtatasAdatok& adatok() const { return m_adatok; }

protected:
    report::Report buildReport() override;

private:
    std::unique_ptr<Ui::TOsszesitolistaNyomtForm> m_ui;
    reports::OsszesitoNyomtatasAdatok m_adatok;
};
