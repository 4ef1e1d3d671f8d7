#pragma once

#include "abevelonezetsorok.h"
#include "abevidoszakrules.h"
#include "kimutatasablak.h"

#include <functional>
#include <memory>

namespace Ui {
class TAbevElonezetForm;
}

class QComboBox;
class QMenu;

using AbevSorok = TypedRowModel<taxreturns::AbevSor>;

// The return export window of a computed return ("Á": the form-filling program, "E":
// eÁFA), opened over the analytics window: it gets the window's header caption and the
// period; its writers read tempabev and tempabevgyujto on the company connection. Until
// the export window registers itself, "Bevallás" stays disabled.
struct AbevFeladasKeres
{
    QString FeladasMod;
    QString felirat;
    taxreturns::AbevIdoszak idoszak;
};
using AbevFeladasMegnyito = std::function<void(QWidget* parent, const AbevFeladasKeres& keres)>;
void setAbevFeladasMegnyito(AbevFeladasMegnyito f);
const AbevFeladasMegnyito& abevFeladasMegnyito();

// "ÁFA analitika": computes the return of the chosen period when it opens, offers the
// refund, records the period and what it carries, and shows the lines in thousand
// forints; from it the user prints, saves the lines to a spreadsheet and exports the return.
// The engine's two tables live exactly as long as the window.
class TAbevElonezetForm : public KimutatasAblak
{
    Q_OBJECT
public:
    static inline const QString FormNev = QStringLiteral("AbevElonezetForm");

    explicit TAbevElonezetForm(const taxreturns::AbevIdoszak& idoszak, QWidget* parent = nullptr);
    ~TAbevElonezetForm() override;

    // The header caption "ÁFA analitika (2024.01.01. - 2024.01.31.)".
    const QString& felirat() const { return m_felirat; }
    // The claim carried to the next period, thousand forints (0 once claimed back).
    int eredmeny() const { return m_eredmeny; }
    AbevSorok* sorok() const { return m_rows; }

    // The engine under the progress window, the refund offer and the period record, once;
    // false when the return could not be computed (the error was shown and nothing is
    // left): the window then shows nothing.
    bool BevallasKeszites();
    void AbevFeladasFormMeghivas(const QString& mod);

protected:
    void FormShow() override;
    void GenerateQuery() override;
    void ListaNyomtatas() override;
    core::ExportTabla exportTabla() override;
    QString exportFajlnev() override;
    void sikertelenEpites() override;
    void done(int result) override;

private:
    void ComboNezetChange();
    void FeladasActExecute();
    void nyomtatas(bool reszletes);

    std::unique_ptr<Ui::TAbevElonezetForm> m_ui;
    AbevSorok* m_rows;
    taxreturns::AbevIdoszak m_idoszak;
    QString m_felirat;
    int m_eredmeny = 0;
    bool m_inicializalas = false;
    bool m_tablak = false; // the engine's tables are on the connection
    bool m_futott = false;
    QComboBox* m_nezet = nullptr;
    QMenu* m_nyomtatasMenu = nullptr;
    QMenu* m_bevallasMenu = nullptr;
};

namespace taxreturns {

// The analytics window over the period, modal; what AFAKimutatasMeghiv opens.
void AbevElonezetMegnyitas(QWidget* parent, const AbevIdoszak& idoszak);

} // namespace taxreturns
