#pragma once

#include "browse.h"
#include "kimutatasexcel.h"
#include "konyvelesnyilv.h"
#include "registerdialog.h"
#include "streamedrows.h"

#include <functional>
#include <memory>

namespace Ui {
class TKonyvelesnyilvForm;
}

class QCheckBox;
class QLabel;
class QMenu;

using PostingRegisterModel = TypedRowModel<postings::PostingRegisterRow>;

// The posting register "Stelvarodnik áttekintése": the postings that pass the criteria of
// the posting filter, which the opener owns, with the fourteen money columns, their totals
// in the footer and, for a whole year, the yearly opening and closing rows. One aggregate
// beside the rows gives the count, the footer and the yearly rows when it is read; the rows
// stream in on a read connection of the register's own, the last ones first. Sort and
// search run in memory; they, the printouts and the export wait for the whole list.
class TKonyvelesnyilvForm : public RegisterDialog
{
    Q_OBJECT
public:
    explicit TKonyvelesnyilvForm(postings::PostingCriteria& criteria, QWidget* parent = nullptr);
    ~TKonyvelesnyilvForm() override;

    // The printouts plug in here; F9 stays off until one did. Each makes its print dialog
    // from the register with its whole list read (rows(), state(), szuresLeiras()).
    using Nyomtatas = std::function<std::unique_ptr<QDialog>(TKonyvelesnyilvForm& nyilvantartas)>;
    static void setNyomtatas(Nyomtatas stelvarodnik, Nyomtatas tetelLista);

    // Sets the filter's posting dates to the session's period (the main window's opener).
    void InduloElsoalaphelyzet();
    // Rebuilds the list; Frissites keeps the place on FrissitesUtaniKey.
    void GenerateQuery();
    void Frissites();

    // The whole list in its shown order (read to its end first), the period and the state
    // of the filter, and its description lines as the printed list shows them.
    QList<postings::PostingRegisterRow> rows();
    postings::PostingRegisterState state() const;
    const QStringList& szuresLeiras() const { return m_selection.leiras; }
    // The footer's sums (the yearly rows counted in).
    std::array<common::Money, postings::MoneyColumnCount> osszesen() const { return m_head.footer(); }
    // Every row and the totals are in.
    bool teljesLista() const { return m_stream->done(); }
    PostingRegisterModel* registerRows() const { return m_rows; }
    // The list as Alt+X writes it: the visible columns in grid order, one-line titles, the
    // yearly rows without their numbers, totals under the money columns.
    core::ExportTabla exportTabla();
    // The current row, null on an empty list.
    const postings::PostingRegisterRow* currentRow() const;

    postings::PostingCriteria& criteria() { return m_criteria; }
    qint64 FrissitesUtaniKey = 0;
    bool CsakDatumSzures = true;

protected:
    void FormShow() override;
    void done(int result) override;
    bool rowsComplete() override;

private:
    void buildTopStrip();
    void completeRows();
    void headRead(const postings::RegisterHead& head);
    void rowsRead();
    void placeYearlyRows();
    void lostWhileReading();
    void showFooter();
    void positionAfterRebuild();
    bool rowAction(const QString& right);
    void KiallitMeghiv(int editId, int copyId);
    void UjTetel();
    void Modositas();
    void Masolas();
    void Torles();
    void Szures();
    void SzuresKikapcsolas();
    void NaponBeluliAtrendezesMeghivasa(const QString& direction);
    void PartnerAdatlap();
    void NyomtatasMeghivas(bool hivatalos);
    void NyitoZaroClick();
    void ExcelbeMentes();

    postings::PostingCriteria& m_criteria;
    std::unique_ptr<Ui::TKonyvelesnyilvForm> m_ui;
    PostingRegisterModel* m_rows;
    StreamedRows<postings::PostingRegisterRow>* m_stream;
    postings::PostingSelection m_selection;
    postings::RegisterHead m_head;
    bool m_reversed = true;
    bool m_headRead = false;
    bool m_rowsIn = false;
    bool m_topPlaced = false;
    bool m_bottomPlaced = false;
    QLabel* m_headerLabel = nullptr;
    QLabel* m_sortCaption = nullptr;
    QLabel* m_filterMark = nullptr;
    QLabel* m_filterOff = nullptr;
    QCheckBox* m_nyitoZaro = nullptr;
    QMenu* m_gridMenu = nullptr;
    QMenu* m_egyebMenu = nullptr;
    QMenu* m_printMenu = nullptr;
};

// The openers. Each makes a fresh filter, presets it and shows the register modally; the
// title register, the partner register and the VAT pre-check use the presets below.
namespace postings {
void presetJogcim(PostingCriteria& c, const QString& jogcimNeve);
void presetPartner(PostingCriteria& c, int partnerId, const QString& szlanev);
void presetAfaElokeszites(PostingCriteria& c, const QDate& afaesedTol, const QDate& afaesedIg);
} // namespace postings
// Checks KONYVELES_BELEP and that no register is open, then shows it over the preset filter.
void KonyvelesnyilvMegnyitas(QWidget* parent, const std::function<void(postings::PostingCriteria&)>& preset);
// Registers launchers::KonyvelesAttekintes: the session's period, and the filter first
// when the setting "Kimutatások előtt mindig legyen szűrés" asks for it.
void registerKonyvelesAttekintes();
