#pragma once

#include "editordialog.h"
#include "editorsteps.h"
#include "jogcimekszerkrules.h"

#include <QMap>

#include <memory>
#include <optional>

class QLineEdit;
class QToolButton;

namespace Ui {
class TJogcimekszerkForm;
}

// The posting-title editor: one title with its return line per return year.
class TJogcimekszerkForm : public EditorDialog
{
    Q_OBJECT
public:
    explicit TJogcimekszerkForm(QWidget* parent = nullptr);
    ~TJogcimekszerkForm() override;

    // Set by the opener before the window is shown.
    QString HivoForm;
    int MasolandoID = 0;
    QString HivoIrany; // the line dialog's direction
    // The title register's rows, for "Előző" and "Következő"; without them both are off.
    void setRegisterRows(RegisterRows* rows) { m_steps->setRows(rows); }

    void Adatokbetoltese();
    bool Adatmentes() override;
    void Abevsortalloz(const QString& year, const QString& keresoSzoveg);
    void ClearBtnEljaras(const QString& year);
    void ElozoBtnClick() { m_steps->ElozoBtnClick(); }
    void KovetkezoBtnClick() { m_steps->KovetkezoBtnClick(); }
    // The eÁFA standard tax code of the title's 2026 return lines (the hidden test button).
    QString EAFAKod2026() const;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QString closeQuestion() const override;

private:
    void fillColumns(const QString& irany);
    void iranyValtas();
    void afakulcsValtas();
    void SetEditAbevSor(const QString& year);
    void clearAllLinks();
    int afakod() const;
    QString irany() const;
    postings::JogcimAdatok adatok() const;
    void focus(postings::JogcimMezo f);

    std::unique_ptr<Ui::TJogcimekszerkForm> m_ui;
    EditorSteps* m_steps;
    QMap<QString, QLineEdit*> m_evBoxok;
    QMap<QString, QToolButton*> m_evTorlesek;
    postings::JogcimLinkek m_linkek;
    postings::JogcimSzerkAllapot m_allapot;
    QList<postings::JogcimAfakulcs> m_afakulcsok;
    int m_buildNo = 0;
    bool m_rejtett = false;
    bool m_valtozott = false;
    bool m_betoltes = false;
    bool m_loaded = false;
};

// Opens the title editor modally after its right and single-instance checks; the saved
// title's id, 0 when nothing was saved. A new title copies masolandoId when it is not 0.
int JogcimSzerkesztes(QWidget* parent,
                      const QString& hivoForm,
                      int modositandoId,
                      int masolandoId,
                      const QString& hivoIrany = QString(),
                      RegisterRows* rows = nullptr);

// Registers the editor as the line dialog's new-title editor.
void registerJogcimSzerkeszto();
