#pragma once

#include "editordialog.h"
#include "jogcimekszerkrules.h"

#include <QMap>

#include <memory>
#include <optional>

class QLineEdit;
class QToolButton;

namespace Ui {
class TJogcimekszerkForm;
}

// The rows a register hands the title editor for "Előző" and "Következő".
class JogcimLepteto
{
public:
    virtual ~JogcimLepteto() = default;
    // Moves to the previous or next row; its title's id, or nothing at either end.
    virtual std::optional<int> elozo() = 0;
    virtual std::optional<int> kovetkezo() = 0;
};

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
    void setLepteto(JogcimLepteto* lepteto) { m_lepteto = lepteto; }

    void Adatokbetoltese();
    bool Adatmentes() override;
    void Abevsortalloz(const QString& year, const QString& keresoSzoveg);
    void ClearBtnEljaras(const QString& year);
    void ElozoBtnClick() { lepes(false); }
    void KovetkezoBtnClick() { lepes(true); }
    // The eÁFA standard tax code of the title's 2026 return lines (the hidden test button).
    QString EAFAKod2026() const;
    void reject() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    void lepes(bool kovetkezo);
    bool ValtozasEllenor();

    std::unique_ptr<Ui::TJogcimekszerkForm> m_ui;
    QAction* ActElozo;
    QAction* ActKovetkezo;
    JogcimLepteto* m_lepteto = nullptr;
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
                      JogcimLepteto* lepteto = nullptr);

// Registers the editor as the line dialog's new-title editor.
void registerJogcimSzerkeszto();
