#pragma once

#include "kimutatasablak.h"
#include "osszesitolistarules.h"

#include <memory>

namespace Ui {
class TOsszesitolistaForm;
}

using OsszesitoSorok = TypedRowModel<reports::OsszesitoSor>;

// "Jogcím szerinti összesítő lista" and "Csoport szerinti összesítő lista": the sums of the
// account-assignment lines by posting title or by group, their totals under the grid, and
// from a row the lines it sums (Enter).
class TOsszesitolistaForm : public KimutatasAblak
{
    Q_OBJECT
public:
    using Kriteriumok = reports::OsszesitoKriteriumok;
    static inline const QString FormNev = QStringLiteral("OsszesitolistaForm");

    TOsszesitolistaForm(Kriteriumok& criteria, QWidget* parent, reports::OsszesitoMod KimutatasMod);
    ~TOsszesitolistaForm() override;

    // The filter's dates from the session's posting period.
    void InduloElsoalaphelyzet();

    const reports::OsszesitoMod KimutatasMod;
    const reports::OsszesitoLekerdezes& epites() const { return m_epites; }
    const reports::OsszesitoOsszesen& osszesen() const { return m_osszesen; }
    OsszesitoSorok* sorok() const { return m_rows; }
    // The criteria of the line list a row opens, from the last build's criteria.
    postings::PostingCriteria lebontas(const reports::OsszesitoSor& row);

protected:
    void FormShow() override;
    void GenerateQuery() override;
    void Megtekintes() override;
    std::unique_ptr<QDialog> nyomtatasAblak() override;
    core::ExportOsszeg exportOsszesen(const QString& field) override;
    QString exportFajlnev() override;
    void sikertelenEpites() override;

private:
    void sorokOlvasva();
    const reports::OsszesitoSor* aktualis() const;

    Kriteriumok& m_criteria;
    std::unique_ptr<Ui::TOsszesitolistaForm> m_ui;
    OsszesitoSorok* m_rows;
    StreamedRows<reports::OsszesitoSor>* m_stream;
    reports::OsszesitoLekerdezes m_epites;
    Kriteriumok m_epitesKriteriumai;
    reports::OsszesitoOsszesen m_osszesen;
    bool m_elsoEpites = true;
};
