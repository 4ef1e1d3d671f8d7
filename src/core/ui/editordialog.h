#pragma once

#include "basedialog.h"
#include "session.h"

#include <functional>
#include <optional>

class EditorSteps;
class QAction;
class QToolButton;

// The base of every editor: the frame of BaseDialog with "Mentés [F10]" and "Mégse [Esc]"
// (the actions ActMentes and ActMegse, whose keys work from any field) and Enter in its
// inputs: with Enter navigation on it moves to the next control, otherwise it saves, as
// the save button is the default button then. A derived editor sets up its form on body()
// and saves in Adatmentes.
class EditorDialog : public BaseDialog
{
    Q_OBJECT
public:
    // The edited row (0 = a new one), set by the opener, and the saved row's id once the
    // window closed with OK. An editor of no row leaves them alone.
    int ModositandoID = 0;
    int MentettID = 0;

public Q_SLOTS:
    // Esc and "Mégse": the editor's closing question first, when it has one; "Nem" keeps
    // the window open.
    void reject() override;

protected:
    // A resizable editor (a document window) keeps its size between runs, a dialog its position for the run.
    EditorDialog(const QString& formName,
                 QWidget* parent,
                 const QString& saveCaption = QStringLiteral("&Mentés"),
                 Kind kind = Kind::Dialog);

    // F10 and the save button: Adatmentes, and the window closes with OK when it saved.
    virtual void ActMentesExecute();
    // Checks and stores the edited values; false leaves the window open.
    virtual bool Adatmentes() { return true; }
    // The question Esc asks before the window closes (caption "Kérdés"); empty: none.
    virtual QString closeQuestion() const { return {}; }

    // A refused save or check: its warning (none after a question answered "Nem") and the
    // focus on its field. True when nothing was refused.
    template <typename Failure, typename Focus>
    bool accepted(const std::optional<Failure>& failure, Focus focus)
    {
        if (!failure) {
            return true;
        }
        if (!failure->text.isEmpty()) {
            showWarning(failure->text);
        }
        focus(failure->field);
        return false;
    }

    // The opening of a row editor: read (the edited row by ModositandoID, for the logged-in
    // user) gives what the editor shows, with its caption and its refusal. A refusal or a
    // database error is shown and the editor closes at once.
    template <typename Start>
    std::optional<Start> openRow(Start (*read)(const QSqlDatabase&, int, int), Database db = Database::System)
    {
        Start start;
        if (!mayOpen(start, [&] { return read(database(db), ModositandoID, session().FelhasznaloID); })) {
            return std::nullopt;
        }
        setWindowTitle(start.caption);
        return start;
    }

    QToolButton* saveButton() const { return m_saveButton; }
    // "Előző" and "Következő" on the panel (EditorSteps): question is asked when changed
    // says the row has changed, Adatmentes saves it, load loads ModositandoID.
    EditorSteps* addRegisterSteps(const QString& question, std::function<bool()> changed, std::function<void()> load);

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QAction* ActMentes;
    QAction* ActMegse;

private:
    static void showWarning(const QString& text);
    void installEnterNavigation();
    QToolButton* m_saveButton;
    bool m_inputsWatched = false;
};
