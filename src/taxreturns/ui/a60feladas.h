#pragma once

#include "a60feladasrules.h"
#include "editordialog.h"

#include <memory>

namespace Ui {
class Ta60feladasForm;
}

// "Adatok feladása ÁNYK programba" of the A60 statement: the import file of the statement
// the preview window shows (tempa60nyilv), the clerk and the telephone kept with the
// company, and on request the form-filling program started on the file written.
class Ta60feladasForm : public EditorDialog
{
    Q_OBJECT
public:
    // What the preview window and the period dialog tell: the preview's caption, the
    // period, the year and the frequency's place in the period dialog's list.
    struct Nyilatkozat
    {
        QString ablakFelirat;
        QDate IdoszakTol;
        QDate IdoszakIg;
        QString ev;
        int gyakorisag = -1;
    };
    explicit Ta60feladasForm(Nyilatkozat nyilatkozat, QWidget* parent = nullptr);
    ~Ta60feladasForm() override;

    // The save dialog's extension, upper-cased.
    QString GetImportFileExtension() const { return QStringLiteral("XML"); }
    bool EllenorzesOk();
    bool ImportFajlElkeszitese();

protected:
    void FormShow() override;
    // RendbenActExecute: the checks, the settings, the file and the start of the program.
    bool Adatmentes() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TallozBtnClick();
    void Talloz2BtnClick();

    std::unique_ptr<Ui::Ta60feladasForm> m_ui;
    Nyilatkozat m_nyilatkozat;
    QString m_cegnev;
    // The save dialog's folder and the name it proposes.
    QString m_mappa;
    QString m_fajlnev;
};
