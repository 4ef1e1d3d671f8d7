#pragma once

#include "abevfeladasbeallrules.h"
#include "editordialog.h"

#include <memory>

class QLineEdit;

namespace Ui {
class TAbevFeladasBeallForm;
}

// "ÁFA bevallás kiegészítő adatai": the refund account or address, the exempt status, the
// tax adviser and the representative, kept in company settings for the return files.
class TAbevFeladasBeallForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TAbevFeladasBeallForm(QWidget* parent = nullptr);
    ~TAbevFeladasBeallForm() override;

    // The data as the dialog shows it.
    taxreturns::AbevFeladasBeall ertek() const;

    bool EllenorzesOk();
    void BankszamlaValasztoOnOff();

protected:
    void FormShow() override;
    // RendbenActExecute: the checks, then every key in one transaction.
    bool Adatmentes() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ComboEljaroChange();
    void mutat(const taxreturns::AbevFeladasBeall& b);
    QLineEdit* edit(taxreturns::FeladasMezo m) const;
    QWidget* mezo(taxreturns::FeladasMezo m) const;
    bool BeallHibaJelzes(QWidget* field, bool failed, QWidget* page, const QString& message);
    static void MezoEngedelyezes(QWidget* field, bool enabled);
    void irszElhagyva();
    void varosElhagyva();
    void swiftElhagyva();

    std::unique_ptr<Ui::TAbevFeladasBeallForm> m_ui;
    QString m_irszBelepeskor;
};
