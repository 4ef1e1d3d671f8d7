/*
 * Declares the account editor, which keeps the row's build number and the password state from
 * showing to saving.
 */
#pragma once

#include "editordialog.h"

#include <memory>

namespace Ui {
class TFelhasznalokModForm;
}

// The user editor; also every user's own password change.
class TFelhasznalokModForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TFelhasznalokModForm(QWidget* parent = nullptr);
    ~TFelhasznalokModForm() override;

    bool Adatmentes() override;

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::TFelhasznalokModForm> m_ui;
    int m_buildNo = 0;
    // True once the user has typed in either password box since the window was shown.
    bool m_passwordEdited = false;
};
