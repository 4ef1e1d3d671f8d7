/*
 * Builds the common frame of the program's dialogs: a coloured header, an empty body for the
 * derived window and a button panel fed from actions. The constructor sets up the frame, and the
 * window then adds its actions, each giving a button and a window-wide shortcut. The first show
 * applies colours and any saved size and calls FormShow; done stores the geometry again. Database
 * work goes through dbWork, which turns a database error into a message and a false result.
 */
#include "basedialog.h"

#include "connections.h"
#include "db/db.h"
#include "formstyle.h"
#include "messages/messages.h"
#include "sugo.h"
#include "windowgeometry.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The object name must be in place before the single-instance guard registers it.
QWidget* named(QWidget* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

// A coloured part of the frame, named as the colour routine finds it.
QFrame* shape(QWidget* form, QBoxLayout* layout, const QString& name)
{
    auto* f = new QFrame(form);
    f->setObjectName(name);
    // Without this a plain child frame does not paint its own palette background, and the colour
    // would not show.
    f->setAutoFillBackground(true);
    layout->addWidget(f);
    return f;
}

QLabel* windowHeader(QWidget* form, QBoxLayout* layout)
{
    QFrame* band = shape(form, layout, QStringLiteral("Shape1"));
    band->setMinimumHeight(44);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(12, 6, 12, 6);
    auto* caption = new QLabel(band);
    caption->setObjectName(QStringLiteral("AblakFejFelirat"));
    QFont f = caption->font();
    f.setPointSize(f.pointSize() + 5);
    f.setBold(true);
    caption->setFont(f);
    bandLayout->addWidget(caption);
    bandLayout->addStretch(1);
    shape(form, layout, QStringLiteral("Shape2"))->setFixedHeight(7);
    // The caption is returned, not the band; addHeaderButton reaches the band as the caption's
    // parent.
    return caption;
}

QHBoxLayout* buttonPanel(QWidget* form, QBoxLayout* layout)
{
    // The frame owns the row, so addPanelButton can get the frame back through the layout's
    // parentWidget.
    auto* row = new QHBoxLayout(shape(form, layout, QStringLiteral("Shape3")));
    row->setContentsMargins(10, 6, 10, 6);
    return row;
}

// A keyHint property wins over the shortcut, for keys that need another wording. Otherwise F5
// gives "[F5]", and an action with neither gives an empty hint.
QString keyHint(const QAction* action)
{
    const QString hint = action->property("keyHint").toString();
    if (!hint.isEmpty() || action->shortcut().isEmpty()) {
        return hint;
    }
    return u'[' + action->shortcut().toString(QKeySequence::PortableText) + u']';
}

// "ActMentes" and "UjAct" give "MentesBtn" and "UjBtn".
QString buttonName(const QString& actionName)
{
    QString n = actionName;
    if (n.startsWith(QLatin1String("Act"))) {
        n.remove(0, 3);
    } else if (n.endsWith(QLatin1String("Act"))) {
        n.chop(3);
    }
    return n + QStringLiteral("Btn");
}

QString buttonText(const QAction* action)
{
    const QString hint = keyHint(action);
    return hint.isEmpty() ? action->text() : action->text() + u'\n' + hint;
}

// A window that gives an action another key hint once its buttons stand (a picker's
// "[ Alt+D ]") changes the button's label too.
class KeyHintFollower final : public QObject
{
public:
    KeyHintFollower(QToolButton* button, QAction* action)
        : QObject(button)
        , m_button(button)
    {
        // The button owns this object, so the filter goes away with the button even if the action
        // lives on.
        action->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Setting a dynamic property does not emit QAction::changed, so the handler in panelButton
        // would miss a new hint.
        if (event->type() == QEvent::DynamicPropertyChange
            && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "keyHint") {
            m_button->setText(buttonText(static_cast<QAction*>(watched)));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QToolButton* m_button;
};

QToolButton* panelButton(QWidget* parent, QAction* action)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(buttonName(action->objectName()));
    b->setText(buttonText(action));
    new KeyHintFollower(b, action);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // As wide as its text needs, at least a key's width: a register's dozen fit 1024 pixels.
    b->setMinimumSize(64, 44);
    b->setProperty("shapeButton", true);
    auto follow = [b, action] {
        b->setText(buttonText(action));
        b->setEnabled(action->isEnabled());
        b->setVisible(action->isVisible());
    };
    // Called once by hand, since changed reports later changes and not the state the action
    // already has.
    follow();
    // With the button as context, the connection ends when the button is destroyed and the
    // captured pointer is not used afterwards.
    QObject::connect(action, &QAction::changed, b, follow);
    QObject::connect(b, &QToolButton::clicked, action, &QAction::trigger);
    return b;
}

} // namespace

BaseDialog::BaseDialog(const QString& formName, Kind kind, QWidget* parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_single(named(this, formName))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = windowHeader(this, layout);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    layout->addWidget(m_body, 1);
    m_panel = buttonPanel(this, layout);
    if (kind == Kind::Resizable) {
        setWindowFlag(Qt::WindowMaximizeButtonHint, true);
        setSizeGripEnabled(true);
    }
}

void BaseDialog::setHeaderText(const QString& text)
{
    // From here on a new window title no longer replaces the header, see changeEvent.
    m_headerFollowsTitle = false;
    m_header->setText(text);
}

QToolButton* BaseDialog::addPanelButton(QAction* action)
{
    action->setShortcutContext(Qt::WindowShortcut);
    // The action must belong to the window as well, or its shortcut would not work; the button
    // merely triggers it.
    addAction(action);
    QToolButton* b = panelButton(m_panel->parentWidget(), action);
    m_panel->addWidget(b);
    return b;
}

QToolButton* BaseDialog::insertPanelButton(int index, QAction* action)
{
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    QToolButton* b = panelButton(m_panel->parentWidget(), action);
    // The index counts every item of the panel, stretches included: with a button, a stretch and a
    // button, index 2 lands before the last button.
    m_panel->insertWidget(index, b);
    return b;
}

void BaseDialog::addPanelStretch()
{
    m_panel->addStretch(1);
}

void BaseDialog::setPanelSpacing(int pixels)
{
    m_panel->setSpacing(pixels);
}

QToolButton* BaseDialog::addHeaderButton(QAction* action)
{
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    auto* b = new QToolButton(m_header->parentWidget());
    b->setObjectName(buttonName(action->objectName()));
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Keeps the focus in the field being edited when the button is clicked.
    b->setFocusPolicy(Qt::NoFocus);
    const QString hint = keyHint(action);
    b->setText(hint.isEmpty() ? action->text() : action->text() + u' ' + hint);
    connect(b, &QToolButton::clicked, action, &QAction::trigger);
    m_header->parentWidget()->layout()->addWidget(b);
    return b;
}

// Meant for one call per window: a second F1 action would make the shortcut ambiguous, and Qt
// would then trigger neither.
void BaseDialog::setHelpTopic(const QString& topic)
{
    auto* help = new QAction(this);
    help->setObjectName(QStringLiteral("ActSugo"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    connect(help, &QAction::triggered, this, [topic] { ShowHelpTopic(topic); });
    addAction(help);
}

// The function passed in returns the reason for refusing, or an empty text when the window may
// open. After false the window is already due to close, so the caller should just stop its setup.
bool BaseDialog::mayOpen(const std::function<QString()>& read)
{
    QString refusal;
    if (!dbWork([&] { refusal = read(); })) {
        closeAtOnce();
        return false;
    }
    if (!refusal.isEmpty()) {
        platform::messages().warning(refusal);
        closeAtOnce();
        return false;
    }
    return true;
}

void BaseDialog::closeAtOnce()
{
    // Delayed through the event loop, because rejecting a dialog that is still being opened would
    // have no effect on the loop started afterwards. The timer is dropped if the dialog is
    // destroyed first.
    QTimer::singleShot(1, this, &QDialog::reject);
}

QSqlDatabase BaseDialog::database(Database which)
{
    return which == Database::System ? dataModule().RendszerConnection() : dataModule().MainConnection();
}

// Other exceptions pass through to the caller. On false the work stopped at the failing statement,
// so values it was filling may be incomplete.
bool BaseDialog::dbWork(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const db::DbError& e) {
        platform::messages().error(e.text());
        return false;
    }
}

void BaseDialog::showEvent(QShowEvent* e)
{
    if (!m_shownOnce) {
        // Set before FormShow, so a show event arriving while it runs does not start the setup
        // again. Hiding and showing the window later skips it too.
        m_shownOnce = true;
        SzinekBeallitasa(this);
        if (m_kind == Kind::Resizable) {
            AblakMeretBetoltes(this);
        }
        FormShow();
    }
    QDialog::showEvent(e);
}

void BaseDialog::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::WindowTitleChange && m_headerFollowsTitle) {
        m_header->setText(windowTitle());
    }
    // Resizable windows and fixed ones use different position routines here, and done makes the
    // same distinction when storing.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (m_kind == Kind::Resizable) {
            AblakPozicioIgazitas(this);
        } else {
            AblakPozicioVisszaallitas(this);
        }
    }
    QDialog::changeEvent(e);
}

void BaseDialog::done(int result)
{
    // QDialog's accept and reject both end in done, so the geometry is stored either way. It has
    // to happen before the base call, which hides the window.
    if (m_kind == Kind::Resizable) {
        AblakMeretMentes(this);
    } else {
        AblakPozicioRogzites(this);
    }
    QDialog::done(result);
}

QAction* addWindowAction(QWidget* window, const QString& name, const QString& text, const QKeySequence& key)
{
    auto* a = new QAction(text, window);
    a->setObjectName(name);
    a->setShortcut(key);
    window->addAction(a);
    return a;
}
