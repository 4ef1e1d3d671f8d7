#pragma once

#include "beallitasok.h"
#include "editordialog.h"

#include <QColor>
#include <QHash>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace Ui {
class TBeallitasFoForm;
}

// The settings window: the main panel with its six buttons, one panel shown at a time.
// F10 saves the panel shown and returns to the main panel; Esc on a panel returns without
// saving, and only the main panel closes the window.
class TBeallitasFoForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TBeallitasFoForm(QWidget* parent = nullptr);
    ~TBeallitasFoForm() override;

    // The tax number as the address panel loaded it (and as the technical-user dialog stored it).
    QString MentettAdoszam;

    void CegesBeallBtnClick();
    void AltBeallBtnClick();
    void NyitoEgyenlegBtnClick();
    void KezelesBeallBtnClick();
    void NyomtBeallBtnClick();
    void SzinBeallBtnClick();
    bool CimadatokMentes();
    bool AltBeallMentes();
    bool NyitoEgyenlegMentes();
    bool KezelesMentes();
    bool NyomtMentes();
    bool SzinMentes();
    void NavFeladasBtnClick();
    void CBPoscimClick();
    void ComboTipusChange();

    QWidget* currentPanel() const;
    QWidget* foPanel() const;

protected:
    void FormShow() override;
    void ActMentesExecute() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void reject() override;

private:
    bool m_elhelyezve = false; // placed at its first show: panel changes keep its centre from then on
    struct PanelInfo
    {
        QString caption;
        QString right;
        QString help;
    };
    void PanelMegjelenit(QWidget* panel);
    bool panelNyitas(QWidget* panel);
    void loadLists(const QString& panel);
    QList<QPair<QString, QString>> listValues(const QString& panel) const;
    QList<core::FelhasznaloiErtek> userValues(const QString& panel) const;
    void chooseColour(QPushButton* swatch);
    void paintSwatch(QPushButton* swatch, const QColor& c);
    void fillNyitoRacs();
    void calcOsszesen();
    void mirror();
    QList<QLineEdit*> seatFields() const;
    QList<QLineEdit*> mailFields() const;
    void irszKilepes(QLineEdit* irsz, QLineEdit* varos, QLineEdit* orszag, const QString& remembered);
    void varosKilepes(QLineEdit* varos, QLineEdit* irsz);
    void chooseBackupFolder();
    void fillTrays();

    std::unique_ptr<Ui::TBeallitasFoForm> m_ui;
    QHash<QWidget*, PanelInfo> m_panels;
    QAction* NavFeladasAct;
    QAction* m_help;
    QString m_helpTopic;
    QHash<QString, QString> m_stored; // the values as the panel loaded them
    QHash<QPushButton*, QColor> m_colours;
    QList<core::NyitoSor> m_nyito;
    bool m_loading = false;
    QString m_irszBelepeskor;
};

// Registers the window as the main window's settings.
void registerBeallitasok();
