#pragma once

#include "excelmentes.h"
#include "kimutatas.h"
#include "registerdialog.h"
#include "rights.h"
#include "singleinstance.h"
#include "streamedrows.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;

// The list window that every report stands on (the cash flow, the annual summary, the
// lines, the summaries, the income statement, the partner turnover, and the VAT lists
// after them). It is a RegisterDialog over the report's typed rows with what the lists
// share, once:
//  - the keys: F4 "Szűrés", Shift+F4 "Szűrés kikapcsolása", F5 "Frissítés", F9 "Lista
//    nyomtatása", Alt+X "Excelbe ment", Esc "Bezárás", Home and End, and as a report asks
//    Enter "Megtekintés", Ctrl+P "Partner adatlapjának megtekintése", F12 "Egyéb"; Enter,
//    Ctrl+P, F9 and Alt+X do nothing on an empty list;
//  - the header caption, "( Szűrt lista! )" with its hint "Szűrőfeltételek:" and the link
//    "Szűrés kikapcsolása" exactly when the last build was filtered, "Sorrend:" with the
//    sort caption and its menu;
//  - title clicks that sort in memory (ascending, then reversing; a stable sort without the
//    rebuild's tie-breaks, which the report's statement applies at the next rebuild), the
//    incremental search (a blank does not start it, "ő" does), the current-row colour, the
//    column layout under the report's key, the window size;
//  - the rebuild: the wait cursor, the marker hidden, the report's GenerateQuery, then the
//    row of PozicionalandoID (F5 keeps the current row; the first row when it is gone);
//  - a failed build (a refused statement, a lost connection): one message through the
//    core's recovery, an empty list, zero totals (sikertelenEpites); F5 tries again;
//  - the print through the report's print dialog (RegisterDialog::printList) and the export
//    through the export layer, both under the report's print right, both over every row.
//
// A report is its .ui (caption, size, its own actions), its rules (statement, rows,
// totals) and this:
//
//     TValamiListaForm::TValamiListaForm(Kriteriumok& c, QWidget* parent)
//         : KimutatasAblak(u"ValamiListaForm"_s, u"ValamiGrid"_s, makeRows(), u"Valami lista"_s, parent)
//     {
//         m_ui->setupUi(this);
//         keret({u"Valami lista"_s, u"VALAMI_LISTANYOMTATAS"_s, u"ValamiNyomtForm"_s, 952});
//         szuro<TValamiSzuresForm>(m_criteria);
//         m_stream = new StreamedRows<Sor>(m_rows, readSor, this);
//         setStream(m_stream); // or read synchronously in GenerateQuery through olvasas()
//     }
//     void TValamiListaForm::GenerateQuery()
//     {
//         const Epites e = ValamiLekerdezes(m_criteria, browse()->RendezesMezo, browse()->RendezesIrany);
//         szuresJelzes(e.szurt, e.leiras);
//         m_stream->setTotals<Osszesen>(...);
//         m_stream->start(dataModule().mainName(), u"_Valami"_s, e.rowsSql, e.values);
//     }
//
// and its launcher: reports::KimutatasInditas<TValamiListaForm, TValamiSzuresForm>(parent, right, start).
class KimutatasAblak : public RegisterDialog
{
    Q_OBJECT
public:
    ~KimutatasAblak() override;

    // The rebuild that returns to PozicionalandoID (0: the first row).
    void Frissites();
    int PozicionalandoID = 0;

    // What the last build showed; the prints and the export read these, never the filter.
    const QStringList& SzuresLeiras() const { return m_leiras; }
    bool szurt() const { return m_szurt; }
    // Every row and the totals are in.
    bool teljesLista() const;
    // The window's action of that object name (SzuresAct, SzuresKiAct, FrissitesAct,
    // NyomtatasAct, ExcelAct, BezarasAct, MegtekintAct, PartnerAct, EgyebAct), or null.
    QAction* action(const QString& name) const;

protected:
    struct Jellemzok
    {
        QString cim;           // the header caption
        QString jog;           // the right of the print and the export
        QString nyomtatoAblak; // the print dialog's form name
        int minimumSzelesseg = 0;
        bool szures = true;  // F4, Shift+F4 and the marker
        bool kereses = true; // the incremental search
        bool megtekintes = false;
        bool partner = false;
        bool egyeb = false;
        bool pozicio = true;   // F5 returns to the current row; else to the first
        bool frissites = true; // F5
        bool rendezes = true;  // title clicks, "Sorrend:" and its caption with the sort menu
    };

    KimutatasAblak(
        const QString& formName, const QString& gridName, BrowseRows* rows, const QString& layoutKey, QWidget* parent);
    // After the form is set up: the strips, the actions and the panel.
    void keret(const Jellemzok& j);

    // The report's part.
    virtual void GenerateQuery() = 0;
    // The report's filter, after the form is set up: F4 opens Szuro (a dialog over the
    // criteria), Shift+F4 runs the criteria's SzuresTorlese; the criteria outlive the window.
    template <class Szuro, class Kriteriumok>
    void szuro(Kriteriumok& criteria)
    {
        m_szuroAblak = [this, &criteria] {
            Szuro f(criteria, this);
            return f.exec() == QDialog::Accepted;
        };
        m_szuresTorlese = [&criteria] { criteria.SzuresTorlese(); };
    }
    // F4: the filter dialog over the criteria; true when it closed with OK.
    virtual bool SzuresAblak() { return m_szuroAblak && m_szuroAblak(); }
    // Shift+F4 and the link: the criteria to their defaults, then a rebuild from the first row.
    virtual void SzuresKikapcsolasa();
    virtual void SzuresTorlese()
    {
        if (m_szuresTorlese) {
            m_szuresTorlese();
        }
    }
    virtual void Megtekintes() {}
    virtual void PartnerAdatlap() {}
    virtual std::unique_ptr<QDialog> nyomtatasAblak() { return nullptr; }
    // F9: the report's print dialog through printList; a list with more prints than one
    // offers them here.
    virtual void ListaNyomtatas();
    // The grid's visible columns in their order, one-line titles, the rows in grid order,
    // and the bold totals row, each cell by exportOsszesen of its field.
    virtual core::ExportTabla exportTabla();
    // A column's cell in the export's totals row: by default "=SUM(" under a money column
    // and nothing under the others; a report gives its own totals as values (Ertek), or an
    // empty cell (Ures).
    virtual core::ExportOsszeg exportOsszesen(const QString& field);
    virtual QString exportFajlnev() = 0;
    // After a failed build: the report's totals to zero, its count to 0.
    virtual void sikertelenEpites() {}

    // During GenerateQuery.
    void szuresJelzes(bool szurt, const QStringList& leiras);
    void fejlecSzoveg(const QString& text);
    // The rows that come in from a stream: the sorts, the searches, the print and the export
    // read the rest first; a failed reading runs sikertelenEpites.
    void setStream(StreamedRowsBase* stream);
    // The reading of a list that the server sums up (a row per title, group or partner): its
    // first row costs the whole statement, so the rows come at once from one run of it on
    // the main connection, not from a second run after the first rows.
    static StreamedRowsBase::Options osszesitettOlvasas()
    {
        StreamedRowsBase::Options o;
        o.firstRows = 1000000;
        o.connection = db::RowStream::Connection::Shared;
        return o;
    }
    // A read of the rows on the window's thread: a database error goes through the core's
    // recovery (one message) and sikertelenEpites; false then.
    bool olvasas(const std::function<void()>& work);

    // The report's row under the cursor, or null.
    template <class Row>
    const Row* aktualisSor(const TypedRowModel<Row>* rows) const
    {
        const int r = browse()->currentRow();
        return r >= 0 && r < rows->rowCount() ? &rows->rowAt(r) : nullptr;
    }

    // The report's controls in the top strip, after the caption.
    QHBoxLayout* felsoSav() const { return m_felsoSav; }
    // A control of the report (the year, a box): with Enter navigation on, Enter in it
    // moves to the next control and is swallowed.
    void enterNavigacio(QWidget* control);
    // Ctrl+P: the record of the current row's partner in the partner editor, under
    // PARTNER_MEGTEKINT; nothing without a row (null). A row without a partner is warned
    // about when nelkule says so.
    void partnerAdatlapMegnyitas(const int* ugyfelid, bool nelkule = true);
    // exportOsszesen from the report's own totals, as its footer shows them: the value of
    // the field's entry, an empty cell under the other columns.
    static core::ExportOsszeg exportErtekek(const QString& field, const QList<std::pair<QString, QVariant>>& totals);

    // A list by year: "Év kiválasztása:" and its choice (EvCombo) in the top strip; a change
    // of the year rebuilds the list while the choice is enabled (from the first show on).
    void evValasztas();
    // The choice from the postings' years (this year when there are none), the newest chosen;
    // nothing is built yet.
    void evekBetoltese();
    // The year of the last build, else the chosen one.
    int ev() const;
    // In GenerateQuery: the chosen year becomes the list's.
    int epitendoEv();
    // The show of a list by year: sorted by month and built with the choice held still (elotte
    // runs before the build), then the grid in focus.
    void evesMegjelenites(const std::function<void()>& elotte = {});

    // F12's menu "Egyéb funkciók:" and the grid's right-click menu "Tételhez kapcsolódó
    // műveletek:", each with its heading, for the report to fill.
    QMenu* egyebMenu() const { return m_egyebMenu; }
    QMenu* racsMenu() const { return m_racsMenu; }
    const Jellemzok& jellemzok() const { return m_j; }

    void done(int result) override;
    bool rowsComplete() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void epites();
    void szuresClick();
    void frissitesClick();
    void nyomtatasClick();
    void excelClick();
    bool vanSor() const;

    Jellemzok m_j;
    StreamedRowsBase* m_stream = nullptr;
    QStringList m_leiras;
    bool m_szurt = false;
    QHBoxLayout* m_felsoSav = nullptr;
    QLabel* m_fejlec = nullptr;
    QMenu* m_egyebMenu = nullptr;
    QMenu* m_racsMenu = nullptr;
    QList<QObject*> m_enterVezerlok;
    QComboBox* m_evCombo = nullptr;
    int m_listaEv = 0;
    std::function<bool()> m_szuroAblak;
    std::function<void()> m_szuresTorlese;
};

namespace reports {

// A report's launch, after the main window checked the entry right (checked here again
// for any other caller): nothing opens while the list or its filter is open behind (the
// warning names it); the criteria are reset, the list is made and started, and the filter
// shows first unless "Kimutatások előtt mindig legyen szűrés" is "0", the list only after
// its OK. Lista has Kriteriumok, FormNev and a constructor (Kriteriumok&, QWidget*, args...)
// (args: what the launcher gives the list, as the summary list its mode); Szuro has FormNev
// and a constructor (Kriteriumok&, QWidget*).
template <class Lista, class Szuro, class... Args>
void KimutatasInditas(QWidget* parent, const QString& jog, void (Lista::*indulas)(), const Args&... args)
{
    if (!core::Jogosultsag(jog) || !windowMayOpen(Lista::FormNev) || !windowMayOpen(Szuro::FormNev)) {
        return;
    }
    typename Lista::Kriteriumok criteria;
    criteria.SzuresTorlese();
    Lista lista(criteria, parent, args...);
    (lista.*indulas)();
    if (SzuresElobb()) {
        Szuro szuro(criteria, parent);
        if (szuro.exec() != QDialog::Accepted) {
            return;
        }
    }
    lista.exec();
}

// A report without a filter (the income statement).
template <class Lista>
void KimutatasInditas(QWidget* parent, const QString& jog, void (Lista::*indulas)())
{
    if (!core::Jogosultsag(jog) || !windowMayOpen(Lista::FormNev)) {
        return;
    }
    Lista lista(parent);
    (lista.*indulas)();
    lista.exec();
}

} // namespace reports
