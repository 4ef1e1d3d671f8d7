#pragma once

#include "basedialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The user editor; also every user's own password change.
class TFelhasznalokModForm : public BaseDialog
{
    Q_OBJECT
public:
    explicit TFelhasznalokModForm(QWidget* parent = nullptr);

    int ModositandoID = 0; // 0 = new user
    int MentettID = 0;

    QLineEdit* DBLoginname;
    QLineEdit* DBFullname;
    QLineEdit* DBPassword;
    QLineEdit* IsmetPassword;
    QCheckBox* CBJelszoMod;
    QToolButton* MentesBtn;
    QToolButton* MegseBtn;

    bool Adatmentes();

protected:
    void FormShow() override;

private:
    void closeAtOnce();
    QLabel* m_header;
    int m_buildNo = 0;
    bool m_passwordEdited = false;
};
