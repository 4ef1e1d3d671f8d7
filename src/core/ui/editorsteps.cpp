/*
 * Steps an editor through the rows of its register. A step settles pending changes, moves the
 * register, writes the new id to the editor's ModositandoID and then calls load, which works from
 * that id. setRows has to come before show(), because show() decides there and then whether the
 * keys are enabled.
 */
#include "editorsteps.h"

#include "basedialog.h"
#include "editordialog.h"
#include "messages/messages.h"

#include <QAction>

using namespace Qt::Literals::StringLiterals;

EditorSteps::EditorSteps(EditorDialog* editor,
                         QString question,
                         std::function<bool()> changed,
                         std::function<bool()> save,
                         std::function<void()> load)
    : QObject(editor)
    , m_editor(editor)
    , m_question(std::move(question))
    , m_changed(std::move(changed))
    , m_save(std::move(save))
    , m_load(std::move(load))
    // The keys are the actions' shortcuts, as on every panel button; a mnemonic in the
    // caption as well would make Alt+E and Alt+K ambiguous.
    , m_previous(addWindowAction(editor, u"ActElozo"_s, u"Előző"_s, QKeySequence(Qt::ALT | Qt::Key_E)))
    , m_next(addWindowAction(editor, u"ActKovetkezo"_s, u"Következő"_s, QKeySequence(Qt::ALT | Qt::Key_K)))
{
    m_previous->setProperty("keyHint", u"[ Alt+E ]"_s);
    m_next->setProperty("keyHint", u"[ Alt+K ]"_s);
    connect(m_previous, &QAction::triggered, this, &EditorSteps::ElozoBtnClick);
    connect(m_next, &QAction::triggered, this, &EditorSteps::KovetkezoBtnClick);
}

void EditorSteps::show(bool fromRegister)
{
    const bool walks = fromRegister && m_editor->ModositandoID > 0;
    for (QAction* a : {m_previous, m_next}) {
        a->setVisible(walks);
        a->setEnabled(walks && m_rows);
    }
}

void EditorSteps::step(bool forward)
{
    // A new row has id 0 and no place in the register, so there is nothing to step from.
    if (!m_rows || m_editor->ModositandoID <= 0) {
        return;
    }
    // The order matters: an unchanged row asks nothing, "Nem" skips the save and goes on, and only
    // a save that was wanted and failed stops the step before the register moves.
    if (m_changed() && platform::messages().yesNo(u"Figyelem, az adatok megváltoztak!"_s, m_question) && !m_save()) {
        return;
    }
    const std::optional<int> id = forward ? m_rows->next() : m_rows->previous();
    if (id) {
        m_editor->ModositandoID = *id;
    }
    m_load();
}
