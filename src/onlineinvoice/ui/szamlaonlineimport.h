#pragma once

#include "editordialog.h"

#include <QString>
#include <QStringList>

#include <memory>

class QMenu;
class QTimer;

namespace platform {
class DateEdit;
}

namespace Ui {
class TSzamlaOnlineImportForm;
}

// The incoming or outgoing invoices of a period downloaded from the Online Invoice service
// and recorded one by one through invoice entry.
class TSzamlaOnlineImportForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TSzamlaOnlineImportForm(QWidget* parent = nullptr);
    ~TSzamlaOnlineImportForm() override;

    // "B" incoming or "K" outgoing, set before showing; Valtozott tells the opener that at
    // least one downloaded invoice was recorded.
    QString SzamlaTipus = QStringLiteral("B");
    bool Valtozott = false;

    bool Ellenorzesok();
    bool Importalas();
    void SzuresTorlese();
    void ProgressTimerTimer();
    // The invoices the last import left out, each with the reason.
    const QStringList& kihagyott() const { return m_kihagyott; }
    QMenu* DatumMenu() const { return m_menu; }
    // Opens the period menu for the issue dates (1) or the delivery dates (2).
    void IdoszakBtn1Click(int tag);

protected:
    void FormShow() override;
    bool Adatmentes() override;

private:
    void DatumPopupClick(const QString& code);
    platform::DateEdit* picker(int which) const;
    QString typeWord() const;
    void settingsWrite();

    std::unique_ptr<Ui::TSzamlaOnlineImportForm> m_ui;
    QMenu* m_menu;
    QTimer* m_timer;
    int m_menuTag = 1;
    QStringList m_kihagyott;
};

// The invoice registers' Ctrl+I: the window for the type, modal; true when it recorded.
bool SzamlaOnlineImportMeghiv(const QString& type, QWidget* parent);
