#pragma once

#include "editordialog.h"
#include "editorsteps.h"
#include "partnerszerkrules.h"

#include <memory>

namespace Ui {
class TPartnerszerkForm;
}

// The partner editor: creates, copies, modifies or only shows one partner.
class TPartnerszerkForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TPartnerszerkForm(QWidget* parent = nullptr);
    ~TPartnerszerkForm() override;

    // Set by the opener before the window is shown: its form name, the partner to copy
    // into a new one, and what a new partner is pre-filled from.
    QString HivoForm;
    int MasolandoID = 0;
    invoices::PartnerHivo Hivo;
    // The partner register's rows, for "Előző" and "Következő"; without them both are off.
    void setRegisterRows(RegisterRows* rows) { m_steps->setRows(rows); }

    bool Adatmentes() override;
    void ElozoBtnClick() { m_steps->ElozoBtnClick(); }
    void KovetkezoBtnClick() { m_steps->KovetkezoBtnClick(); }

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QString closeQuestion() const override;

private:
    void UgyfelAdatokbetoltese();
    void showPartner(const invoices::PartnerAdatok& p);
    invoices::PartnerAdatok adatok() const;
    void mezoKilepes(QObject* box);
    void focus(invoices::PartnerField f);
    void focusLater(QWidget* w);

    std::unique_ptr<Ui::TPartnerszerkForm> m_ui;
    EditorSteps* m_steps;
    int m_buildNo = 0;
    bool m_rejtett = false;
    bool m_loaded = false;
    bool m_valtozott = false;
    QString m_adoszamBelepeskor;
    QString m_irszBelepeskor;
};

// Registers the partner editor as the core's partner-editor entry.
void registerPartnerEditor();
