#pragma once

#include "kimutatasablak.h"
#include "partnerforglistarules.h"

#include <memory>

namespace Ui {
class TPartnerForgListaForm;
}

using PartnerForgSorok = TypedRowModel<reports::PartnerForgSor>;

// "Partnerforgalom - kimenő számlák" and "... - bejövő számlák": per partner the sums of the
// invoices of the type that the filter selects and the partner's open amount, the totals of
// the listed partners, a partner's invoices in the invoice register (Enter) and the
// partner's sheet (Ctrl+P).
class TPartnerForgListaForm : public KimutatasAblak
{
    Q_OBJECT
public:
    using Kriteriumok = reports::PartnerForgKriteriumok;
    static inline const QString FormNev = QStringLiteral("PartnerForgListaForm");

    // The criteria take the invoice type.
    TPartnerForgListaForm(Kriteriumok& criteria, QWidget* parent, const QString& SzamlaTipus);
    ~TPartnerForgListaForm() override;

    // The session's invoice period into the fulfilment dates, or the issue dates when the
    // setting "Számla szűrés felajánlott dátum" says so.
    void InduloElsoalaphelyzet();

    QString TartozasFelirat;
    const reports::PartnerForgLekerdezes& epites() const { return m_epites; }
    const reports::PartnerForgOsszesen& osszesen() const { return m_osszesen; }
    PartnerForgSorok* sorok() const { return m_rows; }

protected:
    void FormShow() override;
    void GenerateQuery() override;
    void Megtekintes() override;
    void PartnerAdatlap() override;
    std::unique_ptr<QDialog> nyomtatasAblak() override;
    QString exportFajlnev() override;
    void sikertelenEpites() override;

private:
    void sorokOlvasva();
    void lablec();
    const reports::PartnerForgSor* aktualis() const;

    Kriteriumok& m_criteria;
    std::unique_ptr<Ui::TPartnerForgListaForm> m_ui;
    PartnerForgSorok* m_rows;
    StreamedRows<reports::PartnerForgSor>* m_stream;
    reports::PartnerForgLekerdezes m_epites;
    Kriteriumok m_epitesKriteriumai;
    reports::PartnerForgOsszesen m_osszesen;
};
