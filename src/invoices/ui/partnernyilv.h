#pragma once

#include "editorsteps.h"
#include "partnernyilvrules.h"
#include "partnerszerkrules.h"
#include "registerdialog.h"
#include "streamedrows.h"

#include <memory>

class QMenu;

namespace Ui {
class TPartnernyilvForm;
}

// The partner register, and the picker of one partner for the entry windows. The rows
// stream in; the count comes when it is read.
class TPartnernyilvForm : public RegisterDialog, public RegisterRows
{
    Q_OBJECT
public:
    explicit TPartnernyilvForm(invoices::PartnerSzures& szures, QWidget* parent = nullptr);
    ~TPartnernyilvForm() override;

    // -1: the register; 0 or more: the picker, positioned on that partner when above 0.
    int KivalasztandoID = -1;
    QString KeresoSzoveg;
    QString KeresettNev;
    // The picker's answer.
    int UgyfelQID = 0;
    QString UgyfelQSZLANEV;

    TypedRowModel<invoices::PartnerSor>* const UgyfelQ;

    void GenerateQuery(int positionId);
    void Frissites();
    void UjAction();
    void ModositAct();
    void MasolasAct();
    void TorlesAct();
    void ToroltAct();
    void TomegesTorles();
    void ToroltVisszaAct();
    void TomegesVissza();
    void SzuresAct();
    void SzuresKiAct();
    void EgyebAct();
    void NyomtatasAct();
    // The partner import: "U" new partners, "M" the update of existing ones.
    void PartnerImportMeghivas(QChar mode);
    // The partner's invoices of the type ("K", "B") and its postings, each register preset on it.
    void SzamlakMegtekintesePro(const QString& tipus);
    void KonyvelesekMegtekintese();
    // The list into a spreadsheet, with the partners' notes when asked.
    void ExcelExport(bool megjegyzessel);

    std::optional<int> previous() override;
    std::optional<int> next() override;

protected:
    void FormShow() override;
    bool rowsComplete() override { return m_stream->complete(); }
    void done(int result) override;

private:
    void readList();
    void showCount();
    bool pickerMode() const { return KivalasztandoID >= 0; }
    void openEditor(int modify, int copy);
    void updateHiddenActions();

    invoices::PartnerSzures& m_szures;
    std::unique_ptr<Ui::TPartnernyilvForm> m_ui;
    StreamedRows<invoices::PartnerSor>* m_stream;
    int m_positionId = 0;
    int m_count = -1; // not read yet
    QMenu* m_torlesMenu;
    QMenu* m_egyebMenu;
    QMenu* m_excelMenu;
};

// Registers the register under "Partnerek" and as the partner picker.
void registerPartnerRegister();
