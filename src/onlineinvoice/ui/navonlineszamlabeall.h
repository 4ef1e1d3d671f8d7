#pragma once

#include "editordialog.h"

#include <QString>

#include <memory>
#include <optional>

class QLineEdit;

namespace Ui {
class TNAVOnlineszamlaBeallForm;
}

// "NAV Online Számla fiók beállítása": the technical user's login, password and two keys,
// stored only after a token exchange with them succeeded.
class TNAVOnlineszamlaBeallForm : public EditorDialog
{
    Q_OBJECT
public:
    // taxNumber: the settings window's tax-number field, as typed there.
    explicit TNAVOnlineszamlaBeallForm(const QString& taxNumber, QWidget* parent = nullptr);
    ~TNAVOnlineszamlaBeallForm() override;

    // The tax number stored as "CEG_ADOSZAM" once the dialog closed with OK.
    const QString& MentettAdoszam() const { return m_mentettAdoszam; }

    bool EllenorzesOK();
    bool MezoEllenorzes(QLineEdit* edit, const QString& label);
    void reject() override;

protected:
    void FormShow() override;
    bool Adatmentes() override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool testRunning() const { return m_testing; }

    std::unique_ptr<Ui::TNAVOnlineszamlaBeallForm> m_ui;
    QString m_adoszam;
    QString m_mentettAdoszam;
    bool m_testing = false;
};

// What the settings window's "&NAV bekötés" runs after its own checks: the dialog, modal;
// the stored tax number after OK, nothing after Cancel.
std::optional<QString> NavBekotesBeallitas(const QString& taxNumber, QWidget* parent);
