/*
 * Runs the line table of an entry window over a list of lines that the window owns. The line keys
 * lead to the line dialog or the delete question, which change the list; the grid is then rebuilt
 * from it, and the owner is told first through linesShown, then through linesChanged. Grid rows
 * and list positions correspond one to one, which holds because sorting is off, so a row number
 * serves directly as index into the list.
 */
#include "entrylinegrid.h"

#include "basedialog.h"
#include "browse.h"
#include "common/amounts.h"
#include "common/lookups.h"
#include "connections.h"
#include "db/db.h"
#include "konyvelestetel.h"
#include "messages/messages.h"
#include "session.h"
#include "windowgeometry.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using common::Money;

namespace {

const QString torlesKerdes = u"Biztos benne, hogy törölni szeretné ezt a sort?"_s;

// Maps id to name. Looking up an id that is not in the map gives an empty string, so a line
// without a group, for instance, shows a blank cell.
QHash<int, QString> names(const QSqlDatabase& db, const QString& sql)
{
    QHash<int, QString> r;
    QSqlQuery q = db::exec(db, sql);
    while (q.next()) {
        r.insert(q.value(0).toInt(), q.value(1).toString());
    }
    return r;
}

QString forint(Money m)
{
    return common::OsszegFormazas(0, m) + u" Ft"_s;
}

} // namespace

EntryLineGrid::EntryLineGrid(Owner& owner,
                             QWidget* window,
                             QTableView* grid,
                             QWidget* saveButton,
                             const QString& layoutKey,
                             QList<postings::PostingLine>* lines,
                             QList<BrowseColumn> columns)
    : QObject(window)
    , m_owner(owner)
    , m_window(window)
    , m_grid(grid)
    , m_saveButton(saveButton)
    , m_layoutKey(layoutKey)
    , m_lines(lines)
    , m_model(new BrowseModel(std::move(columns), this))
{
    m_new = addWindowAction(m_window, u"ActUjTetel"_s, u"Új tétel"_s, Qt::Key_Insert);
    m_modify = addWindowAction(m_window, u"ActModositas"_s, u"Módosítás"_s, {});
    m_copy = addWindowAction(m_window, u"ActMasolas"_s, u"Másolás"_s, QKeySequence(Qt::CTRL | Qt::Key_Insert));
    m_delete = addWindowAction(m_window, u"ActTorles"_s, u"Törlés"_s, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // gridEvent turns Enter in the grid into this action in both modes; without Enter navigation
    // Alt+D comes on top of it.
    if (session().EnterNavigacio) {
        m_modify->setProperty("keyHint", u"[ Enter ]"_s);
    } else {
        m_modify->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
        m_modify->setProperty("keyHint", u"[ Alt+D ]"_s);
    }
    m_new->setProperty("keyHint", u"[ Ins ]"_s);
    m_copy->setProperty("keyHint", u"[ Ctrl+Ins ]"_s);
    m_delete->setProperty("keyHint", u"[ Ctrl+Del ]"_s);

    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSortingEnabled(false);
    m_grid->installEventFilter(window);
    // The condition is false while setColumns applies widths itself, so those changes can be told
    // from the user's.
    RacsOszlopokFigyelese(m_grid, m_layoutKey, [this] { return !m_settingColumns; });
    connect(m_grid, &QAbstractItemView::doubleClicked, m_modify, &QAction::trigger);

    connect(m_new, &QAction::triggered, this, [this] {
        m_owner.leaveFocusedField();
        if (!m_owner.linesLocked()) {
            TetelMeghivas(true, false);
        }
    });
    connect(m_copy, &QAction::triggered, this, [this] {
        m_owner.leaveFocusedField();
        if (currentLine() >= 0 && !m_owner.linesLocked()) {
            TetelMeghivas(true, true);
        }
    });
    // Modifying stays allowed on a locked document; with no line it is the new line.
    connect(m_modify, &QAction::triggered, this, [this] {
        m_owner.leaveFocusedField();
        if (currentLine() < 0 && m_owner.linesLocked()) {
            return;
        }
        TetelMeghivas(currentLine() < 0, false);
    });
    connect(m_delete, &QAction::triggered, this, [this] {
        m_owner.leaveFocusedField();
        if (!m_owner.linesLocked()) {
            tetelTorles();
        }
    });
}

QList<QAction*> EntryLineGrid::actions() const
{
    return {m_new, m_modify, m_copy, m_delete};
}

void EntryLineGrid::setColumns(QList<BrowseColumn> columns)
{
    // Stays set until the stored layout is loaded, because every step up to there moves or resizes
    // columns.
    m_settingColumns = true;
    // The old model is deleted only once the event loop runs again, by which time the grid has the
    // new one. The new model is given no rows here; TeteladatokFrissitese fills it.
    m_model->deleteLater();
    m_model = new BrowseModel(std::move(columns), this);
    m_grid->setModel(m_model);
    const auto& cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c) {
        m_grid->setColumnHidden(c, !cols[c].visible);
        m_grid->horizontalHeader()->resizeSection(c, defaultColumnWidth(m_grid, c, cols[c].widthChars));
    }
    // Comes after the default widths, which would otherwise overwrite the stored ones.
    RacsOszlopokBetoltese(m_grid, m_layoutKey);
    m_settingColumns = false;
}

// Rebuilds all rows from the buffer, reading the names afresh each time. When a query fails, the
// error is shown and the grid gets just the rows gathered so far, none if a name list failed; the
// buffer itself is not touched.
void EntryLineGrid::TeteladatokFrissitese(int keepRow)
{
    // The grid's first, hidden column is the line's place in the buffer (from 1), which
    // marks the row last worked on even before the line has an ID.
    QList<QVariantList> rows;
    try {
        const QSqlDatabase db = dataModule().MainConnection();
        const auto jogcimek = names(db, u"select id, megnevezes from jogcimek"_s);
        const auto oszlopok = names(db, u"select id, megnevezes from oszlopok"_s);
        const auto afak = names(db, u"select id, rovidnev from afakulcs"_s);
        const auto csoportok = names(db, u"select id, megnevezes from csoportok"_s);
        for (int i = 0; i < m_lines->size(); ++i) {
            const postings::PostingLine& l = m_lines->at(i);
            // The values stand in the order of the columns the window supplies, so a change here
            // has to be matched in those column lists.
            rows.append({i + 1,
                         jogcimek.value(l.jogcimkod),
                         oszlopok.value(l.oszlopid),
                         afak.value(l.afakod),
                         forint(l.netto),
                         forint(l.afa),
                         forint(l.brutto),
                         l.megjegyzes,
                         csoportok.value(l.csoport1),
                         l.vtsz,
                         l.mennyiseg ? common::OsszegFormazas(6, *l.mennyiseg) : QString(),
                         l.vtsz.isEmpty() ? QString() : common::VtszMertekegyseg(l.vtsz)});
        }
    } catch (const db::DbError& e) {
        platform::messages().error(e.text());
    }
    m_model->setRows(rows);
    // Clamped to the rows present: with 3 rows a keepRow of 5 becomes 2, and with no rows any
    // value becomes -1. The marked id is the place counted from 1, so row 2 marks 3, and -1 marks
    // 0, which no row carries.
    const int row = qBound(-1, keepRow, int(rows.size()) - 1);
    m_model->setMarkedId(row + 1);
    if (row >= 0) {
        // Column 1, because column 0 holds the hidden place number.
        m_grid->setCurrentIndex(m_model->index(row, 1));
    }
    m_owner.linesShown();
}

int EntryLineGrid::currentLine() const
{
    // The row is checked against the buffer too, since callers use the result as an index into it.
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() && i.row() < m_lines->size() ? i.row() : -1;
}

void EntryLineGrid::TetelMeghivas(bool newLine, bool copy)
{
    int row = currentLine();
    bool ok = false;
    // A new line that leaves a remainder of the control gross is followed by a further new
    // line offering that remainder, until it is used up or the user stops with Esc.
    for (bool again = true; again;) {
        ok = lineDialog(row, newLine, copy);
        // After an accepted new line, row is the place of the appended line, so the cursor lands
        // on it; after Esc it is unchanged.
        TeteladatokFrissitese(row);
        // Whole-number division ignores a remainder under 100 units: 99 or -99 ends the series,
        // 100 opens another dialog. The settings are asked for again here because the line just
        // added has changed the remainder.
        again = ok && newLine && !copy && m_owner.lineDialogSettings().maradekBrutto.units() / 100 != 0;
    }
    // Runs once after the whole series, also when the dialog was cancelled, and before the control
    // gross is compared.
    m_owner.linesChanged();
    // ok belongs to the last dialog, so a series ended with Esc returns to the grid even if
    // earlier lines were accepted.
    if (ok && m_owner.linesMatchControlGross()) {
        m_saveButton->setFocus();
    } else {
        m_grid->setFocus();
    }
}

// row goes in as the current line and comes back as the place of an appended one. On cancel
// neither row nor the buffer changes.
bool EntryLineGrid::lineDialog(int& row, bool newLine, bool copy)
{
    const DialogSettings s = m_owner.lineDialogSettings();
    TKonyvelesTetelForm d(m_window);
    d.UjTetel = newLine;
    d.Masolat = copy;
    // Modifying and copying start from the current line; a plain new line keeps the dialog's own
    // initial Tetel.
    if (row >= 0 && (!newLine || copy)) {
        d.Tetel = m_lines->at(row);
    }
    d.Irany = s.irany;
    d.MaradekBrutto = s.maradekBrutto;
    d.NullaOsszegEngedett = s.nullaOsszegEngedett;
    d.AfaEv = s.afaEv;
    if (d.exec() != QDialog::Accepted) {
        return false;
    }
    postings::PostingLine line = d.Tetel;
    if (newLine) {
        // A copy carries the ids of its source line; zeroing them keeps it from passing for that
        // stored line.
        line.id = 0;
        line.fejid = 0;
        m_lines->append(line);
        row = int(m_lines->size()) - 1;
    } else {
        // The whole line is about to be replaced by the dialog's result, so its ids are first
        // taken back from the buffer.
        line.id = m_lines->at(row).id;
        line.fejid = m_lines->at(row).fejid;
        (*m_lines)[row] = line;
    }
    return true;
}

void EntryLineGrid::tetelTorles()
{
    const int row = currentLine();
    if (row < 0) {
        return;
    }
    // The columns the window supplies need a field of this name for the question's title.
    const QString title = m_model->value(row, u"CALCJOGCIM"_s).toString();
    if (!platform::messages().yesNo(u"Törlés ("_s + title + u")"_s, torlesKerdes)) {
        return;
    }
    m_lines->removeAt(row);
    // After the removal the same index is the following line. Deleting the last of three (row 2)
    // moves to row 1, and deleting the only one gives -1, no line.
    TeteladatokFrissitese(qMin(row, int(m_lines->size()) - 1));
    m_owner.linesChanged();
}

bool EntryLineGrid::gridEvent(QObject* watched, QEvent* event)
{
    if (watched != m_grid) {
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Enter on the numeric keypad arrives with KeypadModifier. Combinations with Ctrl, Alt or
        // Shift are not taken here.
        if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) {
            const int rows = m_model->rowCount();
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // On an empty grid this opens a new line, because m_modify treats a missing
                // current line that way.
                m_modify->trigger();
                return true;
            }
            if ((k->key() == Qt::Key_Home || k->key() == Qt::Key_End) && rows > 0) {
                const int row = k->key() == Qt::Key_Home ? 0 : rows - 1;
                m_grid->setCurrentIndex(m_model->index(row, m_grid->currentIndex().column()));
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusIn && m_model->rowCount() == 0
               && static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason) {
        // Tabbing into the empty grid starts the first line, once the focus change is over.
        QTimer::singleShot(0, this, [this] {
            // Before the timer fires the focus may have moved on, a line may have appeared or
            // another dialog may have opened, so everything is tested again.
            QWidget* modal = QApplication::activeModalWidget();
            if (m_model->rowCount() == 0 && m_grid->hasFocus() && (!modal || modal == m_window)) {
                m_new->trigger();
            }
        });
    }
    // The focus event is not reported as taken, so the grid still processes it.
    return false;
}
