#include "basedialog.h"

#include "formstyle.h"
#include "session.h"
#include "windowgeometry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The object name must be in place before the single-instance guard registers it.
QWidget* named(QWidget* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

} // namespace

BaseDialog::BaseDialog(const QString& formName, Kind kind, QWidget* parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_single(named(this, formName))
{
    if (kind == Kind::Resizable) {
        setWindowFlag(Qt::WindowMaximizeButtonHint, true);
        setSizeGripEnabled(true);
    }
}

void BaseDialog::showEvent(QShowEvent* e)
{
    if (!m_shownOnce) {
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
    if (m_kind == Kind::Resizable) {
        AblakMeretMentes(this);
    } else {
        AblakPozicioRogzites(this);
    }
    QDialog::done(result);
}

void BaseDialog::enterNavigacio()
{
    for (QWidget* w : findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w)) {
            w->installEventFilter(this);
        }
    }
}

bool BaseDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && session().EnterNavigacio) {
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
