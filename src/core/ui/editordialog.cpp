/*
 * Supplies the save, cancel and Enter behaviour that editors share. Saving runs from ActMentes
 * through ActMentesExecute to the derived Adatmentes, and the window is accepted only on a true
 * result. The inputs get their event filter at the first show, since a derived constructor fills
 * body() only after this constructor has finished.
 */
#include "editordialog.h"

#include "editorsteps.h"
#include "messages/messages.h"
#include "session.h"
#include "widgets/lookupedit.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

EditorDialog::EditorDialog(const QString& formName, QWidget* parent, const QString& saveCaption, Kind kind)
    : BaseDialog(formName, kind, parent)
    , ActMentes(new QAction(saveCaption, this))
    , ActMegse(new QAction(QStringLiteral("Mégse"), this))
{
    ActMentes->setObjectName(QStringLiteral("ActMentes"));
    ActMentes->setShortcut(QKeySequence(Qt::Key_F10));
    ActMegse->setObjectName(QStringLiteral("ActMegse"));
    ActMegse->setShortcut(QKeySequence(Qt::Key_Escape));
    addPanelStretch();
    m_saveButton = addPanelButton(ActMentes);
    addPanelButton(ActMegse);
    connect(ActMentes, &QAction::triggered, this, [this] {
        // A window disabled while it works (a new company's database) takes no second save.
        if (isEnabled()) {
            ActMentesExecute();
        }
    });
    // reject is virtual, so the pointer to QDialog's version still reaches the override here and
    // its closing question.
    connect(ActMegse, &QAction::triggered, this, &QDialog::reject);
}

void EditorDialog::ActMentesExecute()
{
    if (Adatmentes()) {
        accept();
    }
}

void EditorDialog::showEvent(QShowEvent* e)
{
    // One-time setup: a window hidden and shown again keeps its MentettID and its filters.
    if (!m_inputsWatched) {
        m_inputsWatched = true;
        MentettID = 0;
        installEnterNavigation();
        if (!session().EnterNavigacio) {
            m_saveButton->setFocusPolicy(Qt::StrongFocus);
        }
    }
    BaseDialog::showEvent(e);
}

void EditorDialog::installEnterNavigation()
{
    for (QWidget* w : body()->findChildren<QWidget*>()) {
        // A combo box's drop-down list is a window of its own and keeps its Enter.
        if (w->window() != this) {
            continue;
        }
        // Multi-line text edits are not among these kinds, so their Enter still breaks the line.
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w)
            || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w)) {
            w->installEventFilter(this);
        }
        if (auto* lookup = qobject_cast<platform::LookupEdit*>(w)) {
            lookup->setEnterPassesOn(session().EnterNavigacio);
        }
    }
}

bool EditorDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries KeypadModifier, which is masked out so that it counts as
        // plain; Ctrl+Enter or Shift+Enter passes through untouched.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (session().EnterNavigacio) {
                focusNextChild();
            } else {
                // Going through the action keeps its check for a disabled window in force.
                ActMentes->trigger();
            }
            // The key is used up here; passed on, it could also act on the input or on the dialog.
            return true;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

EditorSteps*
EditorDialog::addRegisterSteps(const QString& question, std::function<bool()> changed, std::function<void()> load)
{
    // The editor becomes the parent and owns the object. The save lambda calls the virtual
    // Adatmentes at the time of the step, so the derived version runs.
    auto* steps = new EditorSteps(
        this, question, std::move(changed), [this] { return Adatmentes(); }, std::move(load));
    for (QAction* a : steps->actions()) {
        addPanelButton(a);
    }
    return steps;
}

void EditorDialog::reject()
{
    const QString question = closeQuestion();
    if (!question.isEmpty() && !platform::messages().yesNo(QStringLiteral("Kérdés"), question)) {
        return;
    }
    BaseDialog::reject();
}

void EditorDialog::showWarning(const QString& text)
{
    platform::messages().warning(text);
}
