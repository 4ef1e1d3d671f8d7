#pragma once

#include "browserows.h"
#include "common/money.h"
#include "konyveles.h"

#include <QList>
#include <QObject>
#include <QString>

class BrowseModel;
class QAction;
class QTableView;
class QWidget;

// The line grid of posting entry and invoice entry: the account-assignment lines of the
// window's edit buffer shown with their looked-up names, the line worked on, the four line
// keys ("Új tétel", "Módosítás", "Másolás", "Törlés"), the line dialog and the delete
// question. The window keeps the buffer and answers, through Owner, what its document
// decides.
class EntryLineGrid : public QObject
{
    Q_OBJECT
public:
    // What the line dialog is given besides the line.
    struct DialogSettings
    {
        QString irany; // "B" income lines, "K" expense lines
        common::Money maradekBrutto;
        bool nullaOsszegEngedett = false;
        int afaEv = 0;
    };

    class Owner
    {
    public:
        virtual ~Owner() = default;
        // Before each line key: the field with the focus runs its exit rule first.
        virtual void leaveFocusedField() = 0;
        // New, copy and delete are refused (after the window's own warning).
        virtual bool linesLocked() = 0;
        // For the document as typed so far: the window reads its header first.
        virtual DialogSettings lineDialogSettings() = 0;
        // After every refresh of the grid: the totals.
        virtual void linesShown() = 0;
        // After the line dialog or a deletion: what the lines decide in the header.
        virtual void linesChanged() = 0;
        // The lines add up to the control gross: an accepted dialog moves on to the save.
        virtual bool linesMatchControlGross() = 0;
    };

    // The grid's layout is remembered under layoutKey; lines is the window's buffer.
    EntryLineGrid(Owner& owner,
                  QWidget* window,
                  QTableView* grid,
                  QWidget* saveButton,
                  const QString& layoutKey,
                  QList<postings::PostingLine>* lines,
                  QList<BrowseColumn> columns);

    // The four line keys, in the order the window's panel shows them left of the save.
    QList<QAction*> actions() const;
    // The grid's columns as the window's settings decide them, with their stored layout.
    void setColumns(QList<BrowseColumn> columns);
    BrowseModel* model() const { return m_model; }

    // Shows the buffer's lines again, on the line at keepRow (-1: none).
    void TeteladatokFrissitese(int keepRow);
    // The line with the cursor, -1 when there is none.
    int currentLine() const;
    // The line dialog: a new line (a copy of the current one with copy), or the current line.
    void TetelMeghivas(bool newLine, bool copy);

    // The window's event filter, which watches the grid, hands it the grid's events before
    // the editor's Enter handling: Enter modifies the line, Home and End jump to the first
    // and last line, tabbing into the empty grid starts the first line. True when taken.
    bool gridEvent(QObject* watched, QEvent* event);

private:
    bool lineDialog(int& row, bool newLine, bool copy);
    void tetelTorles();

    Owner& m_owner;
    QWidget* m_window;
    QTableView* m_grid;
    QWidget* m_saveButton;
    QString m_layoutKey;
    QList<postings::PostingLine>* m_lines;
    BrowseModel* m_model;
    bool m_settingColumns = false;
    QAction* m_new;
    QAction* m_modify;
    QAction* m_copy;
    QAction* m_delete;
};
