#pragma once

#include "abevidoszakrules.h"
#include "editordialog.h"

#include <memory>

class QMenu;
class QPoint;

namespace Ui {
class TAbevFeladasForm;
}

// "Adatok feladása ÁNYK programba" / "Adatok feladása eÁFA rendszerbe": hands a computed
// VAT return over to the tax authority, as the form-filler's import file (and starts the
// form-filler on it) or as the eÁFA analytics package with its digest.
//
// The VAT analytics window opens it with AbevFeladasFormMeghivas once the right
// "AFABEVALLAS_FELADAS" is checked, while the return it computed (tempabev and
// tempabevgyujto) is still on the company connection: for the year 2026 with "Á" from
// "Adatok feladása ÁNYK programba" or "E" from "Adatok feladása eÁFA rendszerbe", for any
// other year with "Á" at once.
class TAbevFeladasForm : public EditorDialog
{
    Q_OBJECT
public:
    TAbevFeladasForm(const taxreturns::AbevIdoszak& idoszak, const QString& FeladasMod, QWidget* parent = nullptr);
    ~TAbevFeladasForm() override;

    // "Á" or "E"; set before the window is shown.
    QString FeladasMod;
    // eÁFA mode: the user has entered the digest field since the package was written.
    bool HashMezoBelepve = false;

    QString GetImportFileExtension() const;
    bool EllenorzesOk();
    // Every way of closing: in eÁFA mode a digest not yet looked at keeps the window open.
    void done(int result) override;

protected:
    void FormShow() override;
    // RendbenActExecute: the checks, the settings, the writer and what follows it.
    bool Adatmentes() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Utvonalkijelzes(bool tallozasUtan);
    void TallozBtnClick();
    void Talloz2BtnClick();
    void BeallBtnClick();
    void BeallitasokMentese();
    bool ANYKImportFajlElkeszitese();
    bool EAFAImportFajlElkeszitese();
    void digestMutatasa(const QString& hash);

    std::unique_ptr<Ui::TAbevFeladasForm> m_ui;
    taxreturns::AbevIdoszak m_idoszak;
    // The file dialog's state: its folder and the file name it proposes.
    QString m_mappa;
    QString m_fajlnev;
    QString m_kiterjesztes;
};

// Opens the export window modally on the computed return of the period and returns when
// it has closed. FeladasMod: "Á" or "E". Nothing opens when the return has no rows
// (vanSor false) or the user lacks "AFABEVALLAS_FELADAS".
void AbevFeladasFormMeghivas(QWidget* parent,
                             const taxreturns::AbevIdoszak& idoszak,
                             const QString& FeladasMod,
                             bool vanSor = true);

// The VAT analytics window's "Bevallás" (Alt+B): for the 2026 return the menu of
// "Adatok feladása ÁNYK programba" and "Adatok feladása eÁFA rendszerbe" opens at pos, for
// any other year the form-filler's export opens at once.
void AbevFeladasBevallas(QWidget* parent, const QPoint& pos, const taxreturns::AbevIdoszak& idoszak, bool vanSor);
// The menu itself, for the window that shows it (its entries run AbevFeladasFormMeghivas).
QMenu* AbevFeladasBevallasMenu(QWidget* parent, const taxreturns::AbevIdoszak& idoszak, bool vanSor);
