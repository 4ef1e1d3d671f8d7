#pragma once

#include "abevsortallozrules.h"
#include "basedialog.h"

#include <memory>

class QAction;
class QStandardItemModel;

namespace Ui {
class TAbevsorTallozForm;
}

// The return-line picker: the lines of one return year that suit a title's VAT rate and
// direction, with the special cases of the current line below the grid.
class TAbevsorTallozForm : public BaseDialog
{
    Q_OBJECT
public:
    explicit TAbevsorTallozForm(QWidget* parent = nullptr);
    ~TAbevsorTallozForm() override;

    // Set by the opener before the window is shown.
    QString AbevVerzio;
    QString KeresoSzoveg;
    QString KulcsSzoveg;
    int AfakulcsID = 0;
    QString Irany;
    // In: the year's current choice; out, after OK: the chosen line and second line.
    int ValasztottAbevsorID = 0;
    int ValasztottAbevsorIDExtra = 0;

    void GenerateQuery();
    bool EllenorzesOk();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SzuresKiActExecute();
    void KivalasztActExecute();
    void sorValtas();
    void position(int id);
    int currentRow() const;
    int esetId() const;
    void startSearch(const QString& text);
    void search(const QString& text);
    void setSearching(bool on);

    std::unique_ptr<Ui::TAbevsorTallozForm> m_ui;
    QStandardItemModel* m_model;
    QAction* KivalasztAct;
    QAction* MegseAct;
    QAction* SzuresKiAct;
    QString SzuroKulcs;
    int KulcsNavCaseID = 0;
    int AktualisSorID = 0;
    QList<taxreturns::AbevsorSor> m_sorok;
    QList<taxreturns::SpecialisEset> m_esetek;
};

// Registers the picker and the eÁFA code with the title editor.
void registerAbevsorTalloz();
