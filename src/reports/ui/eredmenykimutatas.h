#pragma once

#include "eredmeny.h"
#include "kimutatasablak.h"

#include <memory>

namespace Ui {
class TEredmenykimutatasForm;
}

using EredmenySorok = TypedRowModel<reports::EredmenySor>;

// "Eredménykimutatás": one year's income, expense, monthly and cumulative result month by
// month, with their totals; the year is its only criterion, chosen in the window.
class TEredmenykimutatasForm : public KimutatasAblak
{
    Q_OBJECT
public:
    static inline const QString FormNev = QStringLiteral("EredmenykimutatasForm");

    explicit TEredmenykimutatasForm(QWidget* parent = nullptr);
    ~TEredmenykimutatasForm() override;

    // The year choice from the postings' years, the newest chosen; nothing is built yet.
    void Init() { evekBetoltese(); }

    using KimutatasAblak::ev;
    const reports::EredmenyOsszesen& osszesen() const { return m_osszesen; }
    EredmenySorok* sorok() const { return m_rows; }

protected:
    void FormShow() override;
    void GenerateQuery() override;
    std::unique_ptr<QDialog> nyomtatasAblak() override;
    core::ExportOsszeg exportOsszesen(const QString& field) override;
    QString exportFajlnev() override;
    void sikertelenEpites() override;

private:
    void showFooter();

    std::unique_ptr<Ui::TEredmenykimutatasForm> m_ui;
    EredmenySorok* m_rows;
    reports::EredmenyOsszesen m_osszesen;
};
