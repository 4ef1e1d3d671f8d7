#pragma once

#include "editordialog.h"

#include <memory>

namespace Ui {
class TBejelentkezesForm;
}

// The login dialog, which also serves as the company choice ("CEGEK" or any other mode).
class TBejelentkezesForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TBejelentkezesForm(QWidget* parent = nullptr);
    ~TBejelentkezesForm() override;

    QString BelepesMod = QStringLiteral("FELHASZNALOK");

protected:
    void FormShow() override;
    // "&Rendben" and a double click in the company list.
    void ActMentesExecute() override;

private:
    bool loginMode() const { return BelepesMod == QLatin1String("FELHASZNALOK"); }
    void chooseCompany();
    void logIn();

    std::unique_ptr<Ui::TBejelentkezesForm> m_ui;
};
