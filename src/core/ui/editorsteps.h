#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class EditorDialog;
class QAction;

// The rows of the register an editor was opened from, which its "Előző" and "Következő"
// walk.
class RegisterRows
{
public:
    virtual ~RegisterRows() = default;
    // Moves the register to its previous or next row: that row's id, nothing at either end.
    virtual std::optional<int> previous() = 0;
    virtual std::optional<int> next() = 0;
};

// "Előző" (Alt+E) and "Következő" (Alt+K) of an editor opened on a row of its register. A
// changed row is saved first when the user says so (a failed save stops the step) or
// dropped; then the register's previous or next row is loaded, and at either end the same
// row again, which also undoes a dropped change.
class EditorSteps : public QObject
{
    Q_OBJECT
public:
    // question: the editor's yes/no text when its row has changed; changed, save and load
    // are the editor's: a change is pending, Adatmentes, the load of ModositandoID.
    EditorSteps(EditorDialog* editor,
                QString question,
                std::function<bool()> changed,
                std::function<bool()> save,
                std::function<void()> load);

    // The two keys, for the editor's panel.
    QList<QAction*> actions() const { return {m_previous, m_next}; }
    // The register's rows; without them the keys are shown but off.
    void setRows(RegisterRows* rows) { m_rows = rows; }
    // After each load: the keys are there only for an existing row opened from its register.
    void show(bool fromRegister);

    void ElozoBtnClick() { step(false); }
    void KovetkezoBtnClick() { step(true); }

private:
    void step(bool forward);

    EditorDialog* m_editor;
    QString m_question;
    std::function<bool()> m_changed;
    std::function<bool()> m_save;
    std::function<void()> m_load;
    RegisterRows* m_rows = nullptr;
    QAction* m_previous;
    QAction* m_next;
};
