#pragma once

#include "kimutatasablak.h"
#include "kontirsoroslistarules.h"
#include "konyvelesszures.h"

#include <memory>

namespace Ui {
class TKontirsoroslistaForm;
}

using KontirSorok = TypedRowModel<reports::KontirSor>;

// "Kontírsorok listája": the account-assignment lines that the posting filter lets through,
// with their posting's data and the names of their codes, the totals signed by direction
// under the grid, the posting behind a line (Enter) and the partner's sheet (Ctrl+P). The
// rows stream in; the count and the totals come beside them in their snapshot.
class TKontirsoroslistaForm : public KimutatasAblak
{
    Q_OBJECT
public:
    using Kriteriumok = postings::PostingCriteria;
    static inline const QString FormNev = QStringLiteral("KontirsoroslistaForm");

    explicit TKontirsoroslistaForm(Kriteriumok& criteria, QWidget* parent = nullptr);
    ~TKontirsoroslistaForm() override;

    // The posting filter's dates from the session's posting period (the main window's opener).
    void InduloElsoalaphelyzet();

    // The last build and its totals (the footer, the print and the export read these).
    const reports::KontirsorLekerdezes& epites() const { return m_epites; }
    const reports::KontirOsszesen& osszesen() const { return m_osszesen; }
    KontirSorok* sorok() const { return m_rows; }
    // Every row in the grid's order, read to the end.
    QList<reports::KontirSor> sorokSorrendben();

protected:
    void FormShow() override;
    void GenerateQuery() override;
    void Megtekintes() override;
    void PartnerAdatlap() override;
    std::unique_ptr<QDialog> nyomtatasAblak() override;
    core::ExportOsszeg exportOsszesen(const QString& field) override;
    QString exportFajlnev() override;
    void sikertelenEpites() override;

private:
    void osszesenOlvasva(const reports::KontirOsszesen& o);
    const reports::KontirSor* aktualis() const;

    Kriteriumok& m_criteria;
    std::unique_ptr<Ui::TKontirsoroslistaForm> m_ui;
    KontirSorok* m_rows;
    StreamedRows<reports::KontirSor>* m_stream;
    reports::KontirsorLekerdezes m_epites;
    reports::KontirOsszesen m_osszesen;
    bool m_vtsz = false;
};
