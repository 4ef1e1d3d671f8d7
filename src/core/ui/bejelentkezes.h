#pragma once

#include "basedialog.h"

class QLineEdit;
class QListWidget;
class QToolButton;
class QWidget;
class QLabel;

// The login dialog, which also serves as the company choice ("CEGEK" or any other mode).
class TBejelentkezesForm : public BaseDialog
{
    Q_OBJECT
public:
    explicit TBejelentkezesForm(QWidget* parent = nullptr);

    QString BelepesMod = QStringLiteral("FELHASZNALOK");

    QWidget* JelszoPanel;
    QLineEdit* EditLogin;
    QLineEdit* EditPassword;
    QWidget* CegvalPanel;
    QListWidget* CegekLista;
    QToolButton* RendbenBtn;
    QToolButton* MegseBtn;

    void RendbenClick();

protected:
    void FormShow() override;

private:
    bool loginMode() const { return BelepesMod == QLatin1String("FELHASZNALOK"); }
    QLabel* m_header;
};
