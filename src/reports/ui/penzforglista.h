#pragma once

#include "kimutatasablak.h"
#include "penzforgalom.h"

#include <memory>

namespace Ui {
class TPenzforgListaForm;
}

class QComboBox;
class QLabel;

using PenzforgSorok = TypedRowModel<reports::PenzforgSor>;

// "Pénzforgalmi lista": the postings of the chosen money places with the running balance,
// the period's opening and closing balance when only the dates restrict it, the posting
// behind a row (Enter), the partner's sheet (Ctrl+P) and the moves within a day
// (Ctrl+PgUp, Ctrl+PgDn). The rows stream in; the count, the sums and the opening balance
// come beside them in their snapshot.
class TPenzforgListaForm : public KimutatasAblak
{
    Q_OBJECT
public:
    using Kriteriumok = reports::PenzforgKriteriumok;
    static inline const QString FormNev = QStringLiteral("PenzforgListaForm");

    explicit TPenzforgListaForm(Kriteriumok& criteria, QWidget* parent = nullptr);
    ~TPenzforgListaForm() override;

    // The filter's dates from the session's posting period.
    void InduloElsoalaphelyzet();

    // The last build: its place, whether only the dates restricted it, its totals.
    const reports::PenzHely& hely() const { return m_hely; }
    bool CsakDatumSzures() const { return m_epites.CsakDatumSzures; }
    const reports::PenzforgOsszesen& osszesen() const { return m_osszesen; }
    PenzforgSorok* sorok() const { return m_rows; }
    // Every row in the grid's order, read to the end.
    QList<reports::PenzforgSor> sorokSorrendben();
    // A row's balance and whether it is painted as a cash desk's negative balance.
    common::Money egyenleg(const reports::PenzforgSor& s) const { return reports::CALCEGYENLEG(s, m_osszesen); }
    bool negativPenztar(const reports::PenzforgSor& s) const;

    void NaponBeluliAtrendezesMeghivasa(const QString& direction);

protected:
    void FormShow() override;
    void GenerateQuery() override;
    void SzuresKikapcsolasa() override;
    void Megtekintes() override;
    void PartnerAdatlap() override;
    std::unique_ptr<QDialog> nyomtatasAblak() override;
    core::ExportTabla exportTabla() override;
    core::ExportOsszeg exportOsszesen(const QString& field) override;
    QString exportFajlnev() override;
    void sikertelenEpites() override;

private:
    void osszesenOlvasva(const reports::PenzforgOsszesen& o);
    void helyValtozas();
    const reports::PenzforgSor* aktualis() const;

    Kriteriumok& m_criteria;
    std::unique_ptr<Ui::TPenzforgListaForm> m_ui;
    PenzforgSorok* m_rows;
    StreamedRows<reports::PenzforgSor>* m_stream;
    QList<reports::PenzHely> m_helyek;
    reports::PenzHely m_hely;
    reports::PenzforgEpites m_epites;
    reports::PenzforgOsszesen m_osszesen;
    QComboBox* m_helyCombo = nullptr;
    QLabel* m_nyitoCimke = nullptr;
    QLabel* m_nyito = nullptr;
    QLabel* m_zaroCimke = nullptr;
    QLabel* m_zaro = nullptr;
};
