#pragma once

#include "singleinstance.h"

#include <QDialog>
#include <QKeySequence>
#include <QSqlDatabase>

#include <functional>

class QAction;
class QHBoxLayout;
class QLabel;
class QToolButton;

// The frame and the manners that every window of the program shares. The frame is the
// caption header (the band "Shape1" with its caption "AblakFejFelirat", the stripe "Shape2"
// under it), the body that the window's own Designer form fills, and the bottom button
// panel ("Shape3") whose buttons stand for the window's actions. The manners: a window
// exists once at a time, takes the session's colours when first shown, keeps its position
// (dialogs, for the run) or its size (resizable windows, between runs), and opens its help
// topic on F1.
class BaseDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { Dialog, Resizable };
    enum class Database { System, Company };

    void done(int result) override;

protected:
    BaseDialog(const QString& formName, Kind kind, QWidget* parent);

    // Where the window's form is set up (m_ui->setupUi(body())).
    QWidget* body() const { return m_body; }
    // The header shows the window's caption unless it is given a text of its own.
    void setHeaderText(const QString& text);
    // A panel button for the action: its text over its key hint, which is the action's
    // "keyHint" property or else its shortcut ("[F10]"). The button follows the action's
    // enabled and visible state, and the action's shortcut works anywhere in the window.
    QToolButton* addPanelButton(QAction* action);
    // The same at a place of the panel (0: its left end).
    QToolButton* insertPanelButton(int index, QAction* action);
    // Buttons added after it sit at the right end of the panel.
    void addPanelStretch();
    // Room between the panel's buttons, for a window whose many buttons must share one row.
    void setPanelSpacing(int pixels);
    // A flat button at the right end of the header band ("Segítség [F1]"), for a window whose
    // panel has no room left; the action's text and key hint on one line.
    QToolButton* addHeaderButton(QAction* action);
    // F1 opens the topic of the help.
    void setHelpTopic(const QString& topic);

    // The checks and reads of a window's opening, run from FormShow: read returns the
    // refusal (empty when the window may open). A refusal or a database error is shown and
    // the window closes at once; true when it may open.
    bool mayOpen(const std::function<QString()>& read);
    // The same for a read whose answer carries its refusal: start = read().
    template <typename Start, typename Read>
    bool mayOpen(Start& start, Read read)
    {
        return mayOpen([&] {
            start = read();
            return start.refusal;
        });
    }
    // Closes with cancel as soon as the window's opening is over.
    void closeAtOnce();
    // The system database or the open company's.
    static QSqlDatabase database(Database which);
    // Runs work that reads or writes the database; an error is shown and gives false.
    static bool dbWork(const std::function<void()>& work);

    // Called once, when the window is first shown, after the colours.
    virtual void FormShow() {}
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    Kind m_kind;
    SingleInstance m_single;
    QLabel* m_header;
    bool m_headerFollowsTitle = true;
    QWidget* m_body;
    QHBoxLayout* m_panel;
    bool m_shownOnce = false;
};

// A key of the window: an action named for the tests and the panel, whose shortcut works
// anywhere in the window.
QAction* addWindowAction(QWidget* window, const QString& name, const QString& text, const QKeySequence& key = {});
