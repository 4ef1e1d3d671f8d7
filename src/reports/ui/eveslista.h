#pragma once

#include "evesosszesito.h"
#include "kimutatasablak.h"

#include <memory>

namespace Ui {
class TEvesListaForm;
}

class QCheckBox;

using EvesSorok = TypedRowModel<reports::EvesSor>;

// "Éves összesítő lista": the fourteen money columns of one year's postings month by month,
// with the column totals in the footer and, for an unfiltered list on request, the yearly
// opening and closing rows. The year is chosen in the window; there is no search.
class TEvesListaForm : public KimutatasAblak
{
    Q_OBJECT
public:
    using Kriteriumok = reports::EvesListaKriteriumok;
    static inline const QString FormNev = QStringLiteral("EvesListaForm");

    explicit TEvesListaForm(Kriteriumok& criteria, QWidget* parent = nullptr);
    ~TEvesListaForm() override;

    // The year choice from the postings' years, the newest chosen; nothing is built yet.
    void Init() { evekBetoltese(); }

    using KimutatasAblak::ev;
    const reports::EvesLista& lista() const { return m_lista; }
    EvesSorok* sorok() const { return m_rows; }

protected:
    void FormShow() override;
    void GenerateQuery() override;
    std::unique_ptr<QDialog> nyomtatasAblak() override;
    core::ExportTabla exportTabla() override;
    QString exportFajlnev() override;
    void sikertelenEpites() override;

private:
    void showFooter();
    void NyitoZaroClick();

    Kriteriumok& m_criteria;
    std::unique_ptr<Ui::TEvesListaForm> m_ui;
    EvesSorok* m_rows;
    reports::EvesLista m_lista;
    QCheckBox* m_nyitoZaro = nullptr;
};
